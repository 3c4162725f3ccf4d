#include "Platform/DeepEnumerator.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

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

// Levels deeper than this go by path, so a pathologically deep tree cannot exhaust descriptors.
constexpr size_t kLevelsWithDescriptors = 48;

int openFolder(const QByteArray &folder, int parentFd, const char *name)
{
    int fd;
    do {
        // A listed folder is opened without following a link that took its place meanwhile.
        fd = parentFd >= 0 ? ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW)
                           : ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}

DeepEnumerator::DeepEnumerator(const QString &root)
    : m_root(root)
{
    QByteArray native = QFile::encodeName(root);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (native.isEmpty())
        return;
    m_rootPrefixLength = native == "/" ? 0 : native.size();
    m_valid = pushLevel(native, -1, nullptr);
}

DeepEnumerator::~DeepEnumerator()
{
    while (!m_stack.empty())
        popLevel();
}

void DeepEnumerator::popLevel()
{
    if (m_stack.back().fd >= 0)
        ::close(m_stack.back().fd);
    m_stack.pop_back();
}

bool DeepEnumerator::pushLevel(const QByteArray &folder, int parentFd, const char *name)
{
    const int fd = openFolder(folder, parentFd, name);
    if (fd < 0)
        return false;
    const int listFd = ::dup(fd);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(fd);
        return false;
    }
    const int dfd = ::dirfd(dir);
    Level level;
    if (m_stack.size() < kLevelsWithDescriptors) {
        level.fd = fd;
    } else {
        ::close(fd);
    }
    level.prefix = folder == "/" ? QByteArray("/") : folder + '/';
    while (true) {
        errno = 0;
        const dirent *ent = ::readdir(dir);
        if (!ent)
            break; // end, or a read error: what was listed so far is still walked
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
            if (::fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone or unreadable: passed over
            type = typeFromMode(st.st_mode);
            break;
        }
        default: type = Type::Other; break;
        }
        level.offsets.push_back(quint32(level.names.size()));
        level.names.append(n, qsizetype(std::strlen(n)) + 1);
        level.types.push_back(typeCode(type));
    }
    ::closedir(dir);
    m_stack.push_back(std::move(level));
    return true;
}

bool DeepEnumerator::next()
{
    if (m_haveCurrent && m_currentType == Type::Directory && !m_skipCurrent)
        pushLevel(m_currentPath, m_currentDirFd, entryNameForFd()); // an unreadable folder is not entered
    m_haveCurrent = false;
    m_skipCurrent = false;
    while (!m_stack.empty()) {
        Level &top = m_stack.back();
        if (top.index < top.offsets.size()) {
            const size_t i = top.index++;
            const char *n = top.names.constData() + top.offsets[i];
            m_currentPath = top.prefix;
            m_currentNameOffset = m_currentPath.size();
            m_currentPath.append(n);
            m_currentType = static_cast<Type>(top.types[i]);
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

int DeepEnumerator::entryDirFd() const { return m_currentDirFd >= 0 ? m_currentDirFd : AT_FDCWD; }

const char *DeepEnumerator::entryNameForFd() const
{
    return m_currentPath.constData() + (m_currentDirFd >= 0 ? m_currentNameOffset : 0);
}

bool DeepEnumerator::isDirectoryFollowingLinks() const
{
    switch (m_currentType) {
    case Type::Directory: return true;
    case Type::SymbolicLink: {
        struct stat st;
        return ::fstatat(entryDirFd(), entryNameForFd(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    default: return false;
    }
}

std::optional<qint64> DeepEnumerator::fileSize() const
{
    struct stat st;
    if (!m_haveCurrent || ::fstatat(entryDirFd(), entryNameForFd(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return qint64(st.st_size);
}

}
