#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>

class QThreadPool;

// The one worker that writes the stores (config.json, the activity log) for the windowed
// application. A write may wait for the other program's lock as long as that program holds it,
// so none is made on the window's thread, which must keep drawing and answering meanwhile.
// Writes run one at a time, in the order they were asked for: a change asked after another
// never lands before it. Results come back through the future (a QFutureWatcher owned by the
// receiver, so that a late one never reaches a receiver that is gone).
class StoreWriter
{
public:
    // The writer of the process, made on first use and never destroyed: a write still waiting
    // for a lock when the program ends must not hold the end up past its bound (the file it was
    // to replace stays whole).
    static StoreWriter &shared();

    StoreWriter(const StoreWriter &) = delete;
    StoreWriter &operator=(const StoreWriter &) = delete;

    // Runs `write` once every write asked for before it has ended.
    template <typename Write>
    auto post(Write write) -> QFuture<std::invoke_result_t<Write>>
    {
        return QtConcurrent::run(pool(), std::move(write));
    }

    // Waits at most `boundMs` for every write asked for so far to end; false when one had not.
    // Blocks the calling thread: for the end of the program, once no window is left to draw.
    bool finish(int boundMs);

private:
    StoreWriter();
    QThreadPool *pool() const { return m_pool; }

    QThreadPool *m_pool;
};
