/*
 * Runs a thread that flushes the file system under a folder every interval until stop() or the
 * destructor. stored() reports what the `written` counter showed before the last successful flush,
 * and stops growing after the first failure.
 */
#include "Platform/Files/BackgroundFlush.h"

#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Files/LinuxCalls.h"

#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

BackgroundFlush::BackgroundFlush(int folderFd, std::chrono::milliseconds interval, std::function<qint64()> written)
    : m_written(std::move(written))
{
#if SORVANE_LINUX_CALLS
    // "." opens the folder anew: a description of its own, unlike a duplicated descriptor.
    m_folder.reset(folderFd < 0 ? -1 : ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Without an open folder no thread starts, so the destructor has nothing to join.
    if (m_folder)
        m_thread = std::thread([this, interval] { work(interval); });
#else
    Q_UNUSED(folderFd);
    Q_UNUSED(interval);
#endif
}

BackgroundFlush::~BackgroundFlush()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundFlush::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
}

void BackgroundFlush::work(std::chrono::milliseconds interval)
{
#if SORVANE_LINUX_CALLS
    std::unique_lock lock(m_mutex);
    // wait_for gives true only once m_stop is set, which ends the loop; each timeout runs one
    // flush. The flush runs unlocked so that stop() is not held up behind it.
    while (!m_stopped.wait_for(lock, interval, [this] { return m_stop; })) {
        lock.unlock();
        // Interrupted or failed alike: the next one, or the run's own, goes on from here.
        const qint64 before = m_written ? m_written() : 0;
        if (SystemCall::flushBeside(m_folder.get()) != 0)
            m_failed = true;
        else if (!m_failed)
            m_stored.store(before, std::memory_order_release);
        lock.lock();
    }
#else
    Q_UNUSED(interval);
#endif
}

}
