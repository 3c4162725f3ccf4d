#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

// Waits for a future while the main thread's event loop keeps turning, so that whatever the
// work hands back to the main thread meanwhile is delivered.
template <typename T>
T awaitFuture(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    return future.result();
}

// Runs `work` on a worker thread and waits for its result as above.
template <typename Work>
auto runOnWorker(Work work) -> decltype(work())
{
    return awaitFuture(QtConcurrent::run(std::move(work)));
}
