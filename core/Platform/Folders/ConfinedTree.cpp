/*
 * Opens folders below a root by relative path, one name at a time, never following a link: a link
 * in the way is removed and reported, and a folder on another mount is refused and reported.
 * folder() keeps the chain of opened levels and reuses its common prefix with the next request.
 * Only a window of the deepest levels keeps descriptors open; the rest are reopened from the root
 * when needed. New folders below the prefix given to hideNewFoldersInside are first made under a
 * temporary hidden name. Each gets its real name when the walk leaves it, or at destruction.
 */
#include "Platform/Folders/ConfinedTree.h"

#include "Platform/Files/DescriptorShare.h"
#include "Platform/Files/MoveItem.h"
#include "Platform/Files/SymbolicLinks.h"
#include "Platform/Files/TemporaryName.h"
#include "Platform/Folders/CopyLeftovers.h"
#include "Platform/Text/SystemError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// How many levels of the chain keep their folder open at most (fewer where the process may open
// few): the rest are opened again from the root when the copy comes back to them.
constexpr int kOpenLevels = 32;

// Retries on EINTR. O_DIRECTORY makes anything but a folder fail with ENOTDIR, and callers add
// O_NOFOLLOW where a link must not be followed.
int openFolderAt(int parentFd, const char *name, int flags)
{
    int fd;
    do {
        fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Either out parameter may be null.
void setError(QString *error, int *failureOut, int failure)
{
    if (error)
        *error = errorText(failure);
    if (failureOut)
        *failureOut = failure;
}

}

// Trailing slashes are dropped, but "/" stays: "/a/b//" becomes "/a/b". An empty path fails with
// ENOENT without an open. The root is opened following links, so the caller's path is trusted as
// given.
ConfinedTree::ConfinedTree(const QByteArray &path)
    : m_rootPath(path)
    , m_openLevels(size_t(descriptorShare(kOpenLevels)))
{
    while (m_rootPath.size() > 1 && m_rootPath.endsWith('/'))
        m_rootPath.chop(1);
    m_root.reset(m_rootPath.isEmpty() ? -1 : openFolderAt(AT_FDCWD, m_rootPath.constData(), 0));
    if (!m_root.isOpen())
        m_rootError = m_rootPath.isEmpty() ? ENOENT : errno;
    else
        takeGround();
}

// Works on a duplicate, so the caller keeps its descriptor. With unseenRoot set, folders made
// directly in the root are not hidden again.
ConfinedTree::ConfinedTree(int folderFd, const QByteArray &path, bool unseenRoot)
    : m_rootPath(path)
    , m_openLevels(size_t(descriptorShare(kOpenLevels)))
    , m_rootUnseen(unseenRoot)
{
    m_root.reset(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!m_root.isOpen())
        m_rootError = errno;
    else
        takeGround();
}

ConfinedTree::~ConfinedTree()
{
    nameNewFolders();
}

// Empty parts are dropped, so "a//b/" gives [a, b]. An empty relative gives an empty prefix, under
// which every new folder is hidden.
void ConfinedTree::hideNewFoldersInside(const QByteArray &relative)
{
    QList<QByteArray> names = relative.split('/');
    names.removeAll(QByteArray());
    m_hideInside = names;
}

bool ConfinedTree::isUnseen() const
{
    return m_chain.empty() ? m_rootUnseen : m_chain.back().unseen;
}

// Gives the path, under its final name, of the shallowest hidden level. Failing that, it gives the
// root path when the root is unseen, else an empty array.
QByteArray ConfinedTree::unseenPlace() const
{
    for (size_t depth = 0; depth < m_chain.size(); ++depth)
        if (!m_chain[depth].hidden.isEmpty())
            return pathOf(relativeOf(depth, m_chain[depth].name));
    return isUnseen() ? m_rootPath : QByteArray();
}

// Trimming to the shallowest hidden level names the deeper levels first, so each hidden folder
// takes its name only after everything below it. The cache is dropped because the chain shrinks.
void ConfinedTree::nameNewFolders()
{
    const auto hidden =
        std::find_if(m_chain.cbegin(), m_chain.cend(), [](const Level &level) { return !level.hidden.isEmpty(); });
    if (hidden == m_chain.cend())
        return;
    m_lastValid = false;
    trimTo(size_t(hidden - m_chain.cbegin()));
}

// The rename never replaces an entry that took the name meanwhile. On failure the caller is told
// why, and the temporary folder is removed under its hidden name.
void ConfinedTree::giveName(Level &level, size_t depth)
{
    const int parentFd = level.parent.get();
    const Result<> named = renameWithoutReplacing(parentFd, level.hidden.constData(), parentFd, level.name.constData());
    if (named) {
        if (m_folderNamed)
            m_folderNamed(pathOf(relativeOf(depth, level.name)), 0);
        return;
    }
    const int failure = named.error();
    if (m_folderNamed)
        m_folderNamed(pathOf(relativeOf(depth, level.name)), failure);
    level.fd.reset();
    removeTemporaryFolder(parentFd, level.hidden.constData());
}

void ConfinedTree::takeGround()
{
    // A root that cannot be looked at gives no tree: below it nothing could be told apart.
    m_ground = MountTable::groundOf(m_root.get());
    if (!m_ground) {
        m_rootError = errno;
        m_root.reset();
    }
}

// With chain [a, b], depth 2 and name "c", this gives "a/b/c".
QByteArray ConfinedTree::relativeOf(size_t depth, const QByteArray &name) const
{
    QByteArray relative;
    for (size_t i = 0; i < depth; ++i)
        relative += m_chain[i].name + '/';
    return relative + name;
}

// Root "/" with "x" gives "/x"; root "/data" gives "/data/x".
QByteArray ConfinedTree::pathOf(const QByteArray &relative) const
{
    if (relative.isEmpty())
        return m_rootPath;
    return m_rootPath.endsWith('/') ? m_rootPath + relative : m_rootPath + '/' + relative;
}

// Pops the deepest level first, so a hidden parent is named after its children.
void ConfinedTree::trimTo(size_t depth)
{
    // The walk is done with what it leaves: a folder made hidden is whole.
    while (m_chain.size() > depth) {
        if (!m_chain.back().hidden.isEmpty())
            giveName(m_chain.back(), m_chain.size() - 1);
        m_chain.pop_back();
    }
    m_lowestOpen = std::min(m_lowestOpen, m_chain.size());
}

// With a window of 32 and 40 levels, levels 0 to 7 are closed and m_lowestOpen becomes 8.
void ConfinedTree::closeBelowWindow()
{
    while (m_chain.size() > m_lowestOpen + m_openLevels)
        m_chain[m_lowestOpen++].fd.reset();
}

// Walks down through every closed level. A level below the window is closed again once its child
// is open, because it was only needed as a parent. With top 39 and a window of 32, lowest is 8. A
// hidden level is reopened under its hidden name.
bool ConfinedTree::reopenTop(int *failure)
{
    // Down from the root again, name by name, with the same care as when the folders were made.
    const size_t top = m_chain.size() - 1;
    const size_t lowest = top >= m_openLevels ? top - m_openLevels + 1 : 0;
    for (size_t j = 0; j <= top; ++j) {
        if (m_chain[j].fd.isOpen())
            continue;
        const int parentFd = j == 0 ? m_root.get() : m_chain[j - 1].fd.get();
        Level &level = m_chain[j];
        FileDescriptor fd =
            openOrMake(parentFd, level.name, j, failure, level.hidden.isEmpty() ? nullptr : &level.hidden);
        if (!fd.isOpen()) {
            trimTo(j); // what lay below is no longer known
            return false;
        }
        level.fd = std::move(fd);
        if (j >= 1 && j - 1 < lowest)
            m_chain[j - 1].fd.reset();
    }
    m_lowestOpen = lowest;
    return true;
}

// Each foreign mount path is reported once. The last one is kept for refused()'s text.
FileDescriptor ConfinedTree::onOwnMount(FileDescriptor fd, const QByteArray &name, size_t depth, int *failure)
{
    // Looked at as opened: what is written below goes through this descriptor alone.
    if (MountTable::groundOf(fd.get()) == m_ground)
        return fd;
    const QByteArray path = pathOf(relativeOf(depth, name));
    if (m_mountLeftAlone && !m_mountsLeftAlone.contains(path))
        m_mountLeftAlone(path);
    m_mountsLeftAlone.insert(path);
    m_lastMount = path;
    *failure = kMountInTheWay;
    return FileDescriptor();
}

// Each round settles one obstacle. A missing entry is made, with EEXIST tolerated, and looked for
// again. A link is removed and reported, then made as a folder. A file is refused. Once a hidden
// name is chosen it stays in *hidden, so the caller can name or remove it.
FileDescriptor ConfinedTree::openOrMake(int parentFd, const QByteArray &name, size_t depth, int *failure,
                                        QByteArray *hidden)
{
    // A few rounds at most: each one settles what stood in the way (nothing, or a link).
    for (int round = 0; round < 4; ++round) {
        const QByteArray &onDisk = hidden && !hidden->isEmpty() ? *hidden : name;
        FileDescriptor fd(openFolderAt(parentFd, onDisk.constData(), O_NOFOLLOW));
        if (fd.isOpen())
            return onOwnMount(std::move(fd), name, depth, failure);
        const int why = errno;
        if (why == ENOENT) {
            if (hidden && hidden->isEmpty())
                *hidden = temporaryFolderName();
            const QByteArray &made = hidden ? *hidden : name;
            if (::mkdirat(parentFd, made.constData(), 0777) != 0 && errno != EEXIST) {
                *failure = errno;
                return FileDescriptor();
            }
            continue;
        }
        // Errors other than a missing entry or a non-folder, such as EACCES, end the walk.
        if (why != ELOOP && why != ENOTDIR) {
            *failure = why;
            return FileDescriptor();
        }
        struct stat st;
        if (::fstatat(parentFd, onDisk.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile: make it
        if (!S_ISLNK(st.st_mode)) {
            *failure = ENOTDIR; // a file where a folder belongs is not ours to move
            return FileDescriptor();
        }
        const Result<QByteArray> target = removeLinkAt(parentFd, onDisk.constData());
        if (!target) {
            *failure = target.error();
            return FileDescriptor();
        }
        if (m_linkRemoved)
            m_linkRemoved(pathOf(relativeOf(depth, name)), *target);
    }
    *failure = ELOOP;
    return FileDescriptor();
}

// A mount refusal gets a sentence naming the mount point in place of the bare error text.
void ConfinedTree::refused(QString *error, int *failureOut, int failure) const
{
    setError(error, failureOut, failure);
    if (error && failure == kMountInTheWay)
        *error = QFile::decodeName(m_lastMount)
                 + QStringLiteral(
                     " is a mount point: nothing is written into another file system or a folder mounted there");
}

// The mount status with its mount id is preferred; otherwise only the device is compared. Without
// a ground, the answer is false.
bool ConfinedTree::isMountAt(int folderFd, const QByteArray &name) const
{
    if (const std::optional<MountTable::Status> seen = MountTable::statusAt(folderFd, name))
        return m_ground && MountTable::Ground{seen->id.device, seen->mountId} != *m_ground;
    struct stat st;
    return ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && m_ground
           && quint64(st.st_dev) != m_ground->device;
}

int ConfinedTree::folder(const QByteArray &relative, QString *error, int *failureOut)
{
    if (!m_root.isOpen()) {
        setError(error, failureOut, m_rootError);
        return -1;
    }
    // The same path as the last call gives the same descriptor, with no walk.
    if (m_lastValid && relative == m_lastRelative)
        return m_chain.empty() ? m_root.get() : m_chain.back().fd.get();
    m_lastValid = false;
    QList<QByteArray> names = relative.split('/');
    names.removeAll(QByteArray());
    for (const QByteArray &name : names) {
        if (name == "." || name == "..") {
            setError(error, failureOut, EINVAL);
            return -1;
        }
    }
    // With chain [a, b, c] and the request "a/b/d", common is 2: c is trimmed, named if hidden,
    // and d is opened below b.
    size_t common = 0;
    while (common < m_chain.size() && common < size_t(names.size()) && m_chain[common].name == names[common])
        ++common;
    trimTo(common);
    int failure = 0;
    // After trimming, the top may lie below the window and be closed.
    if (!m_chain.empty() && !m_chain.back().fd.isOpen() && !reopenTop(&failure)) {
        refused(error, failureOut, failure);
        return -1;
    }
    for (size_t i = m_chain.size(); i < size_t(names.size()); ++i) {
        const int parentFd = m_chain.empty() ? m_root.get() : m_chain.back().fd.get();
        const bool inUnseen = m_chain.empty() ? m_rootUnseen : m_chain.back().unseen;
        QByteArray hidden;
        // Hides only outside unseen places, at a depth past the prefix, on a path that starts with
        // it. With prefix [store] and "store/x/y", x is hidden, and y, inside unseen x, is not
        // hidden again.
        const bool hide = !inUnseen && m_hideInside && i >= size_t(m_hideInside->size())
                          && names.mid(0, m_hideInside->size()) == *m_hideInside;
        FileDescriptor fd = openOrMake(parentFd, names[qsizetype(i)], i, &failure, hide ? &hidden : nullptr);
        if (!fd.isOpen()) {
            // AT_REMOVEDIR removes the hidden folder only while it is empty.
            if (!hidden.isEmpty())
                ::unlinkat(parentFd, hidden.constData(), AT_REMOVEDIR);
            refused(error, failureOut, failure);
            return -1;
        }
        // A hidden level keeps its own copy of the parent descriptor, so giveName can rename it
        // after the window has closed the parent level.
        FileDescriptor parent(hidden.isEmpty() ? -1 : ::fcntl(parentFd, F_DUPFD_CLOEXEC, 0));
        if (!hidden.isEmpty() && !parent.isOpen()) {
            failure = errno;
            fd.reset();
            ::unlinkat(parentFd, hidden.constData(), AT_REMOVEDIR);
            refused(error, failureOut, failure);
            return -1;
        }
        m_chain.push_back(
            Level{names[qsizetype(i)], std::move(fd), inUnseen || !hidden.isEmpty(), hidden, std::move(parent)});
        closeBelowWindow();
    }
    // Kept only after the whole path is open, so a failed walk never sets the cache.
    m_lastRelative = relative;
    m_lastValid = true;
    return m_chain.empty() ? m_root.get() : m_chain.back().fd.get();
}

}
