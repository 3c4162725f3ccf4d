#include "Platform/MountTable.h"

#include "Platform/LinuxCalls.h"
#include "Platform/PathText.h"
#include "Platform/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#if SORVANE_LINUX_CALLS
#include <sys/sysmacros.h>
#endif

namespace Platform {

namespace {

// Far more than the mounts of any machine take (a line is about 100 bytes); what lies past it
// is not read, and the table then holds the lines before.
constexpr qint64 kMostBytes = 4 * 1024 * 1024;

// The table writes a space, a tab, a line break and a backslash in a path as "\" and three
// octal digits.
QString decoded(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto octal = [&](qsizetype at) {
            return at < field.size() && field.at(at) >= '0' && field.at(at) <= '7' ? field.at(at) - '0' : -1;
        };
        if (field.at(i) == '\\' && octal(i + 1) >= 0 && octal(i + 2) >= 0 && octal(i + 3) >= 0) {
            bytes.append(char((octal(i + 1) << 6) | (octal(i + 2) << 3) | octal(i + 3)));
            i += 3;
        } else {
            bytes.append(field.at(i));
        }
    }
    return QFile::decodeName(bytes);
}

// `path` below `base` as the names between them ("" for `base` itself); nothing when it does
// not lie there.
std::optional<QString> relativeBelow(const QString &path, const QString &base)
{
    if (path == base)
        return QString();
    if (base == u'/')
        return path.startsWith(u'/') ? std::optional<QString>(path.mid(1)) : std::nullopt;
    if (path.size() > base.size() && path.startsWith(base) && path.at(base.size()) == u'/')
        return path.mid(base.size() + 1);
    return std::nullopt;
}

}

MountTable MountTable::current()
{
#if SORVANE_LINUX_CALLS
    // A kernel file: it tells no size, and is read to its end or to the bound.
    const QString path = QStringLiteral("/proc/self/mountinfo");
    QFile file;
    if (openRegularFile(path, file, kMostBytes) != RegularFileOpening::opened)
        return MountTable();
    return parse(file.read(kMostBytes));
#else
    return MountTable();
#endif
}

MountTable MountTable::parse(const QByteArray &text)
{
    MountTable table;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf('\n'); end >= 0; start = end + 1, end = text.indexOf('\n', start)) {
        // id, parent id, major:minor, root, mount point, options, optional fields, "-", ...
        const QList<QByteArray> fields = text.mid(start, end - start).split(' ');
        bool isNumber = false;
        Mount mount;
        mount.id = fields.value(0).toULongLong(&isNumber);
        const qsizetype separator = isNumber && fields.size() >= 10 ? fields.indexOf("-", 6) : -1;
        if (separator < 0 || separator + 1 >= fields.size())
            continue;
        mount.fileSystem = fields.at(2);
        mount.type = fields.at(separator + 1);
        mount.root = decoded(fields.at(3));
        mount.point = decoded(fields.at(4));
        if (mount.root.startsWith(u'/') && mount.point.startsWith(u'/'))
            table.m_mounts.append(std::move(mount));
    }
    return table;
}

std::optional<MountTable::Place> MountTable::placeOf(const QString &realPath, quint64 mountId) const
{
    for (const Mount &mount : m_mounts) {
        if (mount.id != mountId)
            continue;
        const std::optional<QString> below = relativeBelow(realPath, mount.point);
        if (!below)
            return std::nullopt;
        return Place{mount.fileSystem, joinedPath(mount.root, *below)};
    }
    return std::nullopt;
}

QList<MountTable::Shown> MountTable::holdersOf(const Place &place) const
{
    QList<Shown> shown;
    for (const Mount &mount : m_mounts) {
        if (mount.fileSystem != place.fileSystem)
            continue;
        // The mount shows the place's folders from its own root down.
        const std::optional<QString> below = relativeBelow(place.path, mount.root);
        if (!below || below->isEmpty())
            continue;
        QString path = mount.point;
        const QStringList names = below->split(u'/', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < names.size(); ++i) {
            shown.append({path, mount.id});
            path = joinedPath(path, names.at(i));
        }
    }
    return shown;
}

QList<MountTable::Shown> MountTable::mountedInside(const Place &place) const
{
    QList<Shown> shown;
    for (const Mount &mount : m_mounts) {
        if (mount.fileSystem != place.fileSystem)
            continue;
        const std::optional<QString> below = relativeBelow(mount.root, place.path);
        if (below && !below->isEmpty())
            shown.append({mount.point, mount.id});
    }
    return shown;
}

QByteArray MountTable::typeOf(const QByteArray &fileSystem) const
{
    for (const Mount &mount : m_mounts)
        if (mount.fileSystem == fileSystem)
            return mount.type;
    return QByteArray();
}

std::optional<MountTable::Status> MountTable::statusAt(int folderFd, const QByteArray &name)
{
#if SORVANE_LINUX_CALLS && defined(STATX_MNT_ID)
    struct statx st;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name.isEmpty() ? AT_EMPTY_PATH : 0);
    const unsigned int wanted = STATX_TYPE | STATX_INO | STATX_MNT_ID;
    if (::statx(folderFd, name.constData(), flags, wanted, &st) != 0 || (st.stx_mask & wanted) != wanted)
        return std::nullopt;
    return Status{quint64(makedev(st.stx_dev_major, st.stx_dev_minor)), quint64(st.stx_ino), quint64(st.stx_mnt_id),
                  S_ISDIR(st.stx_mode)};
#else
    Q_UNUSED(folderFd);
    Q_UNUSED(name);
    return std::nullopt;
#endif
}

std::optional<MountTable::Ground> MountTable::groundOf(int fd)
{
    if (const std::optional<Status> seen = statusAt(fd, QByteArray()))
        return Ground{seen->device, seen->mountId};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return Ground{quint64(st.st_dev), std::nullopt};
}

}
