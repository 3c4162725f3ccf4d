#pragma once

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileIdentity.h"
#include "Platform/Mounts/MountTable.h"
#include "Platform/Mounts/VirtualFileSystem.h"
#include "Platform/Walks/DeepSizeWalk.h"
#include "Platform/Walks/FolderStream.h"
#include "Platform/Walks/WalkQueue.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

// Helper threads that all size walks of the process may run at once, and how many run now;
// every walk's own calling thread walks too, so a walk never waits for a helper to become free.
namespace SizeWalkHelpers {
int limit();
std::atomic<int> &running();
}

// A folder held open so that its subfolders can be opened relative to it; counted while open.
struct SizeWalkFolder
{
    FolderStream folder;
    std::atomic<int> *held;
    SizeWalkFolder(FolderStream &&f, std::atomic<int> *counter) : folder(std::move(f)), held(counter)
    {
        held->fetch_add(1);
    }
    ~SizeWalkFolder() { held->fetch_sub(1); }
    SizeWalkFolder(const SizeWalkFolder &) = delete;
    SizeWalkFolder &operator=(const SizeWalkFolder &) = delete;
};

// A folder's place in the walk order: its listing index under each ancestor. Shared between
// siblings, so a deep tree costs one node per pending folder.
struct SizeWalkOrder
{
    std::shared_ptr<const SizeWalkOrder> parent;
    quint32 index;
};

// A folder waiting to be visited.
struct SizeWalkTask
{
    std::string path;
    size_t nameOffset = 0; // where the last component starts in `path`
    std::shared_ptr<SizeWalkFolder> parent;
    // The parent's device, and the mount it lies on where the system tells it: a bind mount
    // keeps the device.
    MountTable::Ground parentGround;
    bool isStart = false;
    // One of several entries of a folder measured together: each is a start of its own total,
    // entered when another disk is mounted there, not when a bind mount shows there again a
    // folder of the disk the entries lie on.
    bool isEntry = false;
    quint32 root = 0; // which of the walk's starting folders this one lies in
    std::shared_ptr<const SizeWalkOrder> order;

    // A starting folder given by its path; nothing when the path is empty.
    static std::optional<SizeWalkTask> startAt(const QString &folder, quint32 root);
    // `name` in `folder`, as a path.
    static std::string childPath(const std::string &folder, const char *name);
};

// Whether the walk stays out of the folder of `task`, open at `fd` and found on `ground`: a
// kernel virtual file system, and below a start any folder on another mount than the folder it
// was reached from — what is mounted there is not part of the folder (moving the folder to the
// Trash is refused for it), and a folder shown again by a bind mount is counted where it lies, so
// no file is counted twice through two mounts.
bool keptOut(const SizeWalkTask &task, int fd, const MountTable::Ground &ground);

// A regular file met under one of its several names (hard links), and which starting folder of
// the measurement it was met in.
struct LinkedFile
{
    FileIdentity id;
    quint32 root;
    qint64 size;
};

// The engine under the deep-size walk (DeepSizeWalk.h tells what every walk counts and leaves
// out): walks one tree, or several, with the calling thread plus helpers from the walk pool.
// `Tally` gathers what one thread finds: `file(task, name, index, size)` for every counted
// regular file with one name, `linked(task, name, index, LinkedFile)` for one with several, and
// `merge(Tally &&)` to fold a helper's tally into the caller's.
template <class Tally>
class SizeWalk
{
public:
    SizeWalk(bool needsOrder, Tally prototype) : m_needsOrder(needsOrder), m_prototype(std::move(prototype)) { }

    Tally run(const QString &folder)
    {
        std::vector<SizeWalkTask> roots;
        if (std::optional<SizeWalkTask> root = SizeWalkTask::startAt(folder, 0))
            roots.push_back(std::move(*root));
        return run(std::move(roots));
    }

    // Walks every starting folder with one pool: a tally's file() tells them apart by the
    // task's `root`.
    Tally run(std::vector<SizeWalkTask> roots)
    {
        if (roots.empty())
            return m_prototype;
        // Added in reverse so that they are handed out in their order.
        std::reverse(roots.begin(), roots.end());
        m_queue.add(std::move(roots), [](size_t) {});
        Tally mine = m_prototype;
        work(mine);
        // No more helpers can start once the work has run out; the list is stable now.
        for (std::thread &helper : m_helperThreads)
            helper.join();
        SizeWalkHelpers::running().fetch_sub(int(m_helperThreads.size()));
        for (Tally &t : m_helperTallies)
            mine.merge(std::move(t));
        return mine;
    }

    std::atomic<int> *heldCounter() { return &m_held; }

private:
    // Folders kept open so that their subfolders can be opened relative to them; beyond this a
    // subfolder is opened by its full path instead, which keeps the descriptor count bounded.
    static constexpr int kMaxHeldFolders = 64;
    // Folders a walk visits on its calling thread alone before it brings helpers in: starting and
    // joining threads costs more than a small tree takes to walk, and the tools size many small
    // folders one after another.
    static constexpr size_t kSoloVisits = 32;

    void work(Tally &tally)
    {
        SizeWalkTask task;
        while (m_queue.take(task)) {
            visit(task, tally);
            m_queue.finish([this](size_t waiting) {
                if (++m_visited == kSoloVisits)
                    startHelpersFor(waiting, waiting);
            });
        }
        m_queue.wakeAll();
    }

    // Brings in helpers for `waiting` new folders, as many as can be busy at once, once the walk
    // has shown itself big enough to be worth them: a wide folder is shared out at once rather
    // than one more helper per folder visited. `pending` is every folder waiting. Called with the
    // queue's lock held.
    void startHelpersFor(size_t waiting, size_t pending)
    {
        if (m_visited < kSoloVisits)
            return;
        for (size_t i = 1; i < waiting && startHelperIfUseful(pending); ++i) {
        }
    }

    // Whether a helper was started. Called with the queue's lock held.
    bool startHelperIfUseful(size_t pending)
    {
        if (pending < 2 || int(m_helperThreads.size()) >= SizeWalkHelpers::limit())
            return false;
        if (SizeWalkHelpers::running().fetch_add(1) >= SizeWalkHelpers::limit()) {
            SizeWalkHelpers::running().fetch_sub(1);
            return false;
        }
        m_helperTallies.push_back(m_prototype);
        Tally *tally = &m_helperTallies.back();
        try {
            m_helperThreads.emplace_back([this, tally] { work(*tally); });
        } catch (const std::system_error &) {
            // No thread to be had: the walk simply goes on with fewer hands.
            m_helperTallies.pop_back();
            SizeWalkHelpers::running().fetch_sub(1);
            return false;
        }
        return true;
    }

    void visit(SizeWalkTask &task, Tally &tally)
    {
        FileDescriptor opened = task.parent ? FolderStream::openFolder(task.parent->folder.descriptor(),
                                                                       task.path.c_str() + task.nameOffset)
                                            : FolderStream::openFolder(AT_FDCWD, task.path.c_str());
        task.parent.reset();
        if (!opened.isOpen())
            return;
        const std::optional<MountTable::Ground> ground = MountTable::groundOf(opened.get());
        if (!ground || keptOut(task, opened.get(), *ground))
            return;
        FolderStream folder(std::move(opened));
        const int fd = folder.descriptor();

        struct Child
        {
            std::string name;
            quint32 index;
        };
        std::vector<Child> children;
        quint32 index = 0;
        FolderStream::Entry entry;
        while (folder.next(entry)) {
            const char *name = entry.name;
            if (name[0] == '.') // hidden
                continue;
            const quint32 at = index++;
            EntryType type = entry.type;
            struct stat est;
            bool haveStat = false;
            if (type == EntryType::unknown) {
                if (fstatat(fd, name, &est, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                haveStat = true;
                type = FolderStream::typeOf(est.st_mode);
            }
            if (type == EntryType::file) {
                if (!haveStat && fstatat(fd, name, &est, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                if (S_ISREG(est.st_mode)) {
                    // A file with several names is one file: the measurement counts it once.
                    if (est.st_nlink > 1)
                        tally.linked(task, name, at, LinkedFile{FileIdentity::of(est), task.root, qint64(est.st_size)});
                    else
                        tally.file(task, name, at, qint64(est.st_size));
                }
            } else if (type == EntryType::folder) {
                if (!isPackageBytes(name, strlen(name)))
                    children.push_back({name, at});
            }
            // Symbolic links, devices, sockets and pipes add nothing.
        }

        if (children.empty())
            return;
        std::shared_ptr<SizeWalkFolder> held;
        if (m_held.load() < kMaxHeldFolders)
            held = std::make_shared<SizeWalkFolder>(std::move(folder), &m_held);
        std::vector<SizeWalkTask> tasks;
        tasks.reserve(children.size());
        // Added in reverse so that they are handed out in listing order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            SizeWalkTask child;
            child.path = SizeWalkTask::childPath(task.path, it->name.c_str());
            child.nameOffset = child.path.size() - it->name.size();
            child.parent = held;
            child.parentGround = *ground;
            child.root = task.root;
            if (m_needsOrder)
                child.order = std::make_shared<const SizeWalkOrder>(SizeWalkOrder{task.order, it->index});
            tasks.push_back(std::move(child));
        }
        const size_t found = tasks.size();
        m_queue.add(std::move(tasks), [this, found](size_t pending) { startHelpersFor(found, pending); });
    }

    const bool m_needsOrder;
    const Tally m_prototype;
    WalkQueue<SizeWalkTask> m_queue;
    size_t m_visited = 0;
    std::deque<Tally> m_helperTallies; // stable addresses: each helper fills its own
    std::vector<std::thread> m_helperThreads;
    std::atomic<int> m_held{0};
};

}
