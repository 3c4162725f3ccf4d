/*
 * Syncs landed files on worker threads and names each once its sync has returned, while the caller
 * hears of every outcome in handing order on its own thread. hand puts one shared entry on two
 * queues: m_toSync, from which a worker takes it, and m_order, which only tellFront pops, and only
 * while its front is done. then queues a step entry that is born done, so it runs in its place in
 * that order. m_synced wakes the caller's waits in hand and finish, m_work wakes workers, and
 * m_ending, set by the destructor, lets them return.
 */
#include "Platform/Files/FileSyncPipeline.h"

#include "Platform/Files/DescriptorShare.h"
#include "Platform/Files/FileSystemCalls.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>

namespace Platform {

int FileSyncPipeline::filesInFlightAllowed()
{
    // Two descriptors per file: the share is asked for in descriptors and halved back into files,
    // and max keeps at least one file even when the share is under two.
    return std::max(descriptorShare(2 * kFilesInFlight, 2) / 2, 1);
}

FileSyncPipeline::FileSyncPipeline() : m_inFlight(filesInFlightAllowed()) { }

FileSyncPipeline::~FileSyncPipeline()
{
    // After finish every entry has been told of, so m_toSync is empty and each woken worker
    // returns.
    finish();
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_work.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

Result<> FileSyncPipeline::hand(std::unique_ptr<FileLanding> landing, int dirFd, const QByteArray &name, Naming naming,
                                Named named)
{
    // A close-on-exec duplicate the entry owns; on failure the landing is dropped with this
    // argument, unnamed.
    FileDescriptor dir(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!dir)
        return Result<>::failed(errno);
    landing->rehome(dir.get());
    auto entry = std::make_shared<Entry>();
    entry->dir = std::move(dir);
    entry->landing = std::move(landing);
    entry->name = name;
    entry->naming = naming;
    entry->named = std::move(named);

    std::unique_lock lock(m_mutex);
    // A step at the front is told of without freeing a file slot, so the loop checks again after
    // each one.
    while (m_files >= m_inFlight) {
        if (!tellFront(lock))
            m_synced.wait(lock);
    }
    // A thread starts only when idle ones cannot cover the queue: with 1 idle and 1 queued, this
    // file would find none. More threads than files in flight could never all be busy.
    if (m_idle <= int(m_toSync.size()) && int(m_threads.size()) < std::min(kThreads, m_inFlight))
        m_threads.emplace_back([this] { work(); });
    m_order.push_back(entry);
    m_toSync.push_back(entry);
    ++m_files;
    lock.unlock();
    m_work.notify_one();
    return {};
}

void FileSyncPipeline::then(std::function<void()> step)
{
    std::unique_lock lock(m_mutex);
    // A step queued while an earlier one is being told of takes that one's place in the order.
    if (m_order.empty() || m_telling) {
        lock.unlock();
        step();
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->step = std::move(step);
    // No named callback, so tellFront leaves m_files alone.
    entry->done = true;
    m_order.push_back(std::move(entry));
}

void FileSyncPipeline::tell()
{
    std::unique_lock lock(m_mutex);
    // Never blocks: stops at the first entry not yet done.
    while (!m_order.empty() && tellFront(lock)) {
    }
}

void FileSyncPipeline::finish()
{
    std::unique_lock lock(m_mutex);
    while (!m_order.empty()) {
        if (!tellFront(lock))
            m_synced.wait(lock);
    }
}

int FileSyncPipeline::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

bool FileSyncPipeline::tellFront(std::unique_lock<std::mutex> &lock)
{
    // A done entry behind one still syncing waits for it, which keeps handing order.
    if (m_order.empty() || !m_order.front()->done)
        return false;
    const std::shared_ptr<Entry> entry = std::move(m_order.front());
    m_order.pop_front();
    if (entry->named)
        --m_files;
    // The lock is released while the callback runs, so workers go on and a callback may call then.
    m_telling = true;
    lock.unlock();
    if (entry->named)
        entry->named(entry->outcome);
    else if (entry->step)
        entry->step();
    lock.lock();
    m_telling = false;
    return true;
}

void FileSyncPipeline::work()
{
    for (;;) {
        std::unique_lock lock(m_mutex);
        ++m_idle;
        // m_idle counts waiting threads, so hand can tell whether one will take a new file.
        m_work.wait(lock, [this] { return !m_toSync.empty() || m_ending; });
        --m_idle;
        // Empty only when m_ending woke it.
        if (m_toSync.empty())
            return;
        const std::shared_ptr<Entry> entry = std::move(m_toSync.front());
        m_toSync.pop_front();
        lock.unlock();

        // The name only once the sync has returned: until then the file is not known to be on
        // the drive, and a power cut would leave a torn file under it.
        Result<> landed = SystemCall::syncCopy(entry->landing->fd()) == 0 ? Result<>() : Result<>::failed(errno);
        std::optional<QByteArray> replacedLink;
        if (landed)
            landed = entry->landing->place(entry->name.constData(), entry->naming, &replacedLink);
        // A landing not named is removed here, and the descriptors go before the next file comes.
        entry->landing.reset();
        entry->dir.reset();

        lock.lock();
        // Written under the lock before done, so tellFront never reads a half-set outcome.
        entry->outcome = landed ? Result<std::optional<QByteArray>>(std::move(replacedLink))
                                : Result<std::optional<QByteArray>>::failedAs(landed);
        entry->done = true;
        lock.unlock();
        m_synced.notify_all();
    }
}

}
