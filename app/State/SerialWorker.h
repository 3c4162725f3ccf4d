#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>

class QThreadPool;

// One thread that runs what it is given one at a time, in the order it was asked for: work
// asked for after other work never ends before it begins. Results come back through the future
// (a QFutureWatcher owned by the receiver, so that a late one never reaches a receiver that is
// gone). The workers of the process (StoreWriter, WindowMoves) are made on first use and never
// destroyed: work still waiting when the program ends must not hold the end up past its bound.
class SerialWorker
{
public:
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    // Runs `work` once everything asked for before it has ended.
    template <typename Work>
    auto post(Work work) -> QFuture<std::invoke_result_t<Work>>
    {
        return QtConcurrent::run(m_pool, std::move(work));
    }

    // Waits at most `boundMs` for everything asked for so far to end; false when something had
    // not. Blocks the calling thread: for the end of the program, once no window is left to draw.
    bool finish(int boundMs);

protected:
    enum class Thread {
        kept,       // kept a while once idle, for the next work
        startedEach // started by the thread that asks, each time work comes to an idle worker
    };
    explicit SerialWorker(Thread thread = Thread::kept);
    ~SerialWorker() = default;

private:
    QThreadPool *m_pool;
};
