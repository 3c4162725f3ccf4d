/*
 * Tests ProtectedItemsVM, the view model over AppState's recommended folders and custom sources.
 * Covered are switching a folder, refusing a recommended folder that a custom source already
 * covers, and adding and removing custom folders through a scripted open dialog. Also covered are
 * the reset alert flag and that engine activity sends none of its change signals. Each test makes
 * a fresh AppState after init forgets the stored configuration and checks results through the
 * state's enabled names and QSignalSpy counts. configText reads config.json raw so a test can tell
 * whether anything was saved.
 */
#include "Components/DialogProvider.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "Views/Backup/ProtectedItemsVM.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QSignalSpy>
#include <QtTest>

using ViewTesting::enabledNames;

class tst_ProtectedItemsVM : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void switchWritesOnlyARealChange_data();
    void switchWritesOnlyARealChange();
    void customFoldersComeAndGo();
    void folderBackedUpAsCustomStaysOff_data();
    void folderBackedUpAsCustomStaysOff();
    void resetQuestionFlag();
    void backupProgressDoesNotReachTheScreen();

private:
    // Shared by all test functions and data rows; only its configuration is forgotten before each,
    // so folders and links made on disk remain.
    TestHome m_home;
};

void tst_ProtectedItemsVM::init()
{
    ViewTesting::forgetConfiguration(m_home);
}

namespace {
QByteArray configText(const TestHome &home)
{
    // Read as raw bytes so a byte comparison shows whether any save rewrote the file.
    return TestFiles::read(home.sorvaneDataFolder() + "/config.json");
}
}

void tst_ProtectedItemsVM::switchWritesOnlyARealChange_data()
{
    QTest::addColumn<QString>("folder"); // empty: an id no folder has
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("notices");
    // A notice and a save happen only when a folder's state really changes: Desktop starts on and
    // Music off, so the "already" rows and an unknown id change nothing.
    QTest::newRow("switched off") << "Desktop" << false << QStringList{"Documents", "Pictures"} << 1;
    QTest::newRow("switched on") << "Music" << true << QStringList{"Desktop", "Documents", "Pictures", "Music"} << 1;
    QTest::newRow("already on") << "Desktop" << true << QStringList{"Desktop", "Documents", "Pictures"} << 0;
    QTest::newRow("already off") << "Music" << false << QStringList{"Desktop", "Documents", "Pictures"} << 0;
    QTest::newRow("no such folder") << "" << true << QStringList{"Desktop", "Documents", "Pictures"} << 0;
}

void tst_ProtectedItemsVM::switchWritesOnlyARealChange()
{
    QFETCH(QString, folder);
    QFETCH(bool, enabled);
    QFETCH(QStringList, expected);
    QFETCH(int, notices);
    AppState state;
    ProtectedItemsVM vm(state, {});
    // A fresh id stays in place when no folder has the row's name, which is how the empty row
    // reaches a folder that does not exist.
    QUuid id = QUuid::createUuid();
    for (const RecommendedFolder &f : vm.recommendedFolders())
        if (f.name == folder)
            id = f.id;
    QTRY_VERIFY(!state.isSavingSettings()); // the start's own save
    // Taken after the startup save ends, so only the switch's own write can change the file.
    const QByteArray before = configText(m_home);
    QSignalSpy folders(&vm, &ProtectedItemsVM::recommendedFoldersChanged);
    QSignalSpy custom(&vm, &ProtectedItemsVM::customSourcesChanged);

    vm.setFolderEnabled(id, enabled);
    QCOMPARE(enabledNames(state), expected);
    QCOMPARE(folders.size(), notices);
    QCOMPARE(custom.size(), 0);
    // What is switched is saved at once; no change leaves the file as it was.
    QTRY_VERIFY(!state.isSavingSettings());
    // The file differs exactly when a notice was sent.
    QCOMPARE(configText(m_home) != before, notices > 0);
}

void tst_ProtectedItemsVM::folderBackedUpAsCustomStaysOff_data()
{
    QTest::addColumn<QString>("custom"); // below the home folder
    QTest::addColumn<bool>("refused");
    // Tunes is a link to Music and is refused like Music itself; a folder inside Music or beside
    // it is not.
    QTest::newRow("the same folder") << "Music" << true;
    QTest::newRow("a link to it") << "Tunes" << true;
    QTest::newRow("a folder inside it") << "Music/Live" << false;
    QTest::newRow("another folder") << "Projects" << false;
}

// A recommended folder already backed up as a custom folder (by its path, or through a link) is
// not switched on as well: its files would be copied twice under two names. The tool's
// "config --enable" refuses the same; the screen hears why.
void tst_ProtectedItemsVM::folderBackedUpAsCustomStaysOff()
{
    QFETCH(QString, custom);
    QFETCH(bool, refused);
    // Making Music/Live also makes Music, which the link and the switch need.
    QVERIFY(TestFiles::makeDir(m_home.filePath("Music/Live")));
    QVERIFY(TestFiles::makeDir(m_home.filePath("Projects")));
    // QFile::link fails when the link name exists, and a previous row may have left Tunes on disk,
    // so it is removed first.
    QFile::remove(m_home.filePath("Tunes"));
    QVERIFY(QFile::link(m_home.filePath("Music"), m_home.filePath("Tunes")));
    AppState state;
    state.addCustomSource(QUrl::fromLocalFile(m_home.filePath(custom)));
    QCOMPARE(state.customSources().size(), 1);
    ProtectedItemsVM vm(state, {});
    QUuid music;
    for (const RecommendedFolder &f : vm.recommendedFolders())
        if (f.name == "Music")
            music = f.id;
    QSignalSpy refusals(&vm, &ProtectedItemsVM::switchRefused);

    vm.setFolderEnabled(music, true);
    QCOMPARE(enabledNames(state).contains("Music"), !refused);
    QCOMPARE(refusals.size(), refused ? 1 : 0);
    if (refused) {
        // The refusal carries the folder's name and the custom source's path as it was added, the
        // link's own path for the Tunes row.
        QCOMPARE(refusals.first().at(0).toString(), QString("Music"));
        QCOMPARE(refusals.first().at(1).toString(), m_home.filePath(custom));
    }
    // A refusal leaves the custom source in place.
    QCOMPARE(state.customSources().size(), 1);
}

void tst_ProtectedItemsVM::customFoldersComeAndGo()
{
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Projects"));
    AppState state;
    ProtectedItemsVM vm(state, {});
    QSignalSpy custom(&vm, &ProtectedItemsVM::customSourcesChanged);
    AppPlatform::ScopedScriptedDialogs dialogs;
    // Two answers queued: the first pick returns Projects, the second an empty list, which stands
    // for a cancelled dialog.
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_home.path() + "/Projects")} << QList<QUrl>{};
    vm.pickCustomFolder();
    QCOMPARE(dialogs->openRequests.size(), 1);
    QCOMPARE(vm.customSources().size(), 1);
    QCOMPARE(custom.size(), 1);
    vm.pickCustomFolder(); // cancelled
    QCOMPARE(vm.customSources().size(), 1);
    QCOMPARE(custom.size(), 1);

    vm.removeCustomSource(vm.customSources().first());
    QVERIFY(vm.customSources().isEmpty());
    QVERIFY(state.customSources().isEmpty());
    // Removing a custom source forgets it only; the folder stays on disk.
    QVERIFY(QFileInfo::exists(m_home.path() + "/Projects"));
}

void tst_ProtectedItemsVM::resetQuestionFlag()
{
    AppState state;
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Projects"));
    ProtectedItemsVM vm(state, {});
    QSignalSpy flag(&vm, &ProtectedItemsVM::showResetAlertChanged);
    vm.setShowResetAlert(true);
    // Setting the same value twice sends one notice: only a change is announced.
    vm.setShowResetAlert(true);
    QVERIFY(vm.showResetAlert());
    QCOMPARE(flag.size(), 1);
    vm.resetToDefaults();
    QVERIFY(state.customSources().isEmpty());
    // Reset drops every custom source and restores the default three enabled folders.
    QCOMPARE(enabledNames(state), QStringList({"Desktop", "Documents", "Pictures"}));
    vm.setShowResetAlert(false);
    QCOMPARE(flag.size(), 2);
}

// The screen redraws on the view model's notices; a run's progress must not redraw it.
void tst_ProtectedItemsVM::backupProgressDoesNotReachTheScreen()
{
    AppState state;
    // One not-backed-up item, a name with its advice, is passed in and kept as given.
    ProtectedItemsVM vm(state, {{"Application binaries", "Reinstall them."}});
    QCOMPARE(vm.notBackedUp().size(), 1);
    QSignalSpy folders(&vm, &ProtectedItemsVM::recommendedFoldersChanged);
    QSignalSpy custom(&vm, &ProtectedItemsVM::customSourcesChanged);
    state.engine()->setRunning(true);
    state.engine()->setTotalEstimate(10);
    state.engine()->incrementCopied(100, "a.txt");
    state.installedApps()->setScannedApps({});
    // processEvents delivers any queued signals from the engine and the installed apps, so the
    // zero counts below are not just early.
    QCoreApplication::processEvents();
    state.engine()->setRunning(false);
    QCoreApplication::processEvents();
    QCOMPARE(folders.size(), 0);
    QCOMPARE(custom.size(), 0);
}

QTEST_MAIN(tst_ProtectedItemsVM)
#include "tst_ProtectedItemsVM.moc"
