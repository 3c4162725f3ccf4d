#include "AppBundle.h"
#include "Clean/AppFixtures.h"
#include "Components/DialogProvider.h"
#include "FixtureTree.h"
#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Folders/Trash.h"
#include "Platform/System/ApplicationFolders.h"
#include "ScopedFileSystemCalls.h"
#include "Services/ActivityStore.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Organise/OrganizerVM.h"
#include "Views/Storage/StorageBrowserVM.h"

#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include <sys/syscall.h>
#include <unistd.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

// A move that waits on its drive never stops the window: the screen's move goes on off the
// window's thread, which keeps drawing and answering meanwhile, and the outcome is told once the
// move has ended — also when the screen that asked for it is gone by then. Each screen moves one
// item named "Held …", whose rename the drive holds until the test lets it go.
class tst_MovesLeaveTheWindowFree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void theWindowAnswersWhileAMoveWaits_data();
    void theWindowAnswersWhileAMoveWaits();
    void theOutcomeOutlivesTheScreen_data();
    void theOutcomeOutlivesTheScreen();

private:
    TestHome m_home; // before the first use of the shared stores
    QTemporaryDir m_system;
    std::unique_ptr<AppState> m_state; // the window's, which outlives its screens
};

namespace {

// The drive holds the first rename (or link) of an item whose name begins with "Held" until
// released, or until its bound has passed; the others go through at once.
class HeldMove
{
public:
    HeldMove() : m_releasedNow(m_released.get_future().share())
    {
        m_calls.exclusiveRename = [this](int fromFd, const char *from, int toFd, const char *to) {
            hold(from);
            return int(::syscall(SYS_renameat2, fromFd, from, toFd, to, RENAME_NOREPLACE));
        };
        m_calls.link = [this](int fromFd, const char *from, int toFd, const char *to, int flags) {
            hold(from);
            return ::linkat(fromFd, from, toFd, to, flags);
        };
    }
    ~HeldMove() { release(); }

    const Platform::FileSystemCalls &calls() const { return m_calls; }
    bool holding() const { return m_holding; }
    void release()
    {
        if (!m_releasedOnce.exchange(true))
            m_released.set_value();
    }

private:
    void hold(const char *name)
    {
        if (!QByteArray(name).startsWith("Held") || m_heldOnce.exchange(true))
            return;
        m_holding = true;
        m_releasedNow.wait_for(std::chrono::seconds(20));
        m_holding = false;
    }

    std::promise<void> m_released;
    std::shared_future<void> m_releasedNow;
    std::atomic<bool> m_releasedOnce = false;
    std::atomic<bool> m_heldOnce = false;
    std::atomic<bool> m_holding = false;
    Platform::FileSystemCalls m_calls;
};

// What a screen moves, and how it tells that it did.
struct Road
{
    std::function<bool()> ready;  // the screen shows what the move works on
    std::function<void()> act;    // the user's move, its question answered "yes"
    std::function<bool()> busy;   // the screen shows the move under way
    std::function<bool()> told;   // the screen tells the outcome
    std::function<bool()> landed; // the item moved and, where the screen records it, the log says so
    std::shared_ptr<QObject> owner;
};

bool logHolds(const QString &title)
{
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    return log.size() == 1 && log.first().title == title;
}

Road junkCleaner(const TestHome &home)
{
    FixtureTree::build(home.path(), {"Library/Caches/com.example/Held blob:100"});
    const QString path = home.filePath("Library/Caches/com.example/Held blob");
    auto vm = std::make_shared<JunkCleanerVM>();
    vm->setProvider([path] {
        return QtFuture::makeReadyFuture(QList<JunkCategory>{
            JunkCategory("userCaches", "Caches", "doc.fill", {JunkItem(QUrl::fromLocalFile(path), 100)})});
    });
    vm->scan();
    Road road;
    road.ready = [vm] { return !vm->isScanning() && !vm->categories().isEmpty(); };
    road.act = [vm] {
        vm->selectAll();
        vm->clean();
    };
    road.busy = [vm] { return vm->property("isMoving").toBool(); };
    road.told = [vm] { return vm->categories().isEmpty(); };
    road.landed = [path] { return !QFileInfo::exists(path) && logHolds("Junk files moved to Trash"); };
    road.owner = vm;
    return road;
}

Road appRemoval(const TestHome &home)
{
    const QString bundle = home.filePath("Applications/Held.app");
    makeBundle(bundle, {{"CFBundleIdentifier", "com.example.held"}, {"CFBundleName", "Held"}});
    const AppInfo app = AppFixtures::app("Held", 400, 3, std::nullopt, bundle, "com.example.held");
    auto vm =
        std::make_shared<AppDetailVM>(app, std::function<TrashAction::Kept()>(), [app] { return QList<AppInfo>{app}; });
    vm->loadLeftovers();
    auto removed = std::make_shared<bool>(false);
    QObject::connect(vm.get(), &AppDetailVM::removed, vm.get(), [removed] { *removed = true; });
    Road road;
    road.ready = [vm] { return !vm->isLoadingLeftovers(); };
    road.act = [vm] { vm->requestRemoval(); };
    road.busy = [vm] { return vm->property("isRemoving").toBool(); };
    road.told = [removed] { return *removed; };
    road.landed = [bundle] { return !QFileInfo::exists(bundle) && logHolds("Held removed"); };
    road.owner = vm;
    return road;
}

Road storageBrowser(const TestHome &home, AppState &state)
{
    FixtureTree::build(home.path(), {"Movies/Held movie.MOV:300", "Movies/other.MOV:20"});
    auto vm = std::make_shared<StorageBrowserVM>(state);
    vm->navigate(QUrl::fromLocalFile(home.filePath("Movies")));
    const auto listed = [vm] {
        for (const FolderSizeNode &node : vm->currentNodes())
            if (node.name == "Held movie.MOV")
                return std::optional(node);
        return std::optional<FolderSizeNode>();
    };
    Road road;
    road.ready = [vm, listed] { return !vm->isScanning() && listed(); };
    road.act = [vm, listed] { vm->trash(*listed()); };
    road.busy = [vm] { return vm->property("isMoving").toBool(); };
    road.told = [vm, listed] { return !vm->isScanning() && !vm->currentNodes().isEmpty() && !listed(); };
    road.landed = [] { return QFileInfo::exists(Platform::homeTrashFilesFolder() + "/Held movie.MOV"); };
    road.owner = vm;
    return road;
}

Road organiser(const TestHome &home)
{
    FixtureTree::build(home.path(), {"Downloads/Held photo.png:10"});
    auto vm = std::make_shared<OrganizerVM>();
    vm->scan(OrganizerVM::QuickTarget::downloads);
    const QString moved = home.filePath("Downloads/Images/Held photo.png");
    Road road;
    road.ready = [vm] { return !vm->isScanning() && !vm->proposals().isEmpty(); };
    road.act = [vm] { vm->execute(); };
    road.busy = [vm] { return vm->property("isMoving").toBool(); };
    road.told = [vm] { return vm->proposals().isEmpty(); };
    road.landed = [moved] { return QFileInfo::exists(moved) && logHolds("Files organised"); };
    road.owner = vm;
    return road;
}

void addRoads()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen : {"junk cleaner", "app removal", "storage browser", "smart organizer"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

Road roadOf(const QString &screen, const TestHome &home, AppState &state)
{
    return screen == "junk cleaner"      ? junkCleaner(home)
           : screen == "app removal"     ? appRemoval(home)
           : screen == "storage browser" ? storageBrowser(home, state)
                                         : organiser(home);
}

}

void tst_MovesLeaveTheWindowFree::initTestCase()
{
    QVERIFY(m_home.isValid() && m_system.isValid());
    Platform::setSystemLibraryFolder(m_system.path());
    m_state = std::make_unique<AppState>();
    QTRY_VERIFY(!m_state->isSavingSettings()); // the start's own save lands first
}

void tst_MovesLeaveTheWindowFree::init()
{
    QFile::remove(ActivityStore::shared().filePath());
    QDir(Platform::homeTrashFolder()).removeRecursively();
    for (const char *folder : {"Library", "Applications", "Movies", "Downloads"})
        QDir(m_home.filePath(folder)).removeRecursively();
}

void tst_MovesLeaveTheWindowFree::theWindowAnswersWhileAMoveWaits_data()
{
    addRoads();
}

void tst_MovesLeaveTheWindowFree::theWindowAnswersWhileAMoveWaits()
{
    QFETCH(QString, screen);
    const Road road = roadOf(screen, m_home, *m_state);
    QTRY_VERIFY(road.ready());
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    HeldMove held;
    const ScopedFileSystemCalls holding(held.calls());
    // Whatever happens below, the move is let go and has ended before the drive's calls go.
    const auto letGo = qScopeGuard([&] {
        held.release();
        static_cast<void>(QTest::qWaitFor([&] { return !road.busy() && road.told(); }));
    });
    int ticksWhileHeld = 0;
    QTimer ticking;
    ticking.setInterval(5);
    connect(&ticking, &QTimer::timeout, this, [&] {
        if (held.holding())
            ++ticksWhileHeld;
    });
    ticking.start();

    road.act();
    // The window's thread goes on while the move waits on the drive; the screen shows it busy
    // and tells nothing yet.
    QTRY_VERIFY(ticksWhileHeld >= 3);
    QVERIFY(held.holding());
    QVERIFY(road.busy());
    QVERIFY(!road.told());

    held.release();
    QTRY_VERIFY(road.told());
    QTRY_VERIFY(road.landed());
    QVERIFY(!road.busy());
}

void tst_MovesLeaveTheWindowFree::theOutcomeOutlivesTheScreen_data()
{
    addRoads();
}

// The screen is left while its move waits: the move ends all the same, and what it moved is
// recorded.
void tst_MovesLeaveTheWindowFree::theOutcomeOutlivesTheScreen()
{
    QFETCH(QString, screen);
    std::optional<Road> road = roadOf(screen, m_home, *m_state);
    QTRY_VERIFY(road->ready());
    const std::function<bool()> landed = road->landed;
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    HeldMove held;
    const ScopedFileSystemCalls holding(held.calls());
    const auto letGo = qScopeGuard([&] {
        held.release();
        static_cast<void>(QTest::qWaitFor(landed));
    });

    road->act();
    QTRY_VERIFY(held.holding());
    road.reset();
    held.release();
    QTRY_VERIFY(landed());
}

QTEST_MAIN(tst_MovesLeaveTheWindowFree)
#include "tst_MovesLeaveTheWindowFree.moc"
