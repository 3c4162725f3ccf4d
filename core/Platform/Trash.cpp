#include "Platform/Trash.h"

#include "Platform/Clock.h"
#include "Platform/KeptFolders.h"
#include "Platform/SystemError.h"
#include "Platform/SystemFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#endif

namespace Platform {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

#ifdef Q_OS_LINUX
// Longest name (in bytes) an item keeps in the Trash: its information file adds ".trashinfo",
// and the file system allows 255 bytes. Longer names are shortened there; the information file
// keeps the whole original path.
constexpr qsizetype kLongestTrashedName = 200;

bool isFolderOrMissing(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    return !info.exists() || info.isDir();
}

// The home Trash as the desktop expects it: <data>/Trash with files/ and info/ folders. Made
// when missing; a Trash or a part of it that is something else than a folder is refused.
bool prepareHomeTrash(const QString &trash, QString *error)
{
    for (const QString &part : {trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info")}) {
        if (!isFolderOrMissing(part))
            return fail(error, QStringLiteral("the Trash folder \"%1\" is not a folder.").arg(part));
    }
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return fail(error, QStringLiteral("the Trash folder \"%1\" cannot be made.").arg(trash));
    return true;
}

bool deviceOf(const QByteArray &path, dev_t *device)
{
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    *device = st.st_dev;
    return true;
}

// A folder of our own in a volume's Trash: made (only for us) when missing, and taken only when
// it is a real folder that belongs to us — never a link someone planted there.
bool ownFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st = {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The Trash of the volume whose top folder is `top`, by the desktop's rules: the shared
// "$top/.Trash/$uid" when ".Trash" is a real folder with the sticky bit, otherwise
// "$top/.Trash-$uid". Nothing when neither can be had.
std::optional<QByteArray> volumeTrash(const QByteArray &top)
{
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(::getuid());
    QList<QByteArray> candidates;
    struct stat shared = {};
    const QByteArray sharedPath = base + "/.Trash";
    if (::lstat(sharedPath.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX))
        candidates.append(sharedPath + '/' + uid);
    candidates.append(base + "/.Trash-" + uid);
    for (const QByteArray &trash : std::as_const(candidates)) {
        if (ownFolder(trash) && ownFolder(trash + "/files") && ownFolder(trash + "/info"))
            return trash;
    }
    return std::nullopt;
}

// The top folder of the volume holding `folder` (a canonical path): the highest folder above
// it on the same device.
QByteArray volumeTop(const QByteArray &folder, dev_t device)
{
    QByteArray top = folder;
    while (top != "/") {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
        dev_t parentDevice = 0;
        if (!deviceOf(parent, &parentDevice) || parentDevice != device)
            break;
        top = parent;
    }
    return top;
}

// A name for the item in the Trash: its own name, cut to fit and numbered when taken.
QByteArray trashedName(const QString &name, int attempt)
{
    QString head = name;
    const QByteArray suffix = attempt == 0 ? QByteArray() : " (" + QByteArray::number(attempt) + ")";
    while (head.toUtf8().size() + suffix.size() > kLongestTrashedName)
        head.chop(head.size() > 1 && head.at(head.size() - 1).isLowSurrogate() ? 2 : 1);
    return QFile::encodeName(head) + suffix;
}

// A descriptor that is closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Why the folder `name` below `parent` cannot be opened without following a link.
QString notAFolderReason(int parent, const QByteArray &name, int code, const QString &path)
{
    struct stat st = {};
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return QStringLiteral("\"%1\" is now a symbolic link, which is never followed.").arg(path);
    if (code == ENOTDIR)
        return QStringLiteral("\"%1\" is no longer a folder.").arg(path);
    return QStringLiteral("\"%1\": %2").arg(path, errorText(code));
}

// The desktop Trash's own protocol: claim a unique information file first (O_EXCL), write the
// item's original place into it, then rename the item into files/. `recorded` is that place as
// the information file holds it: the whole path, or for a volume's Trash the path below the
// volume's top folder. It is percent-encoded as the desktop Trash requires, so a line break or
// a "%" in a name comes back unchanged. The item is renamed out of the folder open as
// `folderFd`, so that no link put on its way since it was checked can steer the move.
bool moveIntoTrash(int folderFd, const QString &name, const QByteArray &trash, const QByteArray &recorded,
                   QString *trashedPath, QString *error)
{
    const Descriptor files(::open((trash + "/files").constData(), kFolderFlags));
    const Descriptor infos(::open((trash + "/info").constData(), kFolderFlags));
    if (files.get() < 0 || infos.get() < 0)
        return fail(error, QStringLiteral("the Trash folder \"%1\" cannot be opened: %2")
                               .arg(QFile::decodeName(trash), errorText(errno)));
    const QByteArray item = QFile::encodeName(name);
    const QByteArray info = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(QFile::decodeName(recorded), "/")
                            + "\nDeletionDate="
                            + Clock::now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8()
                            + "\n";
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QByteArray unique = trashedName(name, attempt);
        const QByteArray infoName = unique + ".trashinfo";
        const int fd = ::openat(infos.get(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(error, errorText(errno));
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        const int writeError = errno;
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlinkat(infos.get(), infoName.constData(), 0);
            return fail(error, QStringLiteral("the Trash's information file cannot be written: %1")
                                   .arg(errorText(written ? EIO : writeError)));
        }
        struct stat st = {};
        if (::fstatat(files.get(), unique.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
            ::unlinkat(infos.get(), infoName.constData(), 0);
            continue;
        }
        if (::renameat(folderFd, item.constData(), files.get(), unique.constData()) != 0) {
            const int code = errno;
            ::unlinkat(infos.get(), infoName.constData(), 0);
            return fail(error, errorText(code));
        }
        if (trashedPath)
            *trashedPath = QFile::decodeName(trash + "/files/" + unique);
        return true;
    }
    return fail(error, QStringLiteral("no free name in the Trash."));
}

// Every move to the Trash is made here rather than by Qt, whose information files name the
// item unencoded (a line break cuts the name, "%20" turns into a space on restoring) and which
// gives up badly on long names. Items on the home Trash's volume go there; items elsewhere go
// to their own volume's Trash, since a move across volumes would be a copy.
//
// The folders from `base` down to the item's own are opened one by one, none of them through
// a symbolic link; the item is then renamed relative to the last one. A folder on the way that
// has become a link, or anything else than a folder, since the item was listed stops the move.
bool moveToLinuxTrash(const QString &base, const QStringList &parts, const QString &homeTrashPath,
                      const KeptFolders *keep, QString *trashedPath, QString *error)
{
    // The base is the caller's to trust: a link there is followed, as the place was listed.
    Descriptor folder(::open(QFile::encodeName(base).constData(), kFolderFlags & ~O_NOFOLLOW));
    if (folder.get() < 0)
        return fail(error, QStringLiteral("\"%1\": %2").arg(base, errorText(errno)));
    QString walked = base == u'/' ? QString() : base;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts.at(i));
        walked += u'/' + parts.at(i);
        const int next = ::openat(folder.get(), name.constData(), kFolderFlags);
        if (next < 0)
            return fail(error, notAFolderReason(folder.get(), name, errno, walked));
        folder.reset(next);
    }
    const QString name = parts.last();
    struct stat itemStat = {};
    if (::fstatat(folder.get(), QFile::encodeName(name).constData(), &itemStat, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(error, errorText(errno));
    if (keep) {
        const QString reason = keep->reasonToKeep(folder.get(), name);
        if (!reason.isEmpty())
            return fail(error, reason);
    }

    // The item's place as it is recorded for restoring: the base's real place, then the names
    // below it, which are real folders as just opened.
    QString realBase = QFileInfo(base).canonicalFilePath();
    if (realBase.isEmpty())
        realBase = base;
    const QString below = parts.join(u'/');
    const QByteArray item = QFile::encodeName(realBase == u'/' ? u'/' + below : realBase + u'/' + below);
    const QByteArray folderBytes = item.left(qMax<qsizetype>(item.lastIndexOf('/'), 1));

    struct stat folderStat = {};
    const QByteArray homeTrash = QFile::encodeName(homeTrashPath);
    dev_t homeDevice = 0;
    if (::fstat(folder.get(), &folderStat) != 0 || !deviceOf(homeTrash + "/files", &homeDevice))
        return fail(error, errorText(errno));
    if (folderStat.st_dev == homeDevice)
        return moveIntoTrash(folder.get(), name, homeTrash, item, trashedPath, error);

    const QByteArray top = volumeTop(folderBytes, folderStat.st_dev);
    const auto trash = volumeTrash(top);
    if (!trash)
        return fail(error, QStringLiteral("no Trash can be made on the volume at \"%1\".").arg(QFile::decodeName(top)));
    const QByteArray recorded = top == "/" ? item.mid(1) : item.mid(top.size() + 1);
    return moveIntoTrash(folder.get(), name, *trash, recorded, trashedPath, error);
}
#endif

}

bool moveToTrash(const QString &path, QString *trashedPath, QString *error)
{
    if (path.isEmpty())
        return fail(error, QStringLiteral("\"%1\" does not exist.").arg(path));
    const QFileInfo info(QDir::cleanPath(path));
    return moveToTrashWithin(info.absolutePath(), info.absoluteFilePath(), nullptr, trashedPath, error);
}

bool moveToTrashWithin(const QString &base, const QString &path, const KeptFolders *keep, QString *trashedPath,
                       QString *error)
{
    const QString cannot = QStringLiteral("Cannot move \"%1\" to the Trash: ").arg(path);
    const QString top = QDir::cleanPath(base);
    if (path.isEmpty() || !QDir::isAbsolutePath(top))
        return fail(error, cannot + QStringLiteral("it is not an item inside a folder."));
    const QString prefix = top == u'/' ? top : top + u'/';
    QStringList parts = path.startsWith(prefix) ? path.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts) : QStringList();
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty() && path.startsWith(top))
        return fail(error, cannot + QStringLiteral("it is not an item inside a folder."));
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return fail(error, cannot + QStringLiteral("it does not lie inside \"%1\".").arg(top));
    const QString item = prefix + parts.join(u'/');
    // exists() follows links; a dangling link is still an item to trash.
    const QFileInfo info(item);
    if (!info.exists() && !info.isSymLink())
        return fail(error, QStringLiteral("\"%1\" does not exist.").arg(path));
#ifdef Q_OS_LINUX
    // Without the data folder there is no home Trash to find the item in; refuse rather than
    // misplace it.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return fail(error, cannot + QStringLiteral("the data folder \"%1\" cannot be made.").arg(dataHome));
    const QString trash = homeTrashFolder();
    QString reason;
    if (!prepareHomeTrash(trash, &reason) || !moveToLinuxTrash(top, parts, trash, keep, trashedPath, &reason))
        return fail(error, cannot + reason);
    return true;
#else
    if (keep) {
        const QString reason = keep->reasonToKeep(item);
        if (!reason.isEmpty())
            return fail(error, cannot + reason);
    }
    QFile file(item);
    if (!file.moveToTrash()) {
        const QString reason = file.errorString();
        return fail(error, cannot + (reason.isEmpty() ? QStringLiteral("unknown error") : reason));
    }
    if (trashedPath)
        *trashedPath = file.fileName();
    return true;
#endif
}

QString homeTrashFolder()
{
#ifdef Q_OS_MACOS
    return homeDirectory() + QStringLiteral("/.Trash");
#else
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = homeDirectory() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Trash");
#endif
}

QString homeTrashFilesFolder()
{
#ifdef Q_OS_MACOS
    return homeTrashFolder();
#else
    return homeTrashFolder() + QStringLiteral("/files");
#endif
}

bool isInHomeTrash(const QString &path)
{
    const QString trash = QDir::cleanPath(homeTrashFilesFolder());
    const QString cleaned = QDir::cleanPath(path);
    return !trash.isEmpty() && (cleaned == trash || cleaned.startsWith(trash + u'/'));
}

}
