#pragma once

#include "Models/Models.h"

#include <QMutex>
#include <QString>
#include <QUrl>

#include <functional>

// The user's backup settings in config.json, in the per-user data folder that both programs
// share. Every load reads the disk afresh and every save replaces the whole file atomically;
// nothing is cached and no failure reaches the caller as an exception — problems are printed
// as one line each and load() falls back to the empty configuration.
//
// Both programs change the file, so every change is a read-change-write under the lock file
// "config.json.lock" (update()): a change is made to what the other program saved last, and
// touches only what it is about.
class BackupConfigStore
{
public:
    // The one store both programs use, made on first use (after tests have pointed HOME and
    // XDG_DATA_HOME elsewhere).
    static BackupConfigStore &shared();

    // The store of the per-user data folder; creates that folder.
    BackupConfigStore();
    // A store over another folder (tests); creates that folder.
    explicit BackupConfigStore(const QString &folder);
    virtual ~BackupConfigStore() = default;

    QUrl configURL() const { return QUrl::fromLocalFile(m_configPath); }
    QString configPath() const { return m_configPath; }

    // The stored configuration; the empty one when there is no file or it does not decode.
    virtual AppConfiguration load() const;
    // Reads the stored configuration afresh, lets `change` alter it and writes the result, all
    // under the lock. `change` returns false when it changed nothing; nothing is written then.
    // It runs with the lock held, so it must not call the stores itself. A file that is there
    // but does not decode reaches `change` as the empty configuration and is kept beside itself
    // as "config.json.corrupt-<UTC stamp>" before it is replaced. Gives false (and
    // lastSaveError(), and one printed line) when the file could not be written; the previous
    // file then stays whole.
    virtual bool update(const std::function<bool(AppConfiguration &)> &change);
    // Replaces the whole configuration: update() with a change that puts `configuration` in
    // place of what is stored.
    virtual bool save(const AppConfiguration &configuration);

    // What load() gives, less the last report, which only the readers of reports need and which
    // may hold many error texts; and a digest of the file it was read from, for recordRun().
    // A file decodes here exactly when load() decodes it.
    struct Settings
    {
        AppConfiguration configuration; // never holds a last report
        QByteArray digest;              // empty when the file was missing or did not decode
    };
    Settings loadSettings() const;
    // Makes `report` the last report and its end the last backup time: update() with that
    // change, except that a file that still holds the very bytes `basis` was read from (as
    // found under the lock) is not decoded again; `basis` stands for it.
    bool recordRun(const BackupReport &report, const Settings &basis);
    // Why the most recent failed save failed; empty after a successful one.
    QString lastSaveError() const;

private:
    bool updateFrom(const std::function<bool(AppConfiguration &)> &change, const Settings *basis);
    void setLastSaveError(const QString &error);

    QString m_configPath;
    mutable QMutex m_errorMutex; // saves may come from several threads
    QString m_lastSaveError;
};
