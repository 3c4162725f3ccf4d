/*
 * Walks a folder tree in pre-order, listing each folder whole into a Level (names joined by NUL
 * bytes, their offsets, type codes) before returning any of its entries. next() first enters the
 * previous entry if it was a folder that was not skipped, pushing its listing, then takes the next
 * name from the top level, popping levels that have run out. Only the kOpenLevels deepest levels
 * keep a descriptor; closeBelowWindow() closes shallower ones, and reopen() opens them again by
 * name, each checked by device and inode. An m_folderError of -1 means the current folder has not
 * been tried yet; folderError() may open it early, and next() reuses that listing through
 * m_pendingFolder.
 */
#include "Platform/DeepEnumerator.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Fifos, sockets and devices all become Other.
DeepEnumerator::Type typeFromMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return DeepEnumerator::Type::Directory;
    if (S_ISREG(mode))
        return DeepEnumerator::Type::RegularFile;
    if (S_ISLNK(mode))
        return DeepEnumerator::Type::SymbolicLink;
    return DeepEnumerator::Type::Other;
}

unsigned char typeCode(DeepEnumerator::Type t) { return static_cast<unsigned char>(t); }

// How many levels below the root keep their folder open: enough that coming back up is rare
// and cheap, few enough that a pathologically deep tree cannot exhaust descriptors.
constexpr size_t kOpenLevels = 48;

// A listed folder is opened without following a link that took its place meanwhile.
int openFolderAt(int parentFd, const char *name)
{
    int fd;
    // Retried while interrupted by a signal; with O_NOFOLLOW a link at the name makes the open
    // fail instead of being entered.
    do {
        fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Device and inode of the open folder, the pair that reopen() compares to tell whether a name
// still leads to the same folder.
std::optional<FileIdentity> identityOf(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

}

DeepEnumerator::DeepEnumerator(const QString &root)
    : m_root(root)
{
    QByteArray native = QFile::encodeName(root);
    // Trailing slashes are dropped but a lone "/" is kept: "/a/b//" becomes "/a/b".
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (native.isEmpty())
        return;
    // For the root "/" no bytes come before an entry's "/", so "/etc" stays "/etc"; for "/a" it is
    // 2, so "/a/x" gives "/x".
    m_rootPrefixLength = native == "/" ? 0 : native.size();
    // The root itself may be a link: whoever named it chose where it leads.
    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    const std::optional<FileIdentity> id = fd >= 0 ? identityOf(fd) : std::nullopt;
    if (!id) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_currentPath = native;
    m_currentNameOffset = native.lastIndexOf('/') + 1;
    Level level;
    if (!listLevel(fd, *id, &level)) {
        ::close(fd);
        return;
    }
    pushLevel(std::move(level));
    m_valid = true;
}

DeepEnumerator::~DeepEnumerator()
{
    dropPendingFolder();
    while (!m_stack.empty()) {
        if (m_stack.back().fd >= 0)
            ::close(m_stack.back().fd);
        m_stack.pop_back();
    }
}

bool DeepEnumerator::listLevel(int fd, const FileIdentity &id, Level *level)
{
    // The listing runs on a duplicate, because closedir() closes the descriptor it was handed
    // while the level keeps fd.
    const int listFd = ::dup(fd);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        const int failure = errno;
        if (listFd >= 0)
            ::close(listFd);
        errno = failure;
        return false;
    }
    const int dfd = ::dirfd(dir);
    level->fd = fd;
    level->id = id;
    // nameOffset marks where this folder's own name starts within the prefix, which reopen() reads
    // back.
    level->prefix = m_currentPath == "/" ? QByteArray("/") : m_currentPath + '/';
    level->nameOffset = m_currentNameOffset;
    while (true) {
        // readdir() returns null both at the end and on an error; only errno, cleared before each
        // call, tells the two apart.
        errno = 0;
        const dirent *ent = ::readdir(dir);
        if (!ent) {
            // A listing that broke off is not walked in part: the folder counts as one that
            // cannot be entered, and says so.
            const int failure = errno;
            ::closedir(dir);
            errno = failure;
            return failure == 0;
        }
        const char *n = ent->d_name;
        if (n[0] == '.')
            continue; // hidden, and "." / ".."
        Type type;
        switch (ent->d_type) {
        case DT_DIR: type = Type::Directory; break;
        case DT_REG: type = Type::RegularFile; break;
        case DT_LNK: type = Type::SymbolicLink; break;
        case DT_UNKNOWN: {
            // Some file systems leave the type out of the listing; ask for this one entry.
            struct stat st;
            // If even fstatat fails, the entry is kept as Unknown, and isDirectoryFollowingLinks()
            // decides it by following the name.
            type = ::fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) == 0 ? typeFromMode(st.st_mode) : Type::Unknown;
            break;
        }
        default: type = Type::Other; break;
        }
        // Each name is stored with its NUL, so names.constData() + offset is a C string fit for
        // the *at() calls.
        level->offsets.push_back(quint32(level->names.size()));
        level->names.append(n, qsizetype(std::strlen(n)) + 1);
        level->types.push_back(typeCode(type));
    }
}

void DeepEnumerator::pushLevel(Level &&level)
{
    m_stack.push_back(std::move(level));
    closeBelowWindow();
}

void DeepEnumerator::dropPendingFolder()
{
    if (m_pendingFolder && m_pendingFolder->fd >= 0)
        ::close(m_pendingFolder->fd);
    m_pendingFolder.reset();
}

void DeepEnumerator::closeBelowWindow()
{
    // Example: with 50 levels and m_lowestOpen at 0, levels 0 and 1 lose their descriptors and
    // m_lowestOpen becomes 2, leaving 48 open.
    while (m_stack.size() > m_lowestOpen + kOpenLevels) {
        Level &level = m_stack[m_lowestOpen++];
        if (level.fd >= 0)
            ::close(level.fd);
        level.fd = -1;
    }
}

void DeepEnumerator::popLevel()
{
    if (m_stack.back().fd >= 0)
        ::close(m_stack.back().fd);
    m_stack.pop_back();
    // The window's start is lowered to the new depth when it lies past it, but never below 1.
    m_lowestOpen = std::min(m_lowestOpen, std::max<size_t>(m_stack.size(), 1));
}

void DeepEnumerator::reopen(size_t index)
{
    // Down from the root, one name at a time, each folder checked to be the one listed before;
    // the window of open levels ends at `index`.
    const size_t lowest = index >= kOpenLevels ? index - kOpenLevels + 1 : 1;
    for (size_t j = 1; j <= index; ++j) {
        Level &level = m_stack[j];
        if (level.fd >= 0)
            continue;
        const int parentFd = m_stack[j - 1].fd;
        if (parentFd < 0)
            break;
        // The folder's name is its prefix from nameOffset, without the trailing "/": the prefix
        // "/a/b/" with offset 3 gives "b".
        const QByteArray name = level.prefix.mid(level.nameOffset, level.prefix.size() - 1 - level.nameOffset);
        const int fd = openFolderAt(parentFd, name.constData());
        if (fd < 0)
            break;
        if (identityOf(fd) != std::optional<FileIdentity>(level.id)) {
            ::close(fd); // another folder has taken the name meanwhile
            break;
        }
        level.fd = fd;
        // Once the child is open, a parent above the new window is closed again; level 0 is never
        // closed here.
        if (j - 1 >= 1 && j - 1 < lowest) {
            ::close(m_stack[j - 1].fd);
            m_stack[j - 1].fd = -1;
        }
    }
    // This is set even when the loop broke off early; the top level then stays closed, and next()
    // marks it reopenFailed.
    m_lowestOpen = lowest;
}

void DeepEnumerator::openCurrentFolder()
{
    m_folderError = 0;
    const int fd = openFolderAt(entryDirFd(), entryNameForFd());
    if (fd < 0) {
        m_folderError = errno;
        return;
    }
    const std::optional<FileIdentity> id = identityOf(fd);
    if (!id || (m_excluded && *id == *m_excluded)) {
        m_folderError = id ? 0 : errno; // kept out of on purpose: not a failure
        ::close(fd);
        return;
    }
    Level level;
    if (!listLevel(fd, *id, &level)) {
        m_folderError = errno;
        ::close(fd);
        return;
    }
    // It is held until next(), which pushes it unless the entry was skipped, and otherwise closes
    // it.
    m_pendingFolder = std::move(level);
}

int DeepEnumerator::folderError()
{
    // Entries that are not folders report 0; while the value is -1, asking opens and lists the
    // folder now, and next() reuses that listing.
    if (!m_haveCurrent || m_currentType != Type::Directory)
        return 0;
    if (m_folderError < 0)
        openCurrentFolder();
    return m_folderError;
}

bool DeepEnumerator::next()
{
    // The previous entry is entered only here, on the way to the next one, so skipDescendants()
    // still works after it was returned.
    if (m_haveCurrent && m_currentType == Type::Directory && !m_skipCurrent) {
        if (m_folderError < 0)
            openCurrentFolder();
        if (m_pendingFolder) {
            pushLevel(std::move(*m_pendingFolder)); // takes the descriptor
            m_pendingFolder.reset();
        }
    }
    // Closes a listing left over from a skipped folder, including one that folderError() opened.
    dropPendingFolder();
    m_folderError = -1;
    m_followsToDirectory = -1;
    m_haveCurrent = false;
    m_skipCurrent = false;
    while (!m_stack.empty()) {
        Level &top = m_stack.back();
        if (top.index < top.offsets.size()) {
            // Back in a folder whose descriptor went to deeper levels: only now, with entries
            // left to return, is it worth opening again.
            if (top.fd < 0 && !top.reopenFailed) {
                reopen(m_stack.size() - 1);
                top.reopenFailed = top.fd < 0;
            }
            const size_t i = top.index++;
            const char *n = top.names.constData() + top.offsets[i];
            m_currentPath = top.prefix;
            m_currentNameOffset = m_currentPath.size();
            m_currentPath.append(n);
            m_currentType = static_cast<Type>(top.types[i]);
            // This is -1 when the folder's descriptor could not be reopened; entryDirFd() then
            // gives AT_FDCWD and entryNameForFd() the full path.
            m_currentDirFd = top.fd;
            m_haveCurrent = true;
            return true;
        }
        popLevel();
    }
    return false;
}

QString DeepEnumerator::path() const { return QFile::decodeName(m_currentPath); }

QByteArray DeepEnumerator::nativeName() const { return m_currentPath.mid(m_currentNameOffset); }

QString DeepEnumerator::name() const { return QFile::decodeName(nativeName()); }

QString DeepEnumerator::relativePath() const
{
    return QFile::decodeName(m_currentPath.mid(m_rootPrefixLength));
}

QByteArray DeepEnumerator::nativeRelativeFolder() const
{
    // Example: root "/a" (prefix length 2) and entry "/a/x/y/f" give from 3 and length 7 - 1 - 3 =
    // 3, so "x/y"; the root's own entries give an empty result.
    const qsizetype from = m_rootPrefixLength + 1;
    const qsizetype length = m_currentNameOffset - 1 - from;
    return length > 0 ? m_currentPath.mid(from, length) : QByteArray();
}

int DeepEnumerator::entryDirFd() const { return m_currentDirFd >= 0 ? m_currentDirFd : AT_FDCWD; }

const char *DeepEnumerator::entryNameForFd() const
{
    return m_currentPath.constData() + (m_currentDirFd >= 0 ? m_currentNameOffset : 0);
}

bool DeepEnumerator::isDirectoryFollowingLinks() const
{
    switch (m_currentType) {
    case Type::Directory: return true;
    case Type::SymbolicLink:
    case Type::Unknown:
        if (m_followsToDirectory < 0) {
            struct stat st;
            // Flags 0 follow links, so a dangling link or a failing call counts as no folder; the
            // answer is cached until next().
            m_followsToDirectory = ::fstatat(entryDirFd(), entryNameForFd(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        return m_followsToDirectory > 0;
    default: return false;
    }
}

std::optional<qint64> DeepEnumerator::fileSize() const
{
    struct stat st;
    // With AT_SYMLINK_NOFOLLOW a link's own size is read; the size is asked again on each call.
    if (!m_haveCurrent || ::fstatat(entryDirFd(), entryNameForFd(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return qint64(st.st_size);
}

}
