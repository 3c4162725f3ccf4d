#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform {

// The folders a parallel walk still has to visit, shared by its threads. A thread takes one,
// visits it and adds the subfolders it found; the walk is over once no folder waits and no
// thread is visiting one. Folders are handed out last in, first out, so a walk goes deep before
// wide and keeps few folders open.
//
// Every hook runs with the queue's lock held and is told how many folders wait, so that a walk
// can decide there whether to bring in another thread.
template <typename Task>
class WalkQueue
{
public:
    // Counts the caller as visiting until release(): threads that start before the first
    // folders are added wait for them instead of finding the walk over.
    void holdOpen()
    {
        std::lock_guard lock(m_mutex);
        ++m_active;
    }
    void release()
    {
        finish([](std::size_t) {});
    }

    // The next folder to visit, waiting while other threads may still add some; false once the
    // walk is over.
    bool take(Task &task)
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_pending.empty() || m_active == 0; });
        if (m_pending.empty())
            return false;
        task = std::move(m_pending.back());
        m_pending.pop_back();
        ++m_active;
        return true;
    }

    // Says a folder taken is visited.
    template <typename Hook>
    void finish(Hook &&hook)
    {
        std::lock_guard lock(m_mutex);
        --m_active;
        hook(m_pending.size());
        if (m_active == 0 && m_pending.empty())
            m_wake.notify_all();
    }

    // Adds the folders, the last of them to be taken first.
    template <typename Hook>
    void add(std::vector<Task> &&tasks, Hook &&hook)
    {
        if (tasks.empty())
            return;
        std::lock_guard lock(m_mutex);
        for (Task &task : tasks)
            m_pending.push_back(std::move(task));
        hook(m_pending.size());
        // One new folder needs one idle hand; waking every thread for it would only make them
        // queue on the lock.
        if (tasks.size() == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
    }

    // Lets waiting threads see that the walk is over.
    void wakeAll() { m_wake.notify_all(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Task> m_pending;
    int m_active = 0;
};

} // namespace Platform
