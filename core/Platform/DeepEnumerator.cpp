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
    m_valid = pushLevel(native);
}

bool DeepEnumerator::pushLevel(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    const int dfd = ::dirfd(dir);
    Level level;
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
        pushLevel(m_currentPath); // an unreadable folder is simply not entered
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
            m_haveCurrent = true;
            return true;
        }
        m_stack.pop_back();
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

bool DeepEnumerator::isDirectoryFollowingLinks() const
{
    switch (m_currentType) {
    case Type::Directory: return true;
    case Type::SymbolicLink: {
        struct stat st;
        return ::stat(m_currentPath.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    default: return false;
    }
}

std::optional<qint64> DeepEnumerator::fileSize() const
{
    struct stat st;
    if (!m_haveCurrent || ::lstat(m_currentPath.constData(), &st) != 0)
        return std::nullopt;
    return qint64(st.st_size);
}

}
