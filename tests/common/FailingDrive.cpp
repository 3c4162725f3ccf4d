#include "FailingDrive.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the folder open at dirFd is the folder (device, inode) or lies below it: climbed
// through "..", as far as the root.
bool isBelow(int dirFd, quint64 device, quint64 inode)
{
    int fd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    bool below = false;
    for (int depth = 0; fd >= 0 && depth < 256; ++depth) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            break;
        if (quint64(st.st_dev) == device && quint64(st.st_ino) == inode) {
            below = true;
            break;
        }
        const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat parent;
        const bool atRoot = up < 0
                            || (::fstat(up, &parent) == 0 && parent.st_dev == st.st_dev && parent.st_ino == st.st_ino);
        ::close(fd);
        fd = atRoot ? -1 : up;
        if (atRoot && up >= 0)
            ::close(up);
    }
    if (fd >= 0)
        ::close(fd);
    return below;
}

}

FailingDrive::FailingDrive(const QString &folder, int allowed, int errorNumber) : m_state(std::make_shared<State>())
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
        m_state->device = quint64(st.st_dev);
        m_state->inode = quint64(st.st_ino);
    }
    m_state->allowed = allowed;
    m_state->errorNumber = errorNumber;
    const std::shared_ptr<State> state = m_state;
    // True when a naming into the folder open at toFd is to fail.
    const auto refuses = [state](int toFd) {
        if (!isBelow(toFd, state->device, state->inode))
            return false;
        // Files may take their names on several threads at once: one claim per name.
        for (int named = state->named.load(); named < state->allowed;) {
            if (state->named.compare_exchange_weak(named, named + 1))
                return false;
        }
        ++state->refused;
        errno = state->errorNumber;
        return true;
    };
    m_calls.link = [refuses](int fromFd, const char *from, int toFd, const char *to, int flags) {
        return refuses(toFd) ? -1 : ::linkat(fromFd, from, toFd, to, flags);
    };
    m_calls.rename = [refuses](int fromFd, const char *from, int toFd, const char *to) {
        return refuses(toFd) ? -1 : ::renameat(fromFd, from, toFd, to);
    };
    // The naming that must not replace goes by a link then, which is counted above.
    m_calls.exclusiveRename = [](int, const char *, int, const char *) {
        errno = ENOSYS;
        return -1;
    };
}
