#include "../ChangingWhileAsked.h"
#include "../ViewTesting.h"
#include "AppBundle.h"
#include "Clean/AppFixtures.h"
#include "Clean/FakeAppServices.h"
#include "FullDisk.h"
#include "HostileFile.h"
#include "MountCases.h"
#include "OwnMounts.h"
#include "PermissionsEnforced.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Folders/Trash.h"
#include "ScopedFileSystemCalls.h"
#include "Services/ActivityStore.h"
#include "Services/StoreFiles.h"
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
#include <optional>

#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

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
    void foldersHoldingMountsStay_data();
    void foldersHoldingMountsStay();
    void nothingMovesWhileTheConfigurationCannotBeRead_data();
    void nothingMovesWhileTheConfigurationCannotBeRead();
    void nothingMoreMovesOnceTheConfigurationIsGone_data();
    void nothingMoreMovesOnceTheConfigurationIsGone();
    void whatCouldNotBeSavedIsKeptToo();
    void whatStaysFreesNothing_data();
    void whatStaysFreesNothing();

private:
    QString home(const QString &relative) const { return m_home.filePath(relative); }
    // Each moves its item through its screen with `provider` answering the question, and gives
    // why it stayed (empty: it moved). "app" moves the bundle with its leftover: what it gives
    // is the leftover's line when the bundle moved, else why the bundle stayed.
    QString junkCleaner(AppState &state);
    QString storageBrowser(AppState &state);
    QString appManager(AppState &state);
    // The one of them `screen` names, with `provider` in place while it asks.
    QString moveFrom(const QString &screen, AppState &state, std::unique_ptr<AppPlatform::DialogProvider> provider);

    TestHome m_home; // before AppState and the shared stores are first used
};

void tst_TrashMovesFromTheWindow::init()
{
    ViewTesting::forgetConfiguration(m_home);
    QFile::remove(ActivityStore::shared().filePath());
    QDir(Platform::homeTrashFolder()).removeRecursively();
    for (const char *folder : {"Library", "Applications", "Documents", "Elsewhere"})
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
        return QtFuture::makeReadyFuture(
            QList<JunkCategory>{JunkCategory("userCaches", "User Caches", "doc.fill", {proj})});
    });
    vm.scan();
    [&] { QTRY_VERIFY(!vm.isScanning()); }();
    vm.selectAll();
    vm.clean();
    [&] { QTRY_VERIFY(!vm.isMoving()); }();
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
    [&] { QTRY_VERIFY(!vm.isMoving()); }();
    return failed.isEmpty() ? QString() : failed.first().at(1).toString();
}

QString tst_TrashMovesFromTheWindow::appManager(AppState &state)
{
    FakeLeftoverScans scans;
    AppManagerVM manager(state);
    scans.installOn(manager);
    const AppInfo app =
        AppFixtures::app("Example", 400, 3, std::nullopt, home("Applications/Example.app"), "com.example.app");
    const std::unique_ptr<AppDetailVM> detail(manager.detailFor(app));
    detail->loadLeftovers();
    scans.answer(0, {AppLeftover(QUrl::fromLocalFile(home("Library/Application Support/Keep")), 7,
                                 AppLeftover::Kind::support)});
    [&] { QTRY_VERIFY(!detail->isLoadingLeftovers()); }();
    detail->requestRemoval();
    [&] { QTRY_VERIFY(!detail->isRemoving()); }();
    return detail->removalError().isEmpty() ? detail->leftoversThatStayed().value(0) : detail->removalError();
}

QString tst_TrashMovesFromTheWindow::moveFrom(const QString &screen, AppState &state,
                                              std::unique_ptr<AppPlatform::DialogProvider> provider)
{
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    return screen == "junk cleaner"      ? junkCleaner(state)
           : screen == "storage browser" ? storageBrowser(state)
                                         : appManager(state);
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
        row("the tool backs it up") << ""
                                    << "add " + proj << "it is a folder that is backed up";
        row("the tool backs up a folder inside it") << ""
                                                    << "add " + proj + "/src"
                                                    << "it holds a folder that is backed up";
        row("the tool makes it the destination") << ""
                                                 << "destination " + proj << "it is the backup destination";
        // Only what must stay is refused: a folder no longer backed up goes.
        row("the tool stops backing it up") << proj << "remove " + proj << "";
    }
    // What lies inside a folder backed up goes only when the user picked it.
    QTest::newRow("junk cleaner: the tool backs up the folder holding it")
        << "junk cleaner"
        << ""
        << "add Library/Caches"
        << "it lies inside a folder that is backed up";
    QTest::newRow("storage browser: the tool backs up the folder holding it") << "storage browser"
                                                                              << ""
                                                                              << "add Library/Caches"
                                                                              << "";
    QTest::newRow("app manager: the tool backs the leftover up") << "app manager"
                                                                 << ""
                                                                 << "add Library/Application Support/Keep"
                                                                 << "it is a folder that is backed up";
    QTest::newRow("app manager: the tool sends backups into the leftover's folder")
        << "app manager"
        << ""
        << "destination Library/Application Support"
        << "it lies inside the backup destination";
    QTest::newRow("app manager: the tool backs up the applications folder")
        << "app manager"
        << ""
        << "add Applications"
        << "it lies inside a folder that is backed up";
}

void tst_TrashMovesFromTheWindow::keptFoldersAreThoseSavedAtTheMove()
{
    QFETCH(QString, screen);
    QFETCH(QString, backedUp);
    QFETCH(QString, toolChange);
    QFETCH(QString, reason);
    AppState state;
    QTRY_VERIFY(!state.isSavingSettings()); // the start's own save lands first
    if (!backedUp.isEmpty())
        state.addCustomSource(QUrl::fromLocalFile(home(backedUp)));
    // Saved before the tool changes the file, as a user's click is long before.
    QTRY_VERIFY(!state.isSavingSettings());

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
    const QString stayed = moveFrom(screen, state, std::move(provider));
    if (QTest::currentTestFailed())
        return;

    const QString item = screen == "app manager" ? "Library/Application Support/Keep" : "Library/Caches/proj";
    const QString inTrash = Platform::homeTrashFilesFolder() + "/" + QFileInfo(item).fileName();
    if (reason.isEmpty()) {
        QVERIFY2(stayed.isEmpty(), qPrintable(stayed));
        QVERIFY(!QFileInfo::exists(home(item)));
        QVERIFY(QFileInfo::exists(inTrash));
        QCOMPARE(ViewTesting::activityLog().size(), screen == "storage browser" ? 0 : 1);
        return;
    }
    QVERIFY2(stayed.contains(reason), qPrintable(stayed));
    QVERIFY(QFileInfo::exists(home(item)));
    QVERIFY(!QFileInfo::exists(inTrash));
}

// A folder holding a mount point stays, from the junk cleaner and from the storage browser (where
// the user picked it) alike: emptying the Trash would delete through the mount what it shows.
// The screens list the junk folder here; the move happens in the trial's own mount namespace,
// where the mounts are. The move runs on the trial's own mover thread, which its window thread
// starts there afresh (the mover keeps no thread while idle), and is waited for there.
void tst_TrashMovesFromTheWindow::foldersHoldingMountsStay_data()
{
    QTest::addColumn<QString>("screen");
    MountCases::addColumns();
    for (const char *screen : {"junk cleaner", "storage browser"})
        MountCases::addRows([&](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", screen, name) << QString::fromLatin1(screen);
        });
}

void tst_TrashMovesFromTheWindow::foldersHoldingMountsStay()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, mounts);
    QFETCH(bool, onlyTheTableTells);
    QFETCH(QString, reason);
    if (onlyTheTableTells && !SORVANE_LINUX_CALLS)
        QSKIP("without the system's mount table, only a mount of another device shows");
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(MountCases::build(m_home.path(), outside.path()));
    AppConfiguration configuration;
    configuration.customSources = {
        BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(MountCases::backedUp(m_home.path())), true)};
    configuration.selectedDestination =
        BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(MountCases::destination(outside.path())));
    QVERIFY(BackupConfigStore::shared().save(configuration));
    AppState state;
    QTRY_VERIFY(!state.isSavingSettings()); // the start's own save lands first
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers = {0};

    const QString junk = home("Library/Caches/junk");
    JunkCleanerVM junkCleaner(state);
    StorageBrowserVM storageBrowser(state);
    std::optional<FolderSizeNode> row;
    if (screen == "junk cleaner") {
        junkCleaner.setProvider([junk] {
            return QtFuture::makeReadyFuture(QList<JunkCategory>{
                JunkCategory("userCaches", "User Caches", "doc.fill", {JunkItem(QUrl::fromLocalFile(junk), 1000)})});
        });
        junkCleaner.scan();
        QTRY_VERIFY(!junkCleaner.isScanning());
    } else {
        storageBrowser.navigate(QUrl::fromLocalFile(home("Library/Caches")));
        QTRY_VERIFY(!storageBrowser.isScanning());
        for (const FolderSizeNode &node : storageBrowser.currentNodes())
            if (node.name == "junk")
                row = node;
        QVERIFY(row);
        storageBrowser.setLevelProvider(
            [](const QUrl &) { return QtFuture::makeReadyFuture(QList<FolderSizeNode>()); });
    }

    const OwnMounts trial([&](QString *whyNot) {
        if (!MountCases::mount(mounts, m_home.path(), outside.path(), whyNot))
            return QByteArray();
        if (screen == "junk cleaner") {
            junkCleaner.selectAll();
            junkCleaner.clean();
            if (!QTest::qWaitFor([&] { return !junkCleaner.isMoving(); }))
                return QByteArray("<the move did not end>");
            return junkCleaner.notMovedReasons().join(u'\n').toUtf8();
        }
        QString stayed;
        QObject::connect(&storageBrowser, &StorageBrowserVM::trashFailed,
                         [&](const QString &, const QString &why) { stayed = why; });
        storageBrowser.trash(*row);
        if (!QTest::qWaitFor([&] { return !storageBrowser.isMoving(); }))
            return QByteArray("<the move did not end>");
        return stayed.toUtf8();
    });
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    const QString stayed = QString::fromUtf8(trial.answer());
    QVERIFY(MountCases::documentsWhole(m_home.path()));
    if (reason.isEmpty()) {
        QVERIFY2(stayed.isEmpty(), qPrintable(stayed));
        QVERIFY(QFileInfo::exists(Platform::homeTrashFilesFolder() + "/junk/cache.db"));
        return;
    }
    QCOMPARE(stayed, "Cannot move \"" + junk
                         + "\" to the Trash: " + MountCases::expanded(reason, m_home.path(), outside.path()));
    QVERIFY(QFileInfo::exists(junk + "/cache.db"));
    QVERIFY(!QFileInfo::exists(Platform::homeTrashFilesFolder() + "/junk"));
}

// While config.json cannot be read, which folders are backed up is not known: no screen moves
// anything, and each says why. The file goes bad while the question is open (the application
// manager asks it before its question, and refuses there).
void tst_TrashMovesFromTheWindow::nothingMovesWhileTheConfigurationCannotBeRead_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("why"); // the end of the reason; "%1" stands for the file's path
    const QList<std::pair<const char *, const char *>> faults{{"cut short", "\"%1\" does not decode: "},
                                                              {"pipe", "\"%1\" is not a regular file."},
                                                              {"file past the bound", "\"%1\" is larger than "},
                                                              {"unreadable", "Cannot read \"%1\": Permission denied"}};
    for (const char *screen : {"junk cleaner", "storage browser", "app manager"})
        for (const auto &[fault, why] : faults)
            QTest::addRow("%s: %s", screen, fault) << screen << fault << why;
}

void tst_TrashMovesFromTheWindow::nothingMovesWhileTheConfigurationCannotBeRead()
{
    QFETCH(QString, screen);
    QFETCH(QString, fault);
    QFETCH(QString, why);
    AppState state;
    // The start's own save is written off the main thread: spoiling the file before it lands
    // would see the save put a good file back.
    QTRY_VERIFY(!state.isSavingSettings());
    const QString config = BackupConfigStore::shared().configPath();
    const auto spoil = [&] {
        QFile::remove(config);
        QVERIFY(HostileFile::place(fault, config, StoreFiles::kReadLimit));
    };
    const auto mend = qScopeGuard([&] { QFile::remove(config); });
    std::optional<PermissionsEnforced> permissions;
    if (fault == "unreadable") {
        permissions.emplace();
        if (!permissions->isActive())
            QSKIP("permission bits cannot be enforced here");
    }
    auto provider = std::make_unique<ChangingWhileAsked>();
    provider->confirmationAnswers = {0};
    if (screen == "app manager")
        spoil();
    else
        provider->whileAsked = spoil;
    const QString stayed = moveFrom(screen, state, std::move(provider));
    if (QTest::currentTestFailed())
        return;

    const QString item = screen == "app manager" ? "Applications/Example.app" : "Library/Caches/proj";
    QVERIFY2(stayed.contains("the configuration cannot be read, so which folders are backed up is not known: "
                             + why.arg(config)),
             qPrintable(stayed));
    QVERIFY(QFileInfo::exists(home(item)));
    QVERIFY(!QFileInfo::exists(Platform::homeTrashFilesFolder() + "/" + QFileInfo(item).fileName()));
}

// A configuration that was there when the clean began and goes away during it (moved away, or
// its folder with it) names folders that may be among those still to move: nothing more moves,
// and the screen says why once, in the tool's words. The first item's move to the Trash takes it
// away.
void tst_TrashMovesFromTheWindow::nothingMoreMovesOnceTheConfigurationIsGone_data()
{
    QTest::addColumn<bool>("folder"); // the data folder moved away, not only the file
    QTest::addColumn<QString>("why"); // "%1": the file, "%2": its folder
    QTest::newRow("the file moved away") << false << "\"%1\" is no longer there, though it was when the work began.";
    QTest::newRow("its folder moved away") << true << "\"%1\" is no longer there: its folder \"%2\" is gone.";
}

void tst_TrashMovesFromTheWindow::nothingMoreMovesOnceTheConfigurationIsGone()
{
    QFETCH(bool, folder);
    QFETCH(QString, why);
#if !SORVANE_LINUX_CALLS
    QSKIP("the moves are watched through the kernel's exclusive rename");
#else
    AppConfiguration configuration;
    configuration.customSources = {BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(home("Documents")), true)};
    QVERIFY(BackupConfigStore::shared().save(configuration));
    const QString config = BackupConfigStore::shared().configPath();
    const QString data = QFileInfo(config).path();
    const QString away = folder ? data + ".away" : config + ".away";
    const auto putBack = qScopeGuard([&] {
        if (folder)
            QDir(data).removeRecursively();
        QDir().rename(away, folder ? data : config);
    });
    QVERIFY(TestFiles::write(home("Library/Caches/other/cache.db"), "other"));
    AppState state;
    QTRY_VERIFY(!state.isSavingSettings()); // the start's own save lands first
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers = {0};
    JunkCleanerVM vm(state);
    const QList<JunkItem> items{JunkItem(QUrl::fromLocalFile(home("Library/Caches/proj")), 100),
                                JunkItem(QUrl::fromLocalFile(home("Library/Caches/other")), 5)};
    vm.setProvider([items] {
        return QtFuture::makeReadyFuture(
            QList<JunkCategory>{JunkCategory("userCaches", "User Caches", "doc.fill", items)});
    });
    vm.scan();
    QTRY_VERIFY(!vm.isScanning());
    vm.selectAll();
    {
        int renames = 0;
        Platform::FileSystemCalls calls;
        calls.exclusiveRename = [&](int fromFd, const char *from, int toFd, const char *to) {
            const int renamed = int(::syscall(SYS_renameat2, fromFd, from, toFd, to, RENAME_NOREPLACE));
            if (renamed == 0 && ++renames == 1)
                QDir().rename(folder ? data : config, away);
            return renamed;
        };
        const ScopedFileSystemCalls watched(calls);
        vm.clean();
        QTRY_VERIFY(!vm.isMoving());
    }
    QVERIFY(QFileInfo::exists(Platform::homeTrashFilesFolder() + "/proj/src/main.c"));
    QVERIFY(QFileInfo::exists(home("Library/Caches/other/cache.db")));
    QCOMPARE(vm.notMovedCount(), 1);
    QCOMPARE(vm.notMovedReasons(),
             QStringList{"Nothing more was moved: the configuration cannot be read, so which folders are backed up is "
                         "not known: "
                         + QString(why).replace("%1", config).replace("%2", data)});
#endif
}

// A folder protected while its save failed (a full disk) is kept as the window holds it: the
// file does not name it, the window does.
void tst_TrashMovesFromTheWindow::whatCouldNotBeSavedIsKeptToo()
{
    AppState state;
    QTRY_VERIFY(!state.isSavingSettings()); // the start's own save lands first
    {
        FullDisk full(FullDisk::Kind::failingWrites);
        QVERIFY(full.fill());
        state.addCustomSource(QUrl::fromLocalFile(home("Library/Caches/proj")));
        QTRY_VERIFY(!state.isSavingSettings());
    }
    QCOMPARE(state.alerts().size(), 1);
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers = {0};
    QCOMPARE(junkCleaner(state),
             "Cannot move \"" + home("Library/Caches/proj") + "\" to the Trash: it is a folder that is backed up.");
    QVERIFY(QFileInfo::exists(home("Library/Caches/proj/src/main.c")));
}

void tst_TrashMovesFromTheWindow::whatStaysFreesNothing_data()
{
    QTest::addColumn<bool>("saved"); // the folder backed up is in config.json, not only in the window
    QTest::newRow("saved") << true;
    QTest::newRow("not saved") << false;
}

// The junk cleaner's totals count only what a clean could free: a junk folder that is backed up,
// saved or held by the window alone, is listed, but frees nothing.
void tst_TrashMovesFromTheWindow::whatStaysFreesNothing()
{
    QFETCH(bool, saved);
    QVERIFY(TestFiles::write(home("Library/Caches/other/cache.db"), QByteArray(10, 'o')));
    AppState state;
    QTRY_VERIFY(!state.isSavingSettings()); // the start's own save lands first
    {
        std::optional<FullDisk> full;
        if (!saved) {
            full.emplace(FullDisk::Kind::failingWrites);
            QVERIFY(full->fill());
        }
        state.addCustomSource(QUrl::fromLocalFile(home("Library/Caches/proj")));
        // The save is written off the main thread: it meets the full disk before it is freed.
        QTRY_VERIFY(!state.isSavingSettings());
    }
    QCOMPARE(state.alerts().size(), saved ? 0 : 1);
    JunkCleanerVM vm(state);
    vm.scan();
    QTRY_VERIFY(!vm.isScanning());
    QStringList listed;
    for (const JunkCategory &category : vm.categories()) {
        if (category.id != "userCaches")
            continue;
        for (const JunkItem &item : category.items)
            listed << item.name() + (item.held ? " (held)" : "");
        listed << QString::number(category.totalBytes());
    }
    QCOMPARE(listed, (QStringList{"proj (held)", "other", "10"}));
}

QTEST_MAIN(tst_TrashMovesFromTheWindow)
#include "tst_TrashMovesFromTheWindow.moc"
