#pragma once

#include "Models/Models.h"
#include "Services/BackupConfigStore.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;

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
    };
    // Saves `mine` as told above, after every write asked for before. Saves that wait their
    // turn together come to one: the latest configuration is saved. saveEnded() tells how each
    // one that ran went.
    void save(const AppConfiguration &mine);
    // A save was asked for whose outcome has not come back yet.
    bool isSaving() const { return m_saving > 0; }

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

private:
    Start migrateLegacySettings(const AppConfiguration &stored);

    struct Shared;
    static Saved saveWaiting(Shared &shared);
    BackupConfigStore::Settings persisted() const;

    std::function<AppConfiguration()> m_current;
    // Shared with the store writer, which may still save after this object is gone.
    std::shared_ptr<Shared> m_shared;
    quint64 m_asked = 0;          // saves asked for
    int m_saving = 0;             // saves on the writer
    bool m_lookAfterSave = false; // a look at the file put off until the saves end
    QFileSystemWatcher *m_watcher = nullptr;
    bool m_changePending = false;
};
