/*
 * Qt Test cases for how AppState handles backup sources and the destination. They cover the order
 * of the checks in startBackup, the three-item preview, skipping folders that are already covered
 * (including through symbolic links), removal with saving, reset to defaults, and the FolderPicker
 * dialogs. init empties the stores before each test, and each test builds its own AppState from
 * those defaults. Settings are saved asynchronously, so tests wait for isSavingSettings to clear
 * before reading configPath or savedConfig. Dialog answers queued in openAnswers are used in call
 * order, and each call's request is kept in openRequests at the same index.
 */
#include "../ViewTesting.h"
#include "AppStateTesting.h"
#include "Components/DialogProvider.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "State/AppState.h"
#include "State/FolderPicker.h"
#include "TestHome.h"

#include <QSignalSpy>
#include <QtTest>

using namespace AppStateTesting;
using ViewTesting::enabledNames;
using S = Screen;

// Choosing the folders and the destination, and asking for a backup.
class tst_AppStateFolders : public QObject, private StoredState
{
    Q_OBJECT

private slots:
    // Qt runs init before every test and every data row, so each AppState starts from defaults;
    // the counts below rely on three recommended folders being enabled by default.
    void init() { emptyStores(); }

    void startBackupChecksDestinationThenFolders_data()
    {
        QTest::addColumn<bool>("destination");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<int>("severity");
        // The destination is checked first, so with neither set the alert is the high-severity
        // destination one; the -1 in the ready row is never compared because no alert is expected.
        QTest::newRow("neither") << false << false << "No Destination Selected" << int(RiskAlert::Severity::high);
        QTest::newRow("no destination") << false << true << "No Destination Selected" << int(RiskAlert::Severity::high);
        QTest::newRow("no folder") << true << false << "Nothing to Back Up" << int(RiskAlert::Severity::medium);
        QTest::newRow("ready") << true << true << QString() << -1;
    }
    void startBackupChecksDestinationThenFolders()
    {
        QFETCH(bool, destination);
        QFETCH(bool, folders);
        QFETCH(QString, alert);
        QFETCH(int, severity);
        AppState state;
        if (destination)
            state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/d")));
        // Disabling every recommended folder leaves nothing to back up, since init left no custom
        // sources.
        if (!folders)
            for (int i = 0; i < state.recommendedFolders().size(); ++i)
                state.setRecommendedFolderEnabled(i, false);
        // The preflight opens through the Navigator, like every other change of screen.
        QSignalSpy opened(state.navigator(), &Navigator::selectedChanged);
        state.startBackup();
        // A refused start raises exactly one alert and emits no selectedChanged, so the spy counts
        // one signal only in the ready row.
        QCOMPARE(opened.size(), alert.isEmpty() ? 1 : 0);
        if (alert.isEmpty()) {
            QVERIFY(state.alerts().isEmpty());
            QCOMPARE(state.navigator()->selected(), std::optional<S>(S::preflight));
            QCOMPARE(state.selectedScreen(), std::optional<S>(S::preflight));
        } else {
            QCOMPARE(state.alerts().size(), 1);
            QCOMPARE(state.alerts().first().title, alert);
            QCOMPARE(int(state.alerts().first().severity), severity);
            // After a refusal the selected screen is still the dashboard.
            QCOMPARE(state.selectedScreen(), std::optional<S>(S::dashboard));
        }
    }

    void previewShowsAtMostThree_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("preview");
        QTest::newRow("3 enabled") << 0 << 3;
        QTest::newRow("4 enabled") << 1 << 3;
        QTest::newRow("5 enabled") << 2 << 3;
    }
    void previewShowsAtMostThree()
    {
        QFETCH(int, extra);
        QFETCH(int, preview);
        AppState state;
        for (int i = 0; i < extra; ++i)
            state.addCustomSource(QUrl::fromLocalFile(QStringLiteral("/data/%1").arg(i)));
        // With extra = 2 there are 3 + 2 = 5 enabled sources, yet the preview still holds 3, and
        // Desktop comes first.
        QCOMPARE(state.allEnabledSources().size(), 3 + extra);
        QCOMPARE(state.previewSources().size(), preview);
        QCOMPARE(state.previewSources().first().displayName(), QStringLiteral("Desktop"));
    }

    // A folder is added once, whichever path leads to it: "DocsLink" and "DownLink" are
    // symbolic links to Documents and Downloads. Nothing would be gained by a second entry
    // but a second copy of the same files.
    void addCustomSourceSkipsFoldersAlreadyBackedUp_data()
    {
        QTest::addColumn<QString>("relative"); // below the home folder
        QTest::addColumn<QString>("again");    // added next, below the home folder
        QTest::addColumn<int>("added");
        QTest::newRow("enabled Documents") << "Documents"
                                           << "Documents" << 0;
        QTest::newRow("enabled Documents, final slash") << "Documents/"
                                                        << "Documents/" << 0;
        QTest::newRow("disabled Downloads") << "Downloads"
                                            << "Downloads" << 1;
        // A subfolder of an enabled folder is still added, because only the same folder, reached
        // by any path, counts as covered.
        QTest::newRow("inside enabled Documents") << "Documents/Projects"
                                                  << "Documents/Projects" << 1;
        QTest::newRow("a link to enabled Documents") << "DocsLink"
                                                     << "DocsLink" << 0;
        // Downloads is added first, then DownLink resolves to it and is skipped, so the count
        // stays at 1.
        QTest::newRow("a folder, then a link to it") << "Downloads"
                                                     << "DownLink" << 1;
        QTest::newRow("a link, then its folder") << "DownLink"
                                                 << "Downloads/" << 1;
    }
    void addCustomSourceSkipsFoldersAlreadyBackedUp()
    {
        QFETCH(QString, relative);
        QFETCH(QString, again);
        QFETCH(int, added);
        // The folders and links are created under the test home, so the recommended Documents and
        // Downloads exist on disk and the links have real targets.
        QDir(m_home.path()).mkpath("Documents/Projects");
        QDir(m_home.path()).mkpath("Downloads");
        QFile::link(m_home.path() + "/Documents", m_home.path() + "/DocsLink");
        QFile::link(m_home.path() + "/Downloads", m_home.path() + "/DownLink");
        AppState state;
        state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/" + relative));
        // The first add is refused only when the folder is already covered. For "disabled
        // Downloads", the first add gives 1 and the repeat leaves 1; rows with added = 0 expect
        // both adds refused.
        QCOMPARE(state.customSources().size(), qMin(added, 1));
        state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/" + again));
        QCOMPARE(state.customSources().size(), added);
    }

    void removeCustomSourceByIdAndSavesEvenWithoutMatch()
    {
        AppState state;
        state.addCustomSource(QUrl::fromLocalFile("/a"));
        state.addCustomSource(QUrl::fromLocalFile("/b"));
        QTRY_VERIFY(!state.isSavingSettings());
        QSignalSpy spy(&state, &AppState::customSourcesChanged);
        // Deleting the file lets the next check prove that a save happened. The removal below uses
        // a new id with an existing URL, nothing is removed, yet the signal fires once and the
        // settings are written.
        QFile::remove(configPath());
        state.removeCustomSource(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile("/a"), true));
        QCOMPARE(spy.count(), 1);
        QTRY_VERIFY(!state.isSavingSettings());
        QVERIFY2(QFile::exists(configPath()), "an unchanged list is saved too");
        QCOMPARE(state.customSources().size(), 2);
        // Passing the stored entry, with its own id, removes /a and leaves /b.
        state.removeCustomSource(state.customSources().first());
        QCOMPARE(state.customSources().size(), 1);
        QCOMPARE(state.customSources().first().url, QUrl::fromLocalFile("/b"));
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().customSources.size(), 1);
    }

    void resetToDefaultsKeepsTheDestination()
    {
        AppState state;
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/keep")));
        // Enabling index 5 and disabling index 0 (Desktop) gives the reset something to undo.
        state.setRecommendedFolderEnabled(5, true);
        state.setRecommendedFolderEnabled(0, false);
        state.addCustomSource(QUrl::fromLocalFile("/x"));
        state.resetToDefaults();
        QCOMPARE(enabledNames(state), (QStringList{"Desktop", "Documents", "Pictures"}));
        QVERIFY(state.customSources().isEmpty());
        QTRY_VERIFY(!state.isSavingSettings());
        // The destination survives the reset, both in memory and in the saved settings.
        QCOMPARE(savedConfig().selectedDestination->path(), QStringLiteral("/mnt/keep"));
        QVERIFY(savedConfig().customSources.isEmpty());
    }

    void pickersUseTheDialogProvider()
    {
        AppPlatform::ScopedScriptedDialogs dialogs;
        QDir(m_home.path()).mkpath("Documents");
        AppState state;
        // There are four answers, one for each picker call below, and an empty list acts as a
        // cancelled dialog. The first answer holds the home Documents folder, already an enabled
        // recommended folder, so only /p/one and /p/two are added.
        dialogs->openAnswers = {{QUrl::fromLocalFile("/p/one"), QUrl::fromLocalFile(m_home.path() + "/Documents"),
                                 QUrl::fromLocalFile("/p/two")},
                                {},
                                {QUrl::fromLocalFile("/mnt/usb")},
                                {}};
        FolderPicker::pickCustomFolder(state);
        QCOMPARE(state.customSources().size(), 2);
        QCOMPARE(state.customSources()[1].url, QUrl::fromLocalFile("/p/two"));
        FolderPicker::pickCustomFolder(state); // cancelled
        QCOMPARE(state.customSources().size(), 2);
        FolderPicker::pickDestination(state);
        QCOMPARE(state.selectedDestination()->path(), QStringLiteral("/mnt/usb"));
        FolderPicker::pickDestination(state); // cancelled: unchanged
        QCOMPARE(state.selectedDestination()->path(), QStringLiteral("/mnt/usb"));

        // Request 0 is the first folder picker and request 2 is the first destination picker;
        // requests 1 and 3 were the cancelled calls.
        const auto &folders = dialogs->openRequests[0];
        QVERIFY(folders.canChooseDirectories && !folders.canChooseFiles && folders.allowsMultipleSelection);
        QCOMPARE(folders.prompt, QStringLiteral("Add Folder"));
        QCOMPARE(folders.message, QStringLiteral("Select folders to protect."));
        const auto &dest = dialogs->openRequests[2];
        QVERIFY(dest.canChooseDirectories && !dest.canChooseFiles && !dest.allowsMultipleSelection
                && dest.canCreateDirectories);
        QCOMPARE(dest.prompt, QStringLiteral("Choose Backup Destination"));
        QCOMPARE(dest.message, QStringLiteral("Select a folder or external drive to store your backups."));

        // An answer holding one empty URL names no folder, so pickDestination keeps /mnt/usb.
        dialogs->openAnswers.append(QList<QUrl>{QUrl()}); // an answer that names nothing
        FolderPicker::pickDestination(state);
        QCOMPARE(state.selectedDestination()->path(), QStringLiteral("/mnt/usb"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test. The moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(tst_AppStateFolders)
#include "tst_AppStateFolders.moc"
