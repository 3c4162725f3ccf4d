#pragma once

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileLanding.h"
#include "Platform/Text/Result.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Platform {

// Where no flush of the whole file system tells what it failed to store (see syncFileSystem),
// every copied file must be on the drive before it takes its name. Synced one after another in
// the copy's path, those waits are most of a backup's time; here a few threads sync the landed
// files beside the copy and name each once its sync has returned, while the copy goes on. The
// caller hears of each file, and of every step it queued between them, in the order it handed
// them over, on its own thread; a bounded number of files is on its way at any time, so neither
// memory nor open descriptors grow with the tree.
class FileSyncPipeline
{
public:
    // What became of a file: once it has its name, the link it replaced, if any; else the failure
    // of its sync or its naming (the name then untouched and the landing removed).
    using Named = std::function<void(const Result<std::optional<QByteArray>> &named)>;

    // The most threads and files on their way. Where each sync costs a commit of the file
    // system's journal, syncs that wait together share one commit: the more wait at once, the
    // fewer commits (measured in bench/copy-floor on a journaled drive: 4 threads took 4.7
    // times as long as the flush of the whole file system, 64 threads 1.1 times).
    static constexpr int kThreads = 64;
    static constexpr int kFilesInFlight = 256;
    // Each file on its way holds two descriptors (the file and its folder): the files on their
    // way hold at most half the descriptors the process may still open when the pipeline starts
    // (a Mac gives a program 256 by default), so that the walk, the copy's folders and the rest
    // of the program keep theirs (see descriptorShare); one file at the least.
    static int filesInFlightAllowed();

    FileSyncPipeline();
    // Finishes every file handed over, telling of them.
    ~FileSyncPipeline();
    FileSyncPipeline(const FileSyncPipeline &) = delete;
    FileSyncPipeline &operator=(const FileSyncPipeline &) = delete;

    // Hands over a landed file that is to take `name` in the folder open as `dirFd` (the
    // descriptor is duplicated: the caller's may close before the file is named). Waits first,
    // telling of the files done meanwhile, while kFilesInFlight are on their way. A failure to
    // keep the folder open removes the landing, and `named` is not heard.
    Result<> hand(std::unique_ptr<FileLanding> landing, int dirFd, const QByteArray &name, Naming naming, Named named);
    // Runs `step` once every file handed over before has been told of: at once when none waits.
    void then(std::function<void()> step);
    // Tells of the files done, and the steps between them, up to the first still on its way.
    void tell();
    // Waits for every file handed over and tells of them all.
    void finish();
    // How many files handed over have not been told of yet.
    int waiting() const;

private:
    struct Entry
    {
        FileDescriptor dir;                   // before the landing, which it must outlive
        std::unique_ptr<FileLanding> landing; // none for a step
        QByteArray name;
        Naming naming = Naming::replacing;
        Named named;
        std::function<void()> step;
        bool done = false;
        Result<std::optional<QByteArray>> outcome{std::nullopt}; // once done
    };

    void work();
    // Runs what the front entry says, once it is done; false when it is not.
    bool tellFront(std::unique_lock<std::mutex> &lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_work;             // a file to sync, or the end
    std::condition_variable m_synced;           // a file done
    std::deque<std::shared_ptr<Entry>> m_order; // as handed over; the caller's thread alone pops
    std::deque<std::shared_ptr<Entry>> m_toSync;
    const int m_inFlight;
    int m_files = 0; // files in m_order
    int m_idle = 0;  // threads waiting for a file
    bool m_telling = false;
    bool m_ending = false;
    std::vector<std::thread> m_threads; // started as files wait for one, up to kThreads
};

}
