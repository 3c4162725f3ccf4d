#include "InterruptWatch.h"

#include <QTest>

#include <atomic>
#include <barrier>
#include <csignal>
#include <thread>
#include <vector>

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
    constexpr int kRounds = 12000;
    constexpr int kSenders = 4;
    // Threads kept for every round, gathered, then let go by one flag they watch, so that those
    // running raise their signals at the same moment; each signal is dealt with on the thread
    // that raised it before raise() returns.
    std::barrier started(kSenders + 1);
    std::barrier ended(kSenders + 1);
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    const auto sender = [&](int signalNumber) {
        for (int round = 0; round < kRounds; ++round) {
            started.arrive_and_wait();
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            ::raise(signalNumber);
            ended.arrive_and_wait();
        }
    };
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i)
        senders.emplace_back(sender, i % 2 == 0 ? first : second);
    int caughtWrong = 0;
    for (int round = 0; round < kRounds; ++round) {
        InterruptWatch watch(InterruptWatch::SecondSignal::waits);
        started.arrive_and_wait();
        while (ready.load() < kSenders)
            std::this_thread::yield();
        go = true;
        ended.arrive_and_wait();
        ready = 0;
        go = false;
        if (watch.signalNumber() != first && watch.signalNumber() != second)
            caughtWrong = watch.signalNumber();
    }
    for (std::thread &thread : senders)
        thread.join();
    QCOMPARE(caughtWrong, 0);
}

QTEST_GUILESS_MAIN(tst_InterruptWatch)
#include "tst_InterruptWatch.moc"
