#include "Platform/Trash.h"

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

// The desktop Trash's own protocol: claim a unique information file first (O_EXCL), write the
// item's original place into it, then rename the item into files/. `recorded` is that place as
// the information file holds it: the whole path, or for a volume's Trash the path below the
// volume's top folder. It is percent-encoded as the desktop Trash requires, so a line break or
// a "%" in a name comes back unchanged.
bool moveIntoTrash(const QByteArray &item, const QString &name, const QByteArray &trash, const QByteArray &recorded,
                   QString *trashedPath, QString *error)
{
    const QByteArray info = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(QFile::decodeName(recorded), "/")
                            + "\nDeletionDate="
                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8()
                            + "\n";
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QByteArray unique = trashedName(name, attempt);
        const QByteArray infoPath = trash + "/info/" + unique + ".trashinfo";
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(error, errorText(errno));
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        const int writeError = errno;
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(infoPath.constData());
            return fail(error, QStringLiteral("the Trash's information file cannot be written: %1")
                                   .arg(errorText(written ? EIO : writeError)));
        }
        const QByteArray target = trash + "/files/" + unique;
        struct stat st = {};
        if (::lstat(target.constData(), &st) == 0 || errno != ENOENT) {
            ::unlink(infoPath.constData());
            continue;
        }
        if (::rename(item.constData(), target.constData()) != 0) {
            const int code = errno;
            ::unlink(infoPath.constData());
            return fail(error, errorText(code));
        }
        if (trashedPath)
            *trashedPath = QFile::decodeName(target);
        return true;
    }
    return fail(error, QStringLiteral("no free name in the Trash."));
}

// Every move to the Trash is made here rather than by Qt, whose information files name the
// item unencoded (a line break cuts the name, "%20" turns into a space on restoring) and which
// gives up badly on long names. Items on the home Trash's volume go there; items elsewhere go
// to their own volume's Trash, since a move across volumes would be a copy.
bool moveToLinuxTrash(const QString &path, const QString &homeTrashPath, QString *trashedPath, QString *error)
{
    const QFileInfo info(QDir::cleanPath(path));
    const QString name = info.fileName();
    if (name.isEmpty() || name == u".." || name == u".")
        return fail(error, QStringLiteral("it is not an item inside a folder."));
    // The folder holding the item, with its links resolved; the item itself is never followed.
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = info.absolutePath();
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray item = QFile::encodeName(folder == u'/' ? u'/' + name : folder + u'/' + name);

    const QByteArray homeTrash = QFile::encodeName(homeTrashPath);
    dev_t itemDevice = 0;
    dev_t homeDevice = 0;
    if (!deviceOf(folderBytes, &itemDevice) || !deviceOf(homeTrash + "/files", &homeDevice))
        return fail(error, errorText(errno));
    if (itemDevice == homeDevice)
        return moveIntoTrash(item, name, homeTrash, item, trashedPath, error);

    const QByteArray top = volumeTop(folderBytes, itemDevice);
    const auto trash = volumeTrash(top);
    if (!trash)
        return fail(error, QStringLiteral("no Trash can be made on the volume at \"%1\".").arg(QFile::decodeName(top)));
    const QByteArray below = top == "/" ? item.mid(1) : item.mid(top.size() + 1);
    return moveIntoTrash(item, name, *trash, below, trashedPath, error);
}
#endif

}

bool moveToTrash(const QString &path, QString *trashedPath, QString *error)
{
    const QFileInfo info(path);
    // exists() follows links; a dangling link is still an item to trash.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return fail(error, QStringLiteral("\"%1\" does not exist.").arg(path));
    const QString cannot = QStringLiteral("Cannot move \"%1\" to the Trash: ").arg(path);
#ifdef Q_OS_LINUX
    // Without the data folder there is no home Trash to find the item in; refuse rather than
    // misplace it.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return fail(error, cannot + QStringLiteral("the data folder \"%1\" cannot be made.").arg(dataHome));
    const QString trash = homeTrashFolder();
    QString reason;
    if (!prepareHomeTrash(trash, &reason) || !moveToLinuxTrash(path, trash, trashedPath, &reason))
        return fail(error, cannot + reason);
    return true;
#else
    QFile file(path);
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
