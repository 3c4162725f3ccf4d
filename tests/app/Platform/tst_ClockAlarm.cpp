#include "Platform/ClockAlarm.h"
#include "Platform/System/Clock.h"

#include "../MovingClock.h"
#include "../ViewTesting.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using AppPlatform::ClockAlarm;

namespace {
const QDateTime kStart(QDate(2026, 12, 14), QTime(22, 0), Qt::UTC);
}

class tst_ClockAlarm : public QObject
{
    Q_OBJECT

private slots:
    // On the real clock it rings once its time has come, not before, and then it is off.
    void ringsWhenItsTimeComes()
    {
        ClockAlarm alarm;
        const QDateTime when = Platform::Clock::now().addMSecs(40);
        QDateTime rangAt;
        connect(&alarm, &ClockAlarm::rang, this, [&] { rangAt = Platform::Clock::now(); });
        QSignalSpy rang(&alarm, &ClockAlarm::rang);
        alarm.setTime(when);
        QVERIFY(rang.wait(10000));
        QVERIFY(rangAt >= when);
        QVERIFY(!alarm.time().isValid());
        QVERIFY(ViewTesting::postedEventsDelivered());
        QCOMPARE(rang.size(), 1);
    }

    // A clock that was moved (set by hand, or a machine that slept) is looked at again: the
    // alarm rings when the clock now reads its time or later, and only then.
    void clockMoved_data()
    {
        QTest::addColumn<qint64>("setAfter"); // msecs after the start; -1: the alarm is off
        QTest::addColumn<qint64>("movedBy");  // msecs
        QTest::addColumn<bool>("rings");
        QTest::newRow("to its time") << qint64(3600'000) << qint64(3600'000) << true;
        QTest::newRow("a night past it") << qint64(3600'000) << qint64(10 * 3600'000) << true;
        QTest::newRow("a moment before it") << qint64(3600'000) << qint64(3600'000 - 1) << false;
        QTest::newRow("back in time") << qint64(3600'000) << qint64(-5 * 3600'000) << false;
        QTest::newRow("set for a time past") << qint64(-1000) << qint64(0) << true;
        QTest::newRow("off") << qint64(-1) << qint64(10 * 3600'000) << false;
    }
    void clockMoved()
    {
        QFETCH(qint64, setAfter);
        QFETCH(qint64, movedBy);
        QFETCH(bool, rings);
        MovingClock clock(kStart);
        ClockAlarm alarm;
        QSignalSpy rang(&alarm, &ClockAlarm::rang);
        alarm.setTime(setAfter == -1 ? QDateTime() : kStart.addMSecs(setAfter));
        QVERIFY(ViewTesting::postedEventsDelivered());
        if (movedBy != 0) {
            QCOMPARE(rang.size(), 0);
            clock.moveTo(kStart.addMSecs(movedBy));
            QVERIFY(ViewTesting::postedEventsDelivered());
        }
        QCOMPARE(rang.size(), rings ? 1 : 0);
    }

    // The timers stand still while the machine sleeps, and nothing says the clock or its time
    // zone was set: a far alarm still looks at the clock once in a while, so the time that
    // passed unseen is noticed.
    void looksAgainAfterItsLongestSleep()
    {
        MovingClock clock(kStart);
        ClockAlarm::setLongestSleep(20);
        const auto hourAgain = qScopeGuard([] { ClockAlarm::setLongestSleep(0); });
        ClockAlarm alarm;
        QSignalSpy rang(&alarm, &ClockAlarm::rang);
        alarm.setTime(kStart.addSecs(5 * 3600));
        QVERIFY(ViewTesting::postedEventsDelivered());
        Platform::Clock::setNow([] { return kStart.addSecs(8 * 3600); }); // unannounced
        QVERIFY(rang.wait(10000));
        QCOMPARE(rang.size(), 1);
    }
};

QTEST_MAIN(tst_ClockAlarm)
#include "tst_ClockAlarm.moc"
