#include "../ChangingWhileAsked.h"
#include "../ViewTesting.h"
#include "AppBundle.h"
#include "Clean/AppFixtures.h"
#include "Clean/FakeAppServices.h"
#include "Platform/Trash.h"
#include "Services/ActivityStore.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/AppManagerVM.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Storage/StorageBrowserVM.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Every screen that moves items to the Trash learns which folders must stay at the move itself,
// from config.json as it is then: what the command-line tool saved while the question was open
// counts, though the window has not heard of it yet. Paths are relative to the home folder; the
// junk cleaner and the storage browser move the folder Library/Caches/proj, the application
// manager the application Applications/Example.app and its leftover, the folder
// Library/Application Support/Keep.
class tst_TrashMovesFromTheWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keptFoldersAreThoseSavedAtTheMove_data();
    void keptFoldersAreThoseSavedAtTheMove();

private:
    QString home(const QString &relative) const { return m_home.filePath(relative); }
    // Each moves its item through its screen with `provider` answering the question, and gives
    // why it stayed (empty: it moved). "app" moves the bundle with its leftover: what it gives
    // is the leftover's line when the bundle moved, else why the bundle stayed.
    QString junkCleaner(AppState &state);
    QString storageBrowser(AppState &state);
    QString appManager(AppState &state);

    TestHome m_home; // before AppState and the shared stores are first used
};

void tst_TrashMovesFromTheWindow::init()
{
    ViewTesting::forgetConfiguration(m_home);
    QFile::remove(ActivityStore::shared().filePath());
    QDir(Platform::homeTrashFolder()).removeRecursively();
    for (const char *folder : {"Library", "Applications"})
        QDir(home(folder)).removeRecursively();
    QVERIFY(TestFiles::write(home("Library/Caches/proj/src/main.c"), QByteArray(100, 'c')));
    QVERIFY(TestFiles::write(home("Library/Application Support/Keep/save.dat"), "keep me"));
    QVERIFY(makeBundle(home("Applications/Example.app"), {{"CFBundleIdentifier", "com.example.app"}}));
}

void tst_TrashMovesFromTheWindow::cleanup()
{
    ViewTesting::forgetConfiguration(m_home);
}

QString tst_TrashMovesFromTheWindow::junkCleaner(AppState &state)
{
    JunkCleanerVM vm(state);
    const JunkItem proj(QUrl::fromLocalFile(home("Library/Caches/proj")), 100);
    vm.setProvider([proj] {
        return QtFuture::makeReadyFuture(QList<JunkCategory>{JunkCategory("userCaches", "User Caches", "doc.fill", {proj})});
    });
    vm.scan();
    [&] { QTRY_VERIFY(!vm.isScanning()); }();
    vm.selectAll();
    vm.clean();
    return vm.notMovedReasons().value(0);
}

QString tst_TrashMovesFromTheWindow::storageBrowser(AppState &state)
{
    StorageBrowserVM vm(state);
    vm.navigate(QUrl::fromLocalFile(home("Library/Caches")));
    [&] { QTRY_VERIFY(!vm.isScanning()); }();
    QSignalSpy failed(&vm, &StorageBrowserVM::trashFailed);
    for (const FolderSizeNode &node : vm.currentNodes())
        if (node.name == "proj")
            vm.trash(node);
    return failed.isEmpty() ? QString() : failed.first().at(1).toString();
}

QString tst_TrashMovesFromTheWindow::appManager(AppState &state)
{
    FakeLeftoverScans scans;
    AppManagerVM manager(state);
    scans.installOn(manager);
    const AppInfo app = AppFixtures::app("Example", 400, 3, std::nullopt, home("Applications/Example.app"),
                                         "com.example.app");
    const std::unique_ptr<AppDetailVM> detail(manager.detailFor(app));
    detail->loadLeftovers();
    scans.answer(0, {AppLeftover(QUrl::fromLocalFile(home("Library/Application Support/Keep")), 7,
                                 AppLeftover::Kind::support)});
    [&] { QTRY_VERIFY(!detail->isLoadingLeftovers()); }();
    detail->requestRemoval();
    return detail->removalError().isEmpty() ? detail->leftoversThatStayed().value(0) : detail->removalError();
}

void tst_TrashMovesFromTheWindow::keptFoldersAreThoseSavedAtTheMove_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("backedUp");   // backed up from the start; empty: nothing
    QTest::addColumn<QString>("toolChange"); // while asked: "add X", "remove X" or "destination X"
    QTest::addColumn<QString>("reason");     // a part of why it stayed; empty: it moves

    const QString proj = "Library/Caches/proj";
    for (const QString screen : {"junk cleaner", "storage browser"}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(screen), name) << screen;
        };
        row("the tool backs it up") << "" << "add " + proj << "it is a folder that is backed up";
        row("the tool backs up a folder inside it") << "" << "add " + proj + "/src" << "it holds a folder that is backed up";
        row("the tool makes it the destination") << "" << "destination " + proj << "it is the backup destination";
        // Only what must stay is refused: a folder no longer backed up goes.
        row("the tool stops backing it up") << proj << "remove " + proj << "";
    }
    // What lies inside a folder backed up goes only when the user picked it.
    QTest::newRow("junk cleaner: the tool backs up the folder holding it")
        << "junk cleaner" << "" << "add Library/Caches" << "it lies inside a folder that is backed up";
    QTest::newRow("storage browser: the tool backs up the folder holding it")
        << "storage browser" << "" << "add Library/Caches" << "";
    QTest::newRow("app manager: the tool backs the leftover up")
        << "app manager" << "" << "add Library/Application Support/Keep" << "it is a folder that is backed up";
    QTest::newRow("app manager: the tool sends backups into the leftover's folder")
        << "app manager" << "" << "destination Library/Application Support"
        << "it lies inside the backup destination";
    QTest::newRow("app manager: the tool backs up the applications folder")
        << "app manager" << "" << "add Applications" << "it lies inside a folder that is backed up";
}

void tst_TrashMovesFromTheWindow::keptFoldersAreThoseSavedAtTheMove()
{
    QFETCH(QString, screen);
    QFETCH(QString, backedUp);
    QFETCH(QString, toolChange);
    QFETCH(QString, reason);
    AppState state;
    if (!backedUp.isEmpty())
        state.addCustomSource(QUrl::fromLocalFile(home(backedUp)));

    const QUrl changed = QUrl::fromLocalFile(home(toolChange.section(' ', 1)));
    auto provider = ChangingWhileAsked::toolSaving(
        [&](AppConfiguration &configuration) {
            if (toolChange.startsWith("add "))
                configuration.customSources.append(BackupSource(QUuid::createUuid(), changed, true));
            else if (toolChange.startsWith("remove "))
                configuration.customSources.removeIf([&](const BackupSource &s) { return s.url == changed; });
            else
                configuration.selectedDestination = BackupDestination(QUuid::createUuid(), changed);
        },
        0);
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    const QString stayed = screen == "junk cleaner"      ? junkCleaner(state)
                           : screen == "storage browser" ? storageBrowser(state)
                                                         : appManager(state);
    if (QTest::currentTestFailed())
        return;

    const QString item = screen == "app manager" ? "Library/Application Support/Keep" : "Library/Caches/proj";
    const QString inTrash = Platform::homeTrashFilesFolder() + "/" + QFileInfo(item).fileName();
    if (reason.isEmpty()) {
        QVERIFY2(stayed.isEmpty(), qPrintable(stayed));
        QVERIFY(!QFileInfo::exists(home(item)));
        QVERIFY(QFileInfo::exists(inTrash));
        QCOMPARE(ActivityStore::shared().load().size(), screen == "storage browser" ? 0 : 1);
        return;
    }
    QVERIFY2(stayed.contains(reason), qPrintable(stayed));
    QVERIFY(QFileInfo::exists(home(item)));
    QVERIFY(!QFileInfo::exists(inTrash));
}

QTEST_MAIN(tst_TrashMovesFromTheWindow)
#include "tst_TrashMovesFromTheWindow.moc"
