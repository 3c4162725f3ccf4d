#pragma once

#include "Platform/Files/FileDescriptor.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Platform {

// Has the drive store a run's writes while the run goes on. The system keeps what is written in
// memory, up to a share of it that holds a whole backup of many hundred megabytes, and stores it
// when asked: a copy that ends with one flush leaves the drive idle while it copies and then waits
// for all of it. Here the file system under a folder is flushed every `interval` on a thread of
// its own, so that the last flush finds little left (measured in bench/copy-floor: a third less
// time in all on a journaled drive).
// The flushes go through a description of the folder of their own: the system tells a failure to
// store once to each open description, so they never take one away from the run's own flush at
// the end, through the folder opened before the first write, which tells it (syncFileSystem).
// Their own outcome is never told as the run's for the same reason: it only says what is on the
// drive for sure (stored()). Where the build has no flush of a
// whole file system that tells such failures (the portable build, which syncs every file beside
// the copy), nothing is done.
// `written`, when given, counts what the owner wrote so far (called on the flush's thread): a
// flush that succeeds stores at least what it counted as it began, which stored() then tells.
class BackgroundFlush
{
public:
    BackgroundFlush(int folderFd, std::chrono::milliseconds interval, std::function<qint64()> written = {});
    // Stops, and waits for a flush under way: whatever the owner does next (a test's seams put
    // back) meets none of them.
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush &) = delete;
    BackgroundFlush &operator=(const BackgroundFlush &) = delete;

    // No flush begins after this; one under way goes on (the owner's own flush, which tells
    // the user what is left to write, waits as long).
    void stop();

    // What `written` had counted as the last flush that succeeded began: on the drive for sure.
    // 0 before any; after a flush failed, no later one adds to it, since a failure is told only
    // once to each description and a later success may follow data that was lost.
    qint64 stored() const { return m_stored.load(std::memory_order_acquire); }

private:
    void work(std::chrono::milliseconds interval);

    FileDescriptor m_folder;
    std::function<qint64()> m_written;
    std::atomic<qint64> m_stored{0};
    bool m_failed = false; // on the flush's thread only
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_thread;
};

}
