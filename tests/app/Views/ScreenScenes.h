#pragma once

// The scenes the window is looked at in, each a screen holding the user's data at its longest:
// a protected folder and a destination of 110-character names, a report with its errors, a
// failure, and lists of the longest and the shortest names. Used by the test programs that look
// at every screen.

#include <QList>
#include <QPair>
#include <QString>

class AppState;
class MainWindow;
class SorvaneApp;
namespace AppPlatform {
class ScopedScriptedDialogs;
}

class ScreenScenes
{
public:
    enum class Scene {
        welcome,
        onboardingDestination,
        dashboard,
        dashboardRunning,
        dashboardCompleted,
        protectedItems,
        preflight,
        progressRunning,
        progressFinished,
        progressFailed,
        backupReport,
        restoreBrowser,
        recovery,
        settings,
        junkCleaner,
        junkCleanerTrash,
        junkCleanerXcode,
        storageNoFolder,
        storageList,
        storageTreemap,
        storageLargest,
        organiser,
        scanResults,
        scanResultsReport,
        activityLog,
        appManager,
        appManagerShortNames,
        appManagerDetail,
        appManagerDetailTall,
        placeholder,
        // The fullest of the user's own data a screen shows.
        storageEveryKind,
        activityLogEveryKind,
    };

    // 110 characters each: one name without a single space, one with a few.
    static inline const QString kFolderName =
        QStringLiteral("Scanned_receipts_and_warranty_papers_of_the_household_kept_since_2012_for_the_tax_office_and_"
                       "the_insurance_cos");
    static inline const QString kDestinationName =
        QStringLiteral("Backups on the grey external drive that lives in the second drawer of the desk in the study "
                       "room upstairs 2024");
    // Names of a usual length, that a row shows whole when they have its width.
    static inline const QString kUsualCacheName = QStringLiteral("com.acme.bar");
    static inline const QString kUsualPictureName = QStringLiteral("Beach photo.png");
    static inline const QString kUsualTrashName = QStringLiteral("Old presentation.key");

    // Every scene, by the name its rows take.
    static const QList<QPair<const char *, Scene>> &all();
    // The scenes of the fullest data, shown on either screen as well.
    static const QList<QPair<const char *, Scene>> &fullData();

    // Builds the folders of the scenes in `home`, and the Trash's items; false where one could
    // not be made.
    bool build(const QString &home);
    QString folder() const { return m_folder; }
    QString destination() const { return m_destination; }

    // Opens the window of `app` at its smallest size (or, with `shortScreen`, on a 1366 by 768
    // screen at 125 %, less its panel) on `scene`, with the folder and the destination of long
    // names, a report and a failure: `window` once it shows the scene. Fails the test where the
    // scene cannot be reached.
    void stage(SorvaneApp &app, AppPlatform::ScopedScriptedDialogs &dialogs, Scene scene, MainWindow *&window,
               bool shortScreen = false) const;

    // The dashboard's health score and application scan answer at once: a score of every kind of
    // figure, and no applications.
    static void answerHealthAndAppsAtOnce(AppState &state);
    // Hands out the events and deletions already asked for.
    static void settle();

private:
    QString m_home;
    QString m_folder;      // a protected folder with a 110-character name
    QString m_destination; // a destination with a 110-character name
};
