#pragma once

#include "Models/Models.h"
#include "Models/ProtectedFolders.h"
#include "Platform/Locks/LockWait.h"
#include "Services/BackupEngine.h"
#include "State/ConfigurationSync.h"
#include "State/HealthMonitor.h"
#include "State/InstalledApps.h"
#include "State/Navigator.h"
#include "State/TrashAction.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFuture>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class RunRecorder;

// The single observable state of the windowed application. One instance lives for the whole
// process; every window and screen works on it. Each published field has its own NOTIFY signal
// and every change also emits changed(), the notice views redraw on; the engine's own change
// notices are passed on as changed() too.
//
// It is the facade the screens observe, and holds no machinery of its own: keeping config.json
// in step is ConfigurationSync's, the screens and their order are the ScreenCatalogue's, moving
// between screens is the Navigator's, the health score is the HealthMonitor's, the applications
// found are InstalledApps', the alerts' words are AlertTexts' and every activity entry goes through
// ActivityRecorder. Choosing folders in a dialog is FolderPicker's; what is chosen comes back here.
//
// Persisted part (config.json): the folders, the destination, the last report and its time.
// Every assignment to the folders or the destination asks for a save at once; so does a finished
// run. The save runs on the store writer, so the window goes on while another program holds the
// lock; the state shows the change meanwhile, and says it is not saved yet
// (hasUnsavedSettings()). What the command-line tool saves while the window is open is taken in
// as soon as the file changes. A save that fails raises the alert "Settings Not Saved", keeps the
// change here and saves it again until a save succeeds, at once when the lock is let go. The
// state's end tries once more and waits, within a bound, for what is still to be written; only
// then is what could not be written told.
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<Screen> selectedScreen READ selectedScreen NOTIFY selectedScreenChanged)
    Q_PROPERTY(bool isOnboardingCompleted READ isOnboardingCompleted WRITE setOnboardingCompleted NOTIFY
                   isOnboardingCompletedChanged)
    Q_PROPERTY(BackupEngine *engine READ engine CONSTANT)
    Q_PROPERTY(Navigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(QList<RecommendedFolder> recommendedFolders READ recommendedFolders WRITE setRecommendedFolders NOTIFY
                   recommendedFoldersChanged)
    Q_PROPERTY(QList<BackupSource> customSources READ customSources WRITE setCustomSources NOTIFY customSourcesChanged)
    Q_PROPERTY(std::optional<BackupDestination> selectedDestination READ selectedDestination WRITE
                   setSelectedDestination NOTIFY selectedDestinationChanged)
    Q_PROPERTY(InstalledApps *installedApps READ installedApps CONSTANT)
    Q_PROPERTY(std::optional<BackupReport> lastReport READ lastReport NOTIFY lastReportChanged)
    Q_PROPERTY(std::optional<QDateTime> lastBackupTime READ lastBackupTime NOTIFY lastBackupTimeChanged)
    Q_PROPERTY(QList<RiskAlert> alerts READ alerts NOTIFY alertsChanged)

public:
    // How long the end waits for the last writes: a holder of the other program's lock is given
    // up on after its longest hold, and a save may wait its turn behind another.
    static constexpr int kLastWritesBoundMs = int(2 * Platform::LockWait::kLongestHoldMs) + 5000;

    // Builds the state and loads (or migrates) the configuration.
    explicit AppState(QObject *parent = nullptr);
    ~AppState() override;

    // The screen the detail column shows; the Navigator changes it.
    std::optional<Screen> selectedScreen() const { return m_navigator->selected(); }

    bool isOnboardingCompleted() const { return m_isOnboardingCompleted; }
    void setOnboardingCompleted(bool completed);

    // The one backup engine of the application; never replaced.
    BackupEngine *engine() const { return m_engine; }
    // How screens open one another; never replaced.
    Navigator *navigator() const { return m_navigator; }
    // The health score of this run; never replaced.
    HealthMonitor *health() const { return m_health; }
    // The applications the last scan found; never replaced. Its changes are also changed().
    InstalledApps *installedApps() const { return m_installedApps; }

    const QList<RecommendedFolder> &recommendedFolders() const { return m_recommendedFolders; }
    void setRecommendedFolders(const QList<RecommendedFolder> &folders); // saves
    // Switches one offer (by its index in recommendedFolders); an assignment, so it saves.
    void setRecommendedFolderEnabled(int index, bool enabled);

    const QList<BackupSource> &customSources() const { return m_customSources; }
    void setCustomSources(const QList<BackupSource> &sources); // saves

    const std::optional<BackupDestination> &selectedDestination() const { return m_selectedDestination; }
    void setSelectedDestination(const std::optional<BackupDestination> &destination); // saves

    // The folders a backup would take: the switched-on offers (fresh ids on every read), then
    // every custom folder.
    QList<BackupSource> allEnabledSources() const;
    // What a move to the Trash must leave alone as the window holds it: every folder backed up,
    // and the destination, with what the command-line tool saved taken in first, even before the
    // window has heard of it (the window's unsaved changes kept). The move asks config.json
    // itself as well (StoredKeptFolders), so that what the window could not save, and what it
    // could not read, count too.
    TrashAction::Kept keptFolders();
    // At most three of them, for the dashboard.
    QList<BackupSource> previewSources() const;
    // Desktop, Documents and Pictures on, the rest off, no custom folders.
    void resetToDefaults();

    // The report of the last run, whatever its end; the time of the last run that counted as a
    // backup (completed, with or without warnings). The two may differ: a cancelled or failed run
    // is the last report but leaves the time as it was.
    const std::optional<BackupReport> &lastReport() const { return m_lastReport; }
    const std::optional<QDateTime> &lastBackupTime() const { return m_lastBackupTime; }
    // The last run's alert stands until the next run, also across a restart.
    const QList<RiskAlert> &alerts() const { return m_alerts; }

    // A save of config.json was asked for and has not told its outcome yet.
    bool isSavingSettings() const;
    // The folders, the destination or the last run shown are not in config.json yet: a save
    // failed and is to be made again, or one has waited for another program's lock for more
    // than a moment. Screens that show them say so.
    bool hasUnsavedSettings() const;
    // The run that ended last is shown but not yet recorded in config.json: status and the
    // report screen of the other program do not show it until it is.
    bool isLastRunUnrecorded() const;
    // The program is about to end: the window's moves under way stop after the item in hand,
    // and what is still to be written (saves, log entries, those of the moves too) has until
    // the bound to land, counted from the first call; the future ends once it has. The state's
    // end waits for it within what is left of the same bound.
    QFuture<void> lastWrites();

    // A backup runs, or has ended and is not recorded yet (runRecorded() comes once it is).
    bool isRunInProgress() const;

    // "Backup Now": checks for a destination and a folder, then opens the preflight screen.
    void startBackup();
    // The entry of the configuration that already backs up the folder at `url`, by the one rule
    // both programs ask (ProtectedFolders::alreadyBackedUp).
    std::optional<ProtectedFolders::Match> alreadyBackedUp(const QUrl &url) const;
    // Adds a custom folder unless that folder is already backed up.
    void addCustomSource(const QUrl &url);
    // Removes every custom folder with the source's id (and saves, also when none matched).
    void removeCustomSource(const BackupSource &source);

signals:
    void changed();
    void selectedScreenChanged();
    void isOnboardingCompletedChanged();
    void recommendedFoldersChanged();
    void customSourcesChanged();
    void selectedDestinationChanged();
    void lastReportChanged();
    void lastBackupTimeChanged();
    void alertsChanged();
    void unsavedSettingsChanged();
    // The run that ended is in the state; its writes to config.json and the activity log are
    // asked for, in that order.
    void runRecorded();

private:
    void persistState();
    void takeSaveOutcome(const ConfigurationSync::Saved &saved);
    AppConfiguration currentConfiguration() const;
    void adopt(const AppConfiguration &configuration);
    // The alert of a run the tool made, in place of the earlier run's.
    void showAlertOfRun(const BackupReport &report);
    void setLastReport(const std::optional<BackupReport> &report);
    void setLastBackupTime(const std::optional<QDateTime> &time);
    void setAlerts(const QList<RiskAlert> &alerts);

    bool m_isOnboardingCompleted = false;
    BackupEngine *m_engine = nullptr;
    Navigator *m_navigator = nullptr;
    HealthMonitor *m_health = nullptr;
    InstalledApps *m_installedApps = nullptr;
    QList<RecommendedFolder> m_recommendedFolders;
    QList<BackupSource> m_customSources;
    std::optional<BackupDestination> m_selectedDestination;
    std::optional<BackupReport> m_lastReport;
    std::optional<QDateTime> m_lastBackupTime;
    QList<RiskAlert> m_alerts;

    RunRecorder *m_recorder = nullptr;
    ConfigurationSync *m_sync = nullptr;
    // Why config.json could not be used at the start, told once the start's save has ended.
    QString m_unreadableAtStart;
    std::optional<QDeadlineTimer> m_endBy; // when waiting for the last writes gives up
    bool m_loading = false;                // saves during loading are made once, at its end
    bool m_engineNoticePending = false;    // a forwarded engine notice waits for the main loop
};

Q_DECLARE_METATYPE(std::optional<BackupDestination>)
Q_DECLARE_METATYPE(std::optional<BackupReport>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
