/*
 * Builds, reads, writes and removes folder chains too deep for one path by walking them a name at
 * a time from an open descriptor of the root. openParent turns a relative path into an open
 * descriptor of its parent folder plus the last name. makeFolder, write and read then act on that
 * pair with the *at calls, while makeChain and remove walk the tree themselves. Every step down
 * uses O_NOFOLLOW, so a link in the tree is never entered, and each descriptor is closed as soon
 * as the next one is open.
 */
#include "DeepTree.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace DeepTree {

namespace {

// The folder holding the last component of `relative`, opened one name at a time; the last
// component comes back in *last.
int openParent(const QString &root, const QByteArray &relative, QByteArray *last)
{
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QList<QByteArray> parts = relative.split('/');
    // Empty pieces from doubled or leading slashes are dropped: "a//b/c" gives the parents a and b
    // and the last name c, and a path of only slashes gives -1.
    parts.removeAll(QByteArray());
    if (parts.isEmpty()) {
        ::close(fd);
        return -1;
    }
    *last = parts.takeLast();
    for (const QByteArray &part : parts) {
        if (fd < 0)
            return -1;
        const int next = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool removeInside(int fd)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            ::fchmodat(::dirfd(dir), name.constData(), 0700, 0);
            const int child = ::openat(::dirfd(dir), name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            // The recursive call and the unlink come before "&& ok", so an earlier failure never
            // stops the rest from being removed, while the result stays false.
            ok = child >= 0 && removeInside(child) && ok;
            ok = ::unlinkat(::dirfd(dir), name.constData(), AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = ::unlinkat(::dirfd(dir), name.constData(), 0) == 0 && ok;
        }
    }
    ::closedir(dir);
    return ok;
}

}

QByteArray makeChain(const QString &root, int levels, const QByteArray &name)
{
    if (!QDir().mkpath(root))
        return {};
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QByteArray relative;
    for (int i = 0; i < levels && fd >= 0; ++i) {
        // An existing folder of that name is reused, so a second call walks the same chain.
        if (::mkdirat(fd, name.constData(), 0755) != 0 && errno != EEXIST) {
            ::close(fd);
            return {};
        }
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        ::close(fd);
        fd = next;
        // With name "d" and 3 levels this gives "d/d/d"; with 0 levels it stays empty, the same as
        // the failure result.
        relative += (relative.isEmpty() ? "" : "/") + name;
    }
    if (fd < 0)
        return {};
    ::close(fd);
    return relative;
}

bool makeFolder(const QString &root, const QByteArray &relative)
{
    QByteArray name;
    const int folder = openParent(root, relative, &name);
    if (folder < 0)
        return false;
    const bool ok = ::mkdirat(folder, name.constData(), 0755) == 0 || errno == EEXIST;
    ::close(folder);
    return ok;
}

bool write(const QString &root, const QByteArray &relative, const QByteArray &bytes)
{
    QByteArray name;
    const int folder = openParent(root, relative, &name);
    if (folder < 0)
        return false;
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    ::close(folder);
    if (fd < 0)
        return false;
    // True only when a single write call takes every byte and the close then succeeds.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

std::optional<QByteArray> read(const QString &root, const QByteArray &relative)
{
    QByteArray name;
    const int folder = openParent(root, relative, &name);
    if (folder < 0)
        return std::nullopt;
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    ::close(folder);
    if (fd < 0)
        return std::nullopt;
    QByteArray content;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    // A read error ends the loop with n below zero and gives nothing, while an empty file gives
    // empty content.
    if (n < 0)
        return std::nullopt;
    return content;
}

bool remove(const QString &root)
{
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    // A root that is already gone counts as removed; a root that is a link fails to open under
    // O_NOFOLLOW and gives false.
    if (fd < 0)
        return errno == ENOENT;
    return removeInside(fd) && ::rmdir(QFile::encodeName(root).constData()) == 0;
}

}
