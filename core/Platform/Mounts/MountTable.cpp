#include "Platform/Mounts/MountTable.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Text/PathText.h"
#include "Platform/Text/SystemError.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#if SORVANE_LINUX_CALLS
#include <sys/sysmacros.h>
#endif

namespace Platform {

namespace {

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

// Far more than the mounts of any machine take (a line is about 100 bytes): a table larger
// than this is not one to decide by.
constexpr qint64 kMostBytes = 4 * 1024 * 1024;

#if SORVANE_LINUX_CALLS
const char kSystemTable[] = "/proc/self/mountinfo";
#endif

// The text of the open table, from its start, when it is a regular file of at most kMostBytes:
// a kernel file tells no size, so it is read to its end or one byte past the bound.
std::optional<QByteArray> readOpened(int fd, const QString &path, QString *why)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = QStringLiteral("\"%1\" is not a regular file.").arg(path);
        return std::nullopt;
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        *why = QStringLiteral("\"%1\" cannot be read: %2").arg(path, errorText(errno));
        return std::nullopt;
    }
    QByteArray text;
    char piece[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = QStringLiteral("\"%1\" cannot be read: %2").arg(path, errorText(errno));
            return std::nullopt;
        }
        if (got == 0)
            return text;
        text.append(piece, got);
        if (text.size() > kMostBytes) {
            *why = tooLargeText(path, kMostBytes);
            return std::nullopt;
        }
    }
}

// The table at `source` (a test's); nothing, with *why, where it cannot be read whole.
std::optional<QByteArray> readTable(const QString &source, QString *why)
{
    // Without blocking: a named pipe put at a test's source opens and reads nothing.
    FileDescriptor fd(::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.isOpen()) {
        *why = QStringLiteral("\"%1\" cannot be opened: %2").arg(source, errorText(errno));
        return std::nullopt;
    }
    return readOpened(fd.get(), source, why);
}

struct Watch
{
    QMutex mutex;
    QString testSource;
    FileDescriptor fd; // the system's table, held open to be told of changes
    pid_t owner = 0;   // the process that opened it
    MountTable::Snapshot snapshot;
};

Watch &theWatch()
{
    static Watch watch;
    return watch;
}

MountTable::Snapshot snapshotOf(Watch &watch, const std::optional<QByteArray> &text, const QString &why)
{
    MountTable::Snapshot next;
    next.generation = watch.snapshot.generation + 1;
    next.known = text.has_value();
    next.whyUnknown = text ? QString() : why;
    next.table = std::make_shared<const MountTable>(text ? MountTable::parse(*text) : MountTable());
    watch.snapshot = next;
    return next;
}

}

MountTable::Snapshot MountTable::watched(bool readAgain)
{
    Watch &watch = theWatch();
    const QMutexLocker lock(&watch.mutex);
    if (!watch.testSource.isEmpty()) {
        QString why;
        const std::optional<QByteArray> text = readTable(watch.testSource, &why);
        return snapshotOf(watch, text, why);
    }
#if SORVANE_LINUX_CALLS
    // The table is read again only when the kernel tells a change (or the descriptor belongs to
    // the process this one was forked from, whose mounts may differ).
    if (!readAgain && watch.fd.isOpen() && watch.owner == ::getpid()) {
        struct pollfd changed = {watch.fd.get(), POLLPRI, 0};
        const int told = ::poll(&changed, 1, 0);
        if (told == 0 || (told > 0 && !(changed.revents & (POLLPRI | POLLERR | POLLNVAL))))
            return watch.snapshot;
    }
    const int opened = ::open(kSystemTable, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const int code = errno;
    watch.fd.reset(opened);
    watch.owner = ::getpid();
    QString why;
    std::optional<QByteArray> text;
    if (!watch.fd.isOpen())
        why = QStringLiteral("\"%1\" cannot be opened: %2").arg(QString::fromLatin1(kSystemTable), errorText(code));
    else
        text = readOpened(watch.fd.get(), QString::fromLatin1(kSystemTable), &why);
    if (!text)
        watch.fd.reset(); // opened again at the next look
    return snapshotOf(watch, text, why);
#else
    // Nothing to be told of: what there is to know is known once.
    Q_UNUSED(readAgain);
    if (watch.snapshot.table)
        return watch.snapshot;
    return snapshotOf(watch, std::nullopt, QStringLiteral("this system tells no mount table."));
#endif
}

void MountTable::setSourceForTesting(const QString &path)
{
    Watch &watch = theWatch();
    const QMutexLocker lock(&watch.mutex);
    watch.testSource = path;
    watch.fd.reset();
    watch.snapshot.table.reset();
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
        bool parentIsNumber = false;
        mount.parentId = fields.value(1).toULongLong(&parentIsNumber);
        const qsizetype separator = isNumber && parentIsNumber && fields.size() >= 10 ? fields.indexOf("-", 6) : -1;
        if (separator < 0 || separator + 1 >= fields.size())
            continue;
        mount.fileSystem = fields.at(2);
        mount.type = fields.at(separator + 1);
        mount.root = decoded(fields.at(3));
        mount.point = decoded(fields.at(4));
        if (mount.root.startsWith(u'/') && mount.point.startsWith(u'/'))
            table.m_mounts.append(std::move(mount));
    }
    // A mount point is a folder of the parent mount's file system: known there by the parent's
    // root and the path below the parent's point.
    QHash<quint64, qsizetype> byId;
    for (qsizetype i = 0; i < table.m_mounts.size(); ++i)
        byId.insert(table.m_mounts.at(i).id, i);
    table.m_attachedAt.reserve(table.m_mounts.size());
    for (const Mount &mount : std::as_const(table.m_mounts)) {
        const auto parent = byId.constFind(mount.parentId);
        std::optional<Place> at;
        if (parent != byId.cend() && mount.parentId != mount.id) {
            const Mount &on = table.m_mounts.at(*parent);
            if (const std::optional<QString> below = relativeBelow(mount.point, on.point))
                at = Place{on.fileSystem, joinedPath(on.root, *below)};
        }
        table.m_attachedAt.append(at);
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

QList<MountTable::Mount> MountTable::mountedAtOrBelow(const Place &place) const
{
    // The mounts made on the place, and those made on them in turn: they travel together.
    QSet<quint64> held;
    for (qsizetype i = 0; i < m_mounts.size(); ++i) {
        const std::optional<Place> &at = m_attachedAt.at(i);
        if (at && liesAtOrBelow(*at, place))
            held.insert(m_mounts.at(i).id);
    }
    for (qsizetype added = held.size(); added > 0;) {
        added = 0;
        for (const Mount &mount : m_mounts) {
            if (held.contains(mount.parentId) && !held.contains(mount.id)) {
                held.insert(mount.id);
                ++added;
            }
        }
    }
    QList<Mount> found;
    for (const Mount &mount : m_mounts) {
        if (held.contains(mount.id))
            found.append(mount);
    }
    return found;
}

std::optional<MountTable::Mount> MountTable::mountWithId(quint64 mountId) const
{
    for (const Mount &mount : m_mounts)
        if (mount.id == mountId)
            return mount;
    return std::nullopt;
}

bool MountTable::liesAtOrBelow(const Place &place, const Place &base)
{
    return place.fileSystem == base.fileSystem && relativeBelow(place.path, base.path).has_value();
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
    return Status{FileIdentity{quint64(makedev(st.stx_dev_major, st.stx_dev_minor)), quint64(st.stx_ino)},
                  quint64(st.stx_mnt_id), S_ISDIR(st.stx_mode)};
#else
    Q_UNUSED(folderFd);
    Q_UNUSED(name);
    return std::nullopt;
#endif
}

bool MountTable::isMountPoint(int folderFd, const QByteArray &name)
{
    const std::optional<Status> itemSeen = statusAt(folderFd, name);
    const std::optional<Status> folderSeen = statusAt(folderFd, QByteArray());
    if (itemSeen && folderSeen)
        return itemSeen->mountId != folderSeen->mountId;
    struct stat itemStatus;
    struct stat folderStatus;
    return ::fstatat(folderFd, name.constData(), &itemStatus, AT_SYMLINK_NOFOLLOW) == 0
           && ::fstat(folderFd, &folderStatus) == 0 && itemStatus.st_dev != folderStatus.st_dev;
}

std::optional<MountTable::Ground> MountTable::groundOf(int fd)
{
    if (const std::optional<Status> seen = statusAt(fd, QByteArray()))
        return Ground{seen->id.device, seen->mountId};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return Ground{quint64(st.st_dev), std::nullopt};
}

}
