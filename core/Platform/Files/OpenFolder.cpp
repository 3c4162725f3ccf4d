/*
 * Opens folders by descriptor and refuses a symbolic link wherever one is met below a starting
 * point. The constructor opens the `within` prefix following links, then walks the rest one name
 * at a time with O_NOFOLLOW, passage flags on the way and read flags for the last. subfolder,
 * passage and parent derive new folders from an open one; a failure leaves the new one closed with
 * its errno in m_error, which later calls carry on.
 */
#include "Platform/Files/OpenFolder.h"

#include "Platform/Files/LinuxCalls.h"
#include "Platform/Text/PathText.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kReadFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Folders on the way are only passed through: they need not be readable, as for any path.
#if SORVANE_LINUX_CALLS && defined(O_PATH)
constexpr int kPassFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#elif defined(O_SEARCH)
// O_SEARCH, where the system has it and O_PATH is not used, opens for passing through only.
constexpr int kPassFlags = O_SEARCH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
// Without either, folders on the way must be readable too.
constexpr int kPassFlags = kReadFlags;
#endif

// Opens `name` in `parent` (or the path `name` when `parent` is AT_FDCWD) with `flags`; a
// symbolic link in its place is told apart from other failures as ELOOP.
int openNoFollow(int parent, const QByteArray &name, int flags, int *error)
{
    const int fd = ::openat(parent, name.constData(), flags);
    if (fd >= 0)
        return fd;
    *error = errno;
    struct stat st;
    // Whatever code the open gave, a link standing at the name is reported as ELOOP.
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        *error = ELOOP;
    return -1;
}

}

OpenFolder::OpenFolder(const QString &folderPath, const QString &withinPath)
{
    // "/a/b/" and "/a/b" then compare equal.
    const QString folder = withoutTrailingSlashes(folderPath);
    const QString within = withoutTrailingSlashes(withinPath);
    if (folder.isEmpty()) {
        m_error = ENOENT;
        return;
    }
    // O_NOFOLLOW here covers only the last name; links earlier in the path are followed.
    if (within.isEmpty() || within == folder) {
        m_fd.reset(openNoFollow(AT_FDCWD, QFile::encodeName(folder), kReadFlags, &m_error));
        return;
    }
    // within "/home", folder "/home/u/docs": prefix "/home/", parts "u" and "docs". The slash
    // keeps "/homes" from matching.
    const QString prefix = within == u"/" ? within : within + u'/';
    if (!folder.startsWith(prefix)) {
        m_error = EINVAL;
        return;
    }
    const QStringList parts = folder.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral(".."))) {
        m_error = EINVAL;
        return;
    }
    // Links are followed up to within; only below it are they refused.
    OpenFolder base = trusted(within);
    if (!base.isOpen()) {
        m_error = base.m_error;
        return;
    }
    FileDescriptor fd = std::move(base.m_fd);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The argument is evaluated before reset closes the parent, so each name opens in a folder
        // still open.
        fd.reset(openNoFollow(fd.get(), QFile::encodeName(parts.at(i)), i + 1 == parts.size() ? kReadFlags : kPassFlags,
                              &m_error));
        // m_error was set by openNoFollow; m_fd stays closed.
        if (!fd.isOpen())
            return;
    }
    m_fd = std::move(fd);
}

OpenFolder OpenFolder::subfolder(const QString &name, bool create, mode_t mode) const
{
    return child(name, kReadFlags, create, mode);
}

OpenFolder OpenFolder::passage(const QString &name) const
{
    return child(name, kPassFlags, false);
}

OpenFolder OpenFolder::parent() const
{
    OpenFolder up;
    if (!isOpen()) {
        // The earlier failure is carried on; EBADF when none was recorded.
        up.m_error = m_error ? m_error : EBADF;
        return up;
    }
    up.m_fd.reset(::openat(m_fd.get(), "..", kPassFlags));
    if (!up.isOpen())
        up.m_error = errno;
    return up;
}

OpenFolder OpenFolder::child(const QString &name, int flags, bool create, mode_t mode) const
{
    OpenFolder sub;
    if (!isOpen()) {
        sub.m_error = m_error ? m_error : EBADF;
        return sub;
    }
    // A single name only, so the child lies directly in this folder.
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..") {
        sub.m_error = EINVAL;
        return sub;
    }
    const QByteArray native = QFile::encodeName(name);
    // mkdirat never follows a link in the last place: an existing link makes it fail, and the
    // open below then refuses the link.
    if (create && ::mkdirat(m_fd.get(), native.constData(), mode) != 0 && errno != EEXIST) {
        // EEXIST is let through: the open below still requires a folder there.
        sub.m_error = errno;
        return sub;
    }
    sub.m_fd.reset(openNoFollow(m_fd.get(), native, flags, &sub.m_error));
    return sub;
}

OpenFolder OpenFolder::trusted(const QString &path)
{
    OpenFolder folder;
    // Links are followed here, and only passage rights are needed; an empty path fails as ENOENT
    // without a call.
    const int fd = path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), kPassFlags & ~O_NOFOLLOW);
    if (fd < 0)
        folder.m_error = path.isEmpty() ? ENOENT : errno;
    folder.m_fd.reset(fd);
    return folder;
}

int OpenFolder::passageFlags()
{
    return kPassFlags;
}

bool OpenFolder::holds(const QString &name) const
{
    struct stat st;
    // True for a dangling link too, as AT_SYMLINK_NOFOLLOW inspects the link itself.
    return isOpen() && ::fstatat(m_fd.get(), QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool OpenFolder::lacks(const QString &name) const
{
    struct stat st;
    // Only ENOENT counts as absent: after EACCES, say, holds and lacks are both false.
    return isOpen() && ::fstatat(m_fd.get(), QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
           && errno == ENOENT;
}

}
