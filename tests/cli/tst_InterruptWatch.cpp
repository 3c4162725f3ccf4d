#include "InterruptWatch.h"

#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

class tst_InterruptWatch : public QObject
{
    Q_OBJECT

private slots:
    void twoSignalsOnTwoThreadsAtOnce_data();
    void twoSignalsOnTwoThreadsAtOnce();
};

void tst_InterruptWatch::twoSignalsOnTwoThreadsAtOnce_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("Ctrl-C and kill") << SIGINT << SIGTERM;
    QTest::newRow("terminal closed and Ctrl-C") << SIGHUP << SIGINT;
}

// The tool has threads besides the one that runs it, and the system hands each signal to any of
// them: two signals sent together (Ctrl-C and a kill) are then dealt with at the same moment on
// two threads. When a run lets a second signal wait, neither ends the tool there: it stops the
// orderly way, by one of them, and still records what it did. A test that fails here ends by
// the second signal.
void tst_InterruptWatch::twoSignalsOnTwoThreadsAtOnce()
{
    QFETCH(int, first);
    QFETCH(int, second);
    constexpr int kRounds = 40000;
    // Two threads kept for every round: each raises its signal as soon as the round starts, and
    // the signal is dealt with on the thread that raised it before raise() returns.
    std::atomic<int> round = 0;
    std::atomic<int> sent = 0;
    const auto sender = [&](int signalNumber) {
        for (int done = 0; done < kRounds;) {
            if (round.load() == done) {
                std::this_thread::yield();
                continue;
            }
            ++done;
            ::raise(signalNumber);
            ++sent;
        }
    };
    std::thread one(sender, first);
    std::thread other(sender, second);
    const auto joined = qScopeGuard([&] {
        round = kRounds;
        one.join();
        other.join();
    });
    for (int i = 1; i <= kRounds; ++i) {
        InterruptWatch watch(InterruptWatch::SecondSignal::waits);
        round = i;
        while (sent.load() < 2 * i)
            std::this_thread::yield();
        QVERIFY2(watch.signalNumber() == first || watch.signalNumber() == second,
                 qPrintable(QString::number(watch.signalNumber())));
    }
}

QTEST_GUILESS_MAIN(tst_InterruptWatch)
#include "tst_InterruptWatch.moc"
