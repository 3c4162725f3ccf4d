#pragma once

#include "Models/Models.h"
#include "Services/BackupConfigStore.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QTimer;
class StoreRetry;

// Keeps the window's configuration and config.json in step. config.json is shared with the
// command-line tool, which may save while the window is open:
// - load(): what the window starts from: config.json, or once the settings of an older version
//   (which only fill what config.json lacks);
// - save(): the window's own changes since it last knew the file are made to what is stored at
//   that moment, under the store's lock, instead of writing its whole older copy back; on the
//   store writer, so that a lock another program holds never stops the window;
// - watch(): what the tool saves is taken over as soon as the file changes, merged with the
//   window's changes that are not saved yet (storedConfigurationChanged()).
// In every merge what the window changed wins, everything else comes from the file, and of two
// runs the newer report is kept, of two backups the newer time.
//
// A save that could not be made (another program kept the lock past the bound, a full disk) is
// not given up: the window's state keeps the change, and it is saved again (StoreRetry) until a
// save succeeds, at once when the lock is let go; a change made meanwhile goes with it.
class ConfigurationSync : public QObject
{
    Q_OBJECT

public:
    // `current` gives the configuration the window holds now, for merging.
    explicit ConfigurationSync(std::function<AppConfiguration()> current, QObject *parent = nullptr);
    ~ConfigurationSync() override;

    struct Start
    {
        AppConfiguration configuration; // its enabled names are those to switch on
        bool migrated = false;          // taken from the settings of an older version
        // Why config.json, which is there, could not be used ("Failed to read config: …"),
        // the window then starting as on a first start; empty when it was missing or read.
        QString unreadable;
    };
    // Reads the stored configuration (migrating the older settings when config.json names no
    // destination and they do). Call once, before the first save.
    Start load();

    // How a save ended, told by saveEnded().
    struct Saved
    {
        // The configuration written, or nothing when it could not be saved (the file keeps
        // what it held).
        std::optional<AppConfiguration> written;
        QString error;     // why not
        QString keptAside; // where an unreadable file found in its place was kept
        // No save was asked for after this one: its outcome stands for the window's state.
        // An earlier one's is overtaken by the later save, which carries its change too.
        bool latest = false;
        // What the tool saved since has been taken in already: `written` is older than the
        // window's state.
        bool overtaken = false;
        // Not saved because another program held the lock: worth trying again once it goes.
        bool forLock = false;
    };
    // Saves `mine` as told above, after every write asked for before. Saves that wait their
    // turn together come to one: the latest configuration is saved. saveEnded() tells how each
    // one that ran went.
    void save(const AppConfiguration &mine);
    // A save was asked for whose outcome has not come back yet.
    bool isSaving() const { return m_saving > 0; }
    // The window holds a change that is not in config.json yet and will be saved again: the
    // latest save failed, or one has been waiting for a lock longer than a moment.
    bool isUnsaved() const;
    // Saves now what a failed save left, if anything: once more at the end of the program.
    void retryNow();
    // Why the latest save that ran failed, as the store writer left it: nothing once one has
    // succeeded since. For the end of the program, where no outcome comes back any more.
    std::optional<QString> unsavedReason() const;
    // The id of the last report config.json was last known to hold.
    QUuid storedLastReportId() const;

    // Starts following config.json.
    void watch();
    // Takes in at once what the tool saved (storedConfigurationChanged()), as the watcher would
    // a moment later: for a decision that must rest on the file as it is now. Cheap while the
    // file is the one last seen.
    void takeOverStoredChanges();

    // Writes the built-in folders, their paths and whether they exist to standard output.
    static void printFolderDiagnostics();

    // The same folder, whichever way its URL was spelled (final slash, "..", duplicate slashes).
    static QString folderKey(const QUrl &url);

    // The stored configuration with the window's own changes made to it: `base` is what the
    // window last knew to be stored, `mine` what it holds now, `stored` what is stored now.
    static AppConfiguration merged(const AppConfiguration &base, const AppConfiguration &mine,
                                   const AppConfiguration &stored);

signals:
    // The tool changed config.json: the configuration the window now holds, its unsaved
    // changes kept. Nothing is saved by taking it.
    void storedConfigurationChanged(const AppConfiguration &configuration);
    void saveEnded(const ConfigurationSync::Saved &saved);
    void unsavedChanged();
    // The folder of the stores changed: a lock file may have gone.
    void folderChanged();

private:
    Start migrateLegacySettings(const AppConfiguration &stored);

    struct Shared;
    static Saved saveWaiting(Shared &shared);
    BackupConfigStore::Settings persisted() const;
    void takeSaveRun(bool latest, const Saved &saved);
    void setSlow(bool slow);

    std::function<AppConfiguration()> m_current;
    // Shared with the store writer, which may still save after this object is gone.
    std::shared_ptr<Shared> m_shared;
    quint64 m_asked = 0;          // saves asked for
    int m_saving = 0;             // saves on the writer
    bool m_lookAfterSave = false; // a look at the file put off until the saves end
    QFileSystemWatcher *m_watcher = nullptr;
    bool m_changePending = false;
    StoreRetry *m_retry = nullptr;
    QTimer *m_slowSave = nullptr; // a save still running after a moment waits for a lock
    bool m_slow = false;
};
