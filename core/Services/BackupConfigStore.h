#pragma once

#include "Models/Models.h"

#include <QMutex>
#include <QString>
#include <QUrl>

// The user's backup settings in config.json, in the per-user data folder that both programs
// share. Every load reads the disk afresh and every save replaces the whole file atomically;
// nothing is cached and no failure reaches the caller as an exception — problems are printed
// as one line each and load() falls back to the empty configuration.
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
    // Replaces config.json. A file that is there but does not decode is first kept beside
    // itself as "config.json.corrupt-<UTC stamp>". Gives false (and lastSaveError()) when the
    // file could not be written; the previous file then stays whole.
    virtual bool save(const AppConfiguration &configuration);
    // Why the most recent failed save failed; empty after a successful one.
    QString lastSaveError() const;

private:
    void setLastSaveError(const QString &error);

    QString m_configPath;
    mutable QMutex m_errorMutex; // saves may come from several threads
    QString m_lastSaveError;
};
