#include "Platform/Files/FileLanding.h"

#include "Platform/Files/FileIdentity.h"
#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/MoveItem.h"
#include "Platform/Files/SymbolicLinks.h"
#include "Platform/Files/TemporaryName.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

#if SORVANE_LINUX_CALLS
// An unnamed file gets its name through /proc; where that is not mounted (in some containers)
// every file goes through a named temporary instead.
bool unnamedFilesCanBeNamed()
{
    static const bool can = ::access("/proc/self/fd", F_OK) == 0;
    return can;
}

QByteArray selfPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}
#endif

}

FileLanding::~FileLanding()
{
    m_fd.reset();
    if (!m_temporary.isEmpty())
        ::unlinkat(m_dirFd, m_temporary.constData(), 0);
    if (!m_named.isEmpty())
        ::unlinkat(m_dirFd, m_named.constData(), 0);
}

Result<> FileLanding::openNamed(const char *name, mode_t mode)
{
    m_fd.reset(SystemCall::open(m_dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!m_fd)
        return Result<>::failed(errno);
    m_named = name;
    noteMade();
    return {};
}

Result<> FileLanding::open(mode_t mode)
{
#if SORVANE_LINUX_CALLS && defined(O_TMPFILE)
    if (unnamedFilesCanBeNamed()) {
        m_fd.reset(SystemCall::open(m_dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (m_fd) {
            m_unnamed = true;
            noteMade();
            return {};
        }
        // Anything but "this file system has no unnamed files" is the folder's own failure.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Result<>::failed(errno);
    }
#endif
    const QByteArray temporary = temporaryName();
    m_fd.reset(
        SystemCall::open(m_dirFd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!m_fd)
        return Result<>::failed(errno);
    m_temporary = temporary;
    noteMade();
    return {};
}

void FileLanding::adopt(FileDescriptor fd, const QByteArray &temporary)
{
    m_fd = std::move(fd);
    m_unnamed = false;
    m_temporary = temporary;
    noteMade();
}

void FileLanding::noteMade()
{
    struct stat st;
    if (::fstat(m_fd.get(), &st) == 0)
        m_made = st;
    else
        m_made.reset();
}

Result<> FileLanding::place(const char *name, Naming naming, std::optional<QByteArray> *replacedLink)
{
    if (replacedLink)
        replacedLink->reset();
    if (!m_named.isEmpty()) {
        // The file has its name already: whole once the close did not report a lost write, and
        // removed otherwise when the landing goes.
        if (const int failure = SystemCall::close(m_fd))
            return Result<>::failed(failure);
        m_named.clear();
        return {};
    }
#if SORVANE_LINUX_CALLS
    if (m_unnamed) {
        // A link never replaces what stands at its name: a new file takes it at once.
        const QByteArray self = selfPath(m_fd.get());
        if (SystemCall::link(AT_FDCWD, self.constData(), m_dirFd, name, AT_SYMLINK_FOLLOW) == 0) {
            // A write lost that only the close tells of: the name goes again, while it still
            // holds this very file, so that a failure leaves nothing behind.
            const int failure = SystemCall::close(m_fd);
            struct stat named;
            if (failure != 0 && m_made && ::fstatat(m_dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0
                && FileIdentity::of(named) == FileIdentity::of(*m_made))
                ::unlinkat(m_dirFd, name, 0);
            return failure == 0 ? Result<>() : Result<>::failed(failure);
        }
        if (errno != EEXIST || naming == Naming::withoutReplacing)
            return Result<>::failed(errno);
        // The name is taken: replaced through a temporary name and one rename.
        const QByteArray temporary = temporaryName();
        if (SystemCall::link(AT_FDCWD, self.constData(), m_dirFd, temporary.constData(), AT_SYMLINK_FOLLOW) != 0)
            return Result<>::failed(errno);
        m_temporary = temporary;
    }
#endif
    if (const int failure = SystemCall::close(m_fd))
        return Result<>::failed(failure);
    if (naming == Naming::withoutReplacing) {
        if (const Result<> named = renameWithoutReplacing(m_dirFd, m_temporary.constData(), m_dirFd, name); !named)
            return named;
        m_temporary.clear();
        return {};
    }
    std::optional<QByteArray> link;
    if (replacedLink) {
        if (Result<QByteArray> text = linkTextAt(m_dirFd, name)) // else no link stands at the name
            link = *std::move(text);
    }
    if (SystemCall::rename(m_dirFd, m_temporary.constData(), m_dirFd, name) != 0)
        return Result<>::failed(errno);
    m_temporary.clear();
    if (replacedLink)
        *replacedLink = std::move(link);
    return {};
}

}
