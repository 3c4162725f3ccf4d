#include "Clean/JunkFixture.h"
#include "Components/DialogProvider.h"
#include "HeldMove.h"
#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Folders/Trash.h"
#include "Platform/System/ApplicationFolders.h"
#include "ScopedFileSystemCalls.h"
#include "ScreenMoves.h"
#include "Services/ActivityStore.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Clean/JunkCategoryRowDelegate.h"
#include "Views/Clean/JunkItemRowDelegate.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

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
    void theJunkCleanersChoiceStandsWhileItMoves();

private:
    TestHome m_home; // before the first use of the shared stores
    QTemporaryDir m_system;
    std::unique_ptr<AppState> m_state; // the window's, which outlives its screens
};

namespace {

// The user's "yes" to the question, and a drive that holds the move until it is let go: the
// move is let go, and has ended (`ended`), before the drive's own calls come back, whatever
// happened in between.
class HeldAndAnswered
{
public:
    explicit HeldAndAnswered(std::function<bool()> ended) : m_ended(std::move(ended)), m_holding(m_held.calls())
    {
        m_dialogs->confirmationAnswers << 0;
    }
    ~HeldAndAnswered()
    {
        m_held.release();
        static_cast<void>(QTest::qWaitFor(m_ended));
    }
    HeldMove &held() { return m_held; }

private:
    std::function<bool()> m_ended;
    AppPlatform::ScopedScriptedDialogs m_dialogs;
    HeldMove m_held;
    ScopedFileSystemCalls m_holding;
};

void addRoads()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen : {"junk cleaner", "app removal", "storage browser", "smart organizer"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

ScreenMoves::Road roadOf(const QString &screen, const TestHome &home, AppState &state)
{
    return screen == "junk cleaner"      ? ScreenMoves::junkCleaner(home)
           : screen == "app removal"     ? ScreenMoves::appRemoval(home)
           : screen == "storage browser" ? ScreenMoves::storageBrowser(home, state)
                                         : ScreenMoves::organiser(home);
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
    const ScreenMoves::Road road = roadOf(screen, m_home, *m_state);
    QTRY_VERIFY(road.ready());
    HeldAndAnswered yes([&] { return !road.busy() && road.told(); });
    HeldMove &held = yes.held();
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
    std::optional<ScreenMoves::Road> road = roadOf(screen, m_home, *m_state);
    QTRY_VERIFY(road->ready());
    const std::function<bool()> landed = road->landed;
    HeldAndAnswered yes(landed);
    HeldMove &held = yes.held();

    road->act();
    QTRY_VERIFY(held.holding());
    road.reset();
    held.release();
    QTRY_VERIFY(landed());
}

// While the Junk Cleaner's move waits, what it moves stands as chosen, as the Smart Organizer's
// does: "Deselect All" and the category's toggle are greyed, and the ticks of either list drawn
// faded and deaf to a click or Space. Once the move has ended they are live again.
void tst_MovesLeaveTheWindowFree::theJunkCleanersChoiceStandsWhileItMoves()
{
    const QList<JunkCategory> found = JunkFixture::make(m_home, {"userCaches/Held blob:100", "userCaches/other:50"});
    std::unique_ptr<JunkCleanerView> view = JunkFixture::shownView(*m_state, found);
    QVERIFY(view);
    JunkCleanerVM *vm = view->viewModel();
    vm->setSelectedCategoryID(QStringLiteral("userCaches"));
    vm->selectAll();
    auto *items = view->findChild<QAbstractItemView *>("itemList");
    auto *categories = view->findChild<QAbstractItemView *>("categoryList");
    auto *allToggle = view->findChild<QPushButton *>("selectionToggle");
    auto *categoryToggle = view->findChild<QPushButton *>("categoryToggle");
    QVERIFY(items && categories && allToggle && categoryToggle);
    QTRY_COMPARE(items->model()->rowCount(), 2);
    const QModelIndex item = items->model()->index(1, 0);
    const QRect box = JunkItemRowDelegate::checkBoxRect(items->visualRect(item));
    const QPoint indicator =
        JunkCategoryRowDelegate::indicatorRect(categories->visualRect(categories->model()->index(0, 0))).center();
    const QImage liveBox = items->viewport()->grab(box).toImage();

    HeldAndAnswered yes([vm] { return !vm->isMoving(); });
    view->findChild<QPushButton *>("moveToTrash")->click();
    QTRY_VERIFY(yes.held().holding());
    QVERIFY(vm->isMoving());
    QVERIFY(!allToggle->isEnabled());
    QVERIFY(!categoryToggle->isEnabled());
    const QSet<QUuid> chosen = vm->selectedItemIDs();
    QCOMPARE(chosen.size(), 2);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, box.center());
    items->setFocus();
    items->setCurrentIndex(item);
    QTest::keyClick(items, Qt::Key_Space);
    QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, indicator);
    QCOMPARE(vm->selectedItemIDs(), chosen);
    QVERIFY(items->viewport()->grab(box).toImage() != liveBox);

    yes.held().release();
    QTRY_VERIFY(!vm->isMoving());
    QVERIFY(allToggle->isEnabled());
}

QTEST_MAIN(tst_MovesLeaveTheWindowFree)
#include "tst_MovesLeaveTheWindowFree.moc"
