/*
 * Tests that changes to the shared activity log wait without freezing the event loop while a
 * StoppedHolder keeps the log's lock file. Each row removes the log, builds a ScreenMoves::Road
 * for one screen, records the file's bytes, takes the lock, and runs the action with a scripted
 * confirmation. It then checks that the file is unchanged while timers still fire, frees the lock,
 * and waits for the change and its report. The second test lowers the lock wait to 200 ms so the
 * entry is kept by ActivityRecorder and written on a later retry.
 */
#include "../ViewTesting.h"
#include "Components/DialogProvider.h"
#include "Platform/Locks/LockWait.h"
#include "Platform/System/ApplicationFolders.h"
#include "ScreenMoves.h"
#include "Services/ActivityStore.h"
#include "State/ActivityRecorder.h"
#include "State/StoreRetry.h"
#include "StoppedHolder.h"
#include "TestHome.h"
#include "Views/Review/ActivityLogView.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Another program stopped while it holds the activity log's lock: whatever the window adds to
// the log, or the log's clearing, waits off the window's thread. The window goes on answering
// meanwhile, and the change lands, told as written, once the lock is free.
class tst_HeldLogLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theWindowAnswersWhileTheLogWaits_data();
    void theWindowAnswersWhileTheLogWaits();
    void anEntryPastTheBoundIsKeptAndLandsLater_data();
    void anEntryPastTheBoundIsKeptAndLandsLater();
    // Runs after every row, so a 200 ms bound set by the second test does not carry into later
    // rows.
    void cleanup() { Platform::LockWait::setForTesting(0); }

private:
    TestHome m_home; // before the first use of the shared activity store
    // A temporary folder handed to setSystemLibraryFolder in initTestCase; it lives for the whole
    // run.
    QTemporaryDir m_system;
};

namespace {

using ScreenMoves::Road;

// The road for the log's Clear button. ready is true at once, and act clicks the button named
// "clear". landed holds once the stored log loads empty, and told holds once the summary shows the
// empty text and no message box is left. owner keeps the view alive as long as the road.
Road clearing()
{
    // The scan entry gives the log something to clear; it is appended before the holder takes the
    // lock, so it is written at once.
    ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                 ActivityEntry::Kind::scan, "Scan", "", 0, 0));
    auto view = std::make_shared<ActivityLogView>();
    Road road;
    road.ready = [] { return true; };
    road.act = [view] { view->findChild<QPushButton *>("clear")->click(); };
    road.told = [view] {
        return ViewTesting::labelText(view.get(), "summaryLine") == QStringLiteral("No actions recorded")
               && !view->findChild<QMessageBox *>();
    };
    road.landed = [] { return ActivityStore::shared().load().isEmpty(); };
    road.owner = view;
    return road;
}

}

void tst_HeldLogLock::initTestCase()
{
    QVERIFY(m_home.isValid() && m_system.isValid());
    Platform::setSystemLibraryFolder(m_system.path());
}

void tst_HeldLogLock::theWindowAnswersWhileTheLogWaits_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("junk cleaner") << "junk cleaner";
    QTest::newRow("app removal") << "app removal";
    QTest::newRow("smart organizer") << "smart organizer";
    QTest::newRow("clearing the log") << "clearing the log";
}

void tst_HeldLogLock::theWindowAnswersWhileTheLogWaits()
{
    QFETCH(QString, screen);
    // Removing the file first gives each row the same start; before then holds only what the
    // road's own setup wrote.
    QFile::remove(ActivityStore::shared().filePath());
    const Road road = screen == "junk cleaner"      ? ScreenMoves::junkCleaner(m_home)
                      : screen == "app removal"     ? ScreenMoves::appRemoval(m_home)
                      : screen == "smart organizer" ? ScreenMoves::organiser(m_home)
                                                    : clearing();
    QTRY_VERIFY(road.ready());
    // While the lock is held, equal bytes mean nothing has been written yet.
    const QByteArray before = TestFiles::read(ActivityStore::shared().filePath());
    auto holder =
        std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile, ActivityStore::shared().filePath() + ".lock");
    QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));

    AppPlatform::ScopedScriptedDialogs dialogs;
    // Scripts 0 as the answer to the first confirmation the action asks for, so no real dialog
    // blocks the test.
    dialogs->confirmationAnswers << 0;
    road.act();
    // Well within the lock's longest wait, after which the write would give up.
    bool fired = false;
    bool stillWaiting = false;
    // The timer can only fire if the event loop keeps turning during the write, so fired shows the
    // window still answers; stillWaiting shows the file untouched 10 ms in.
    QTimer::singleShot(10, this, [&] {
        fired = true;
        stillWaiting = TestFiles::read(ActivityStore::shared().filePath()) == before;
    });
    QTRY_VERIFY(fired);
    QVERIFY(stillWaiting);

    // Dropping the holder frees the lock, after which the waiting change is expected to land and
    // then be reported.
    holder.reset();
    QTRY_VERIFY(road.landed());
    QTRY_VERIFY(road.told());
}

void tst_HeldLogLock::anEntryPastTheBoundIsKeptAndLandsLater_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("junk cleaner") << "junk cleaner";
    QTest::newRow("app removal") << "app removal";
    QTest::newRow("smart organizer") << "smart organizer";
}

// A holder that keeps the log's lock past the wait's bound: the entry of what moved is kept, the
// Activity Log says so, and the entry lands once the lock goes, without another to carry it.
void tst_HeldLogLock::anEntryPastTheBoundIsKeptAndLandsLater()
{
    QFETCH(QString, screen);
    QFile::remove(ActivityStore::shared().filePath());
    const Road road = screen == "junk cleaner"  ? ScreenMoves::junkCleaner(m_home)
                      : screen == "app removal" ? ScreenMoves::appRemoval(m_home)
                                                : ScreenMoves::organiser(m_home);
    QTRY_VERIFY(road.ready());
    const QByteArray before = TestFiles::read(ActivityStore::shared().filePath());
    auto holder =
        std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile, ActivityStore::shared().filePath() + ".lock");
    QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));
    // With the bound at 200 ms the write gives up while the holder still holds the lock, so the
    // entry is kept rather than written.
    Platform::LockWait::setForTesting(200);

    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    road.act();
    QTRY_COMPARE(ActivityRecorder::keptCount(), 1);
    // The kept entry has not reached the file: its bytes still match those from before the action.
    QCOMPARE(TestFiles::read(ActivityStore::shared().filePath()), before);
    {
        // A fresh log view in its own scope reads the log and reports the one kept entry in
        // extentNote; the scope ends it before the lock is freed.
        ActivityLogView log;
        QTRY_VERIFY(!log.viewModel()->isLoading());
        QCOMPARE(ViewTesting::labelText(&log, "extentNote"),
                 "1 entry is not written yet: Sorvane writes it as soon as the log can be written.");
    }

    holder.reset();
    // The kept entry is written by a retry, so the wait allows twice the longest pause between
    // retries.
    QTRY_VERIFY_WITH_TIMEOUT(road.landed(), 2 * StoreRetry::kLongestPauseMs);
    QTRY_COMPARE(ActivityRecorder::keptCount(), 0);
    ActivityLogView log;
    QTRY_VERIFY(!log.viewModel()->isLoading());
    // Once the entry is written, a new log view shows no extent note.
    QCOMPARE(ViewTesting::labelText(&log, "extentNote"), QString());
}

QTEST_MAIN(tst_HeldLogLock)
#include "tst_HeldLogLock.moc"
