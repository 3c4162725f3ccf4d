#pragma once

#include "Models/Models.h"
#include "Services/StoreFiles.h"
#include "Services/StoreWriteOutcome.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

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

    QString configPath() const { return m_configPath; }

    // The stored configuration; the empty one when there is no file or it cannot be read or
    // decoded. A file that is there but cannot be used is told of in one printed line
    // ("Failed to read config: …", "Failed to decode config: …"), which *problem receives too;
    // it is left empty when the file was missing (no failure) or decoded.
    virtual AppConfiguration load(QString *problem = nullptr) const;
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

    // A configuration as decoded from the file, and the stamp of the file it was read from (or
    // last written to): while the file keeps that stamp, the configuration stands for it.
    struct Settings
    {
        AppConfiguration configuration;
        std::optional<StoreFiles::FileStamp> stamp; // nothing when the file was missing or did not decode
        QByteArray digest; // of the file's bytes (StoreFiles::digestOf), when the stamp is racy
        // The drive the last report was written onto, and that report's id and start, the one
        // thing of the report kept here.
        std::optional<RecordedDrive> lastDrive;
    };
    // What load() gives, less the last report, which only the readers of reports need and which
    // may hold many error texts, for recordRun(). A file decodes here exactly when load()
    // decodes it. A file that is there but not taken is told as load() tells it, the line also
    // in *problem (else emptied).
    Settings loadSettings(QString *problem = nullptr) const;
    // What loadSettings() found, told rather than printed: `settings` gets what it gives, and
    // `why` why a file that is there was not taken (not a regular file, too large, cannot be
    // read, does not decode).
    enum class Reading { read, missing, refused, unreadable, undecodable };
    Reading readSettings(Settings *settings, QString *why) const;
    // Makes `report` the last report and, when the run counts as a backup (BackupOutcome), its
    // end the last backup time: updateFrom() with that change; `basis` may come from
    // loadSettings(), since the change replaces the report.
    bool recordRun(const BackupReport &report, const Settings &basis);
    // update() for a caller that knows what the file held when it last read or wrote it: while
    // the file found under the lock still has basis->stamp, basis->configuration stands for it
    // and it is neither read nor decoded again. A basis without the last report is only for a
    // change that replaces the report. `saved`, when given, gets what the file holds after a
    // change that wrote it: the configuration as it decodes from the file, and the file's
    // stamp, to be the basis of the next change; it is left empty otherwise.
    bool updateFrom(const std::function<bool(AppConfiguration &)> &change, const Settings *basis,
                    Settings *saved = nullptr);
    // Why the most recent failed save failed; empty after a successful one.
    QString lastSaveError() const;
    // What became of the most recent save: whether a failed one can be made once the lock is free.
    StoreWriteOutcome lastSaveOutcome() const;
    // Where the most recent save kept the unreadable file it found in its place; empty when it
    // found none, or could not keep it.
    QString lastKeptAside() const;

private:
    void setLastSaveError(const QString &error, StoreWriteOutcome outcome);

    QString m_configPath;
    mutable QMutex m_errorMutex; // saves may come from several threads
    QString m_lastSaveError;
    StoreWriteOutcome m_lastSaveOutcome = StoreWriteOutcome::written;
    QString m_lastKeptAside;
};
