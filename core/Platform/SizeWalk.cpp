/*
 * Holds the shared pieces of a folder-size walk: a cap on extra worker threads with one
 * process-wide counter, the lookup of the device and mount an open item lies on, the rule for
 * which folders a walk keeps out, and the building of start and child paths. keptOut compares what
 * groundOf finds against the parentDevice and parentMount a task carries.
 */
#include "Platform/SizeWalk.h"

#include "Platform/MountTable.h"

#include <QFile>
#include <QThread>

namespace Platform {

namespace SizeWalkHelpers {

int limit()
{
    // Ideal thread count clamped to 2..8, minus one, so 1..7: twelve cores give 8 - 1 = 7, one
    // core gives 2 - 1 = 1.
    static const int n = std::clamp(QThread::idealThreadCount(), 2, 8) - 1;
    return n;
}

std::atomic<int> &running()
{
    // Function-local static, so every caller in the process shares the one counter, starting at
    // zero.
    static std::atomic<int> count{0};
    return count;
}

}

bool groundOf(int fd, dev_t *device, std::optional<quint64> *mount)
{
    const std::optional<MountTable::Ground> ground = MountTable::groundOf(fd);
    // Nothing is written to `device` or `mount` when the item cannot be looked at.
    if (!ground)
        return false;
    *device = dev_t(ground->device);
    *mount = ground->mountId;
    return true;
}

bool keptOut(const SizeWalkTask &task, int fd, dev_t device, const std::optional<quint64> &mount)
{
    // The start folder has no parent to compare with, so only a virtual file system keeps it out.
    if (task.isStart)
        return isVirtualFileSystem(fd, device);
    const bool anotherDevice = device != task.parentDevice;
    // Mount ids are compared only when both are known; otherwise the device alone decides.
    const bool anotherMount = anotherDevice || (mount && task.parentMount && *mount != *task.parentMount);
    if (task.isEntry)
        return anotherDevice ? isVirtualFileSystem(fd, device) : anotherMount;
    return anotherMount;
}

std::optional<SizeWalkTask> SizeWalkTask::startAt(const QString &folder, quint32 root)
{
    std::string start = QFile::encodeName(folder).toStdString();
    // A trailing slash would make the kernel follow a final symbolic link.
    while (start.size() > 1 && start.back() == '/')
        start.pop_back();
    if (start.empty())
        return std::nullopt;
    SizeWalkTask task;
    task.path = std::move(start);
    task.isStart = true;
    task.root = root;
    return task;
}

std::string SizeWalkTask::childPath(const std::string &folder, const char *name)
{
    std::string p = folder;
    // Adds a slash only when none ends the folder: "/" and "usr" give "/usr", "/home" and "a" give
    // "/home/a".
    if (p.empty() || p.back() != '/')
        p.push_back('/');
    p.append(name);
    return p;
}

}
