#include "FailingDrive.h"

#include "Platform/Files/TemporaryName.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the folder open at dirFd is `folder` or lies below it: climbed through "..", as far as
// the root.
bool isBelow(int dirFd, const Platform::FileIdentity &folder)
{
    int fd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    bool below = false;
    for (int depth = 0; fd >= 0 && depth < 256; ++depth) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            break;
        if (Platform::FileIdentity::of(st) == folder) {
            below = true;
            break;
        }
        const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat parent;
        const bool atRoot =
            up < 0
            || (::fstat(up, &parent) == 0 && Platform::FileIdentity::of(parent) == Platform::FileIdentity::of(st));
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
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        m_state->folder = Platform::FileIdentity::of(st);
    m_state->allowed = allowed;
    m_state->errorNumber = errorNumber;
    const std::shared_ptr<State> state = m_state;
    // True when a naming into the folder open at toFd is to fail.
    const auto refuses = [state](int toFd) {
        if (!isBelow(toFd, state->folder))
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
    // A file written under its own name at once, in a folder the run made unseen, takes its name
    // as it is made.
    m_calls.open = [refuses](int dirFd, const char *path, int flags, mode_t mode) {
        const bool named = (flags & O_CREAT) && (flags & O_EXCL) && !Platform::isTemporaryName(path);
        return named && refuses(dirFd) ? -1 : ::openat(dirFd, path, flags, mode);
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
