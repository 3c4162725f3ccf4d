/*
 * Holds the helper-thread budget that every SizeWalk in the process shares. It also holds the rule
 * that keeps a walk out of a folder by comparing the folder's mount ground with its parent's, and
 * builds start tasks and child paths.
 */
#include "Platform/Walks/SizeWalk.h"

#include <QFile>
#include <QThread>

namespace Platform {

namespace SizeWalkHelpers {

int limit()
{
    // Computed once: the ideal thread count clamped to 2..8, less one for the calling thread, so 1
    // core gives 1 helper, 4 give 3 and 16 give 7.
    static const int n = std::clamp(QThread::idealThreadCount(), 2, 8) - 1;
    return n;
}

std::atomic<int> &running()
{
    static std::atomic<int> count{0};
    return count;
}

}

bool keptOut(const SizeWalkTask &task, int fd, const MountTable::Ground &ground)
{
    const dev_t device = dev_t(ground.device);
    if (task.isStart)
        return isVirtualFileSystem(fd, device);
    const MountTable::Ground &parent = task.parentGround;
    const bool anotherDevice = ground.device != parent.device;
    // Mount ids are compared only when both grounds carry one; otherwise the device alone decides.
    const bool anotherMount = anotherDevice || (ground.mountId && parent.mountId && *ground.mountId != *parent.mountId);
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
    if (p.empty() || p.back() != '/')
        p.push_back('/');
    p.append(name);
    return p;
}

}
