#include "Platform/Folders/Trash.h"

#include "Platform/Files/FileIdentity.h"
#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Files/MoveItem.h"
#include "Platform/Files/OpenFolder.h"
#include "Platform/Files/WholeFileWrite.h"
#include "Platform/Folders/KeptFolders.h"
#include "Platform/Folders/MountsBelow.h"
#include "Platform/Mounts/MountTable.h"
#include "Platform/System/Clock.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __APPLE__
#include <sys/param.h>
#endif

#include <optional>

namespace Platform {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The item as the move finds it: the folder holding it, reached from the place it was listed
// in one folder at a time without following a link and held open, and the item's own name
// and status there. Only findItem() makes one, so the last step of a move, which differs by
// system, never starts from a path.
struct FoundItem
{
    OpenFolder folder;
    struct stat folderStatus = {};
    QString name;
    struct stat status = {};
    // Its real place: the listed place's real path, then the names below it, which are real
    // folders as just opened.
    QByteArray realPath;
    // Set by a move that failed after the item left its place (it could not be put back): its
    // name missing then tells no other program's doing.
    mutable bool leftItsPlace = false;
    // For a folder: the mount table's generation before it was looked at for mounts.
    quint64 mountsSeen = 0;
};

// Why the walk could not go on at `path`, a folder on the way.
QString blockedReason(int code, const QString &path)
{
    switch (code) {
    case ELOOP:
        return QStringLiteral("\"%1\" is now a symbolic link, which is never followed.").arg(path);
    case ENOTDIR:
        return QStringLiteral("\"%1\" is no longer a folder.").arg(path);
    case ENOENT:
        return QStringLiteral("\"%1\" does not exist.").arg(path);
    default:
        return QStringLiteral("\"%1\": %2").arg(path, errorText(code));
    }
}

// Walks from `base` (followed: the caller trusts the place it listed) down to the item named
// by `parts`, and decides there, at the move, whether it may go. *gone tells a failure where
// nothing stood below `base` on the way, the item's own name included: a link in a folder's
// place is ELOOP, never ENOENT, since no link is followed there.
bool findItem(const QString &base, const QStringList &parts, const KeptFolders *keep, FoundItem *found, QString *error,
              bool *gone)
{
    OpenFolder folder = OpenFolder::trusted(base);
    if (!folder.isOpen())
        return fail(error, blockedReason(folder.error(), base));
    QString walked = base == u'/' ? QString() : base;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        walked += u'/' + parts.at(i);
        OpenFolder next = folder.passage(parts.at(i));
        if (!next.isOpen()) {
            *gone = next.error() == ENOENT;
            return fail(error, blockedReason(next.error(), walked));
        }
        folder = std::move(next);
    }
    found->name = parts.last();
    walked += u'/' + found->name;
    if (::fstatat(folder.descriptor(), QFile::encodeName(found->name).constData(), &found->status, AT_SYMLINK_NOFOLLOW)
        != 0) {
        *gone = errno == ENOENT;
        return fail(error, blockedReason(errno, walked));
    }
    if (::fstat(folder.descriptor(), &found->folderStatus) != 0)
        return fail(error, errorText(errno));
    if (keep) {
        const QString reason = keep->reasonToKeep(folder.descriptor(), found->name);
        if (!reason.isEmpty())
            return fail(error, reason);
    }
    // Whoever asks, and whatever is kept: a mount below the item would go with it.
    if (S_ISDIR(found->status.st_mode))
        found->mountsSeen = MountTable::watched().generation;
    const MountsBelow::ShownKept shownKept = [keep](const MountsBelow::Held &held) {
        return keep ? keep->shownBy(held) : QString();
    };
    if (const QString reason = MountsBelow::reasonToKeep(folder.descriptor(), found->name, found->status,
                                                         found->folderStatus, walked, shownKept);
        !reason.isEmpty())
        return fail(error, reason);
    QString realBase = QFileInfo(base).canonicalFilePath();
    if (realBase.isEmpty())
        realBase = base;
    const QString below = parts.join(u'/');
    found->realPath = QFile::encodeName(realBase == u'/' ? u'/' + below : realBase + u'/' + below);
    found->folder = std::move(folder);
    return true;
}

#ifdef __APPLE__
// The system's Trash takes a path, so it is given the one the system itself tells for the
// opened folder (no link in it), and only while that path still leads to the opened folder
// and to the item found there.
bool placeInTrash(const FoundItem &item, QString *trashedPath, QString *error)
{
    char folderPath[MAXPATHLEN] = {};
    if (::fcntl(item.folder.descriptor(), F_GETPATH, folderPath) != 0)
        return fail(error, errorText(errno));
    const QByteArray itemPath = QByteArray(folderPath) + '/' + QFile::encodeName(item.name);
    struct stat folderNow = {};
    struct stat itemNow = {};
    if (::lstat(folderPath, &folderNow) != 0 || FileIdentity::of(folderNow) != FileIdentity::of(item.folderStatus)
        || ::lstat(itemPath.constData(), &itemNow) != 0 || FileIdentity::of(itemNow) != FileIdentity::of(item.status))
        return fail(error, QStringLiteral("it changed place while it was being moved."));
    QFile file(QFile::decodeName(itemPath));
    if (!file.moveToTrash()) {
        const QString reason = file.errorString();
        return fail(error, reason.isEmpty() ? QStringLiteral("unknown error") : reason);
    }
    if (trashedPath)
        *trashedPath = file.fileName();
    return true;
}
#else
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

// A Trash held open: its files and info folders, and where it lies, for the words that name it.
struct TrashFolders
{
    OpenFolder files;
    OpenFolder infos;
    QByteArray path;
};

// A folder of our own in a volume's Trash, `name` in `parent`: made (only for us) when missing,
// and taken only when what that name opens, never through a link, belongs to us and, with
// `closed`, lets no one else in. Whoever owns the folder above may rename what lies there at any
// moment, so the checks are made on the opened folder itself, the one that is then used.
OpenFolder ownFolder(const OpenFolder &parent, const QString &name, const QByteArray &path, bool closed, QString *why)
{
    OpenFolder folder = parent.subfolder(name, true, 0700);
    struct stat st = {};
    if (!folder.isOpen())
        *why = blockedReason(folder.error(), QFile::decodeName(path));
    else if (::fstat(folder.descriptor(), &st) != 0)
        *why = errorText(errno);
    else if (st.st_uid != ::getuid())
        *why = QStringLiteral("\"%1\" belongs to another user.").arg(QFile::decodeName(path));
    else if (closed && (st.st_mode & 07777) != 0700)
        *why = QStringLiteral("\"%1\" is open to other users.").arg(QFile::decodeName(path));
    else
        return folder;
    return OpenFolder();
}

std::optional<TrashFolders> ownTrash(const OpenFolder &parent, const QString &name, const QByteArray &path,
                                     QString *why)
{
    const OpenFolder trash = ownFolder(parent, name, path, true, why);
    if (!trash.isOpen())
        return std::nullopt;
    TrashFolders folders;
    folders.files = ownFolder(trash, QStringLiteral("files"), path + "/files", false, why);
    if (!folders.files.isOpen())
        return std::nullopt;
    folders.infos = ownFolder(trash, QStringLiteral("info"), path + "/info", false, why);
    if (!folders.infos.isOpen())
        return std::nullopt;
    folders.path = path;
    return folders;
}

// The Trash of the volume whose top folder is open as `top` (at `topPath`), by the desktop's
// rules: the shared ".Trash/$uid" when ".Trash" is a real folder with the sticky bit, otherwise
// ".Trash-$uid". Each folder is opened from the one above it. Nothing, with *why, when neither
// can be had.
std::optional<TrashFolders> volumeTrash(const OpenFolder &top, const QByteArray &topPath, QString *why)
{
    const QByteArray base = topPath == "/" ? QByteArray() : topPath;
    const QString uid = QString::number(::getuid());
    const OpenFolder shared = top.passage(QStringLiteral(".Trash"));
    struct stat st = {};
    if (shared.isOpen() && ::fstat(shared.descriptor(), &st) == 0 && (st.st_mode & S_ISVTX)) {
        if (auto trash = ownTrash(shared, uid, base + "/.Trash/" + uid.toUtf8(), why))
            return trash;
    }
    return ownTrash(top, QStringLiteral(".Trash-") + uid, base + "/.Trash-" + uid.toUtf8(), why);
}

// The top folder of the volume that holds the open `folder`: the highest folder above it on
// the same mount (`ground`), climbed to by ".." from the folder itself, so that no path can lead
// elsewhere. *levels tells how far above `folder` it lies; at 0 the top is `folder` itself and
// what is returned is closed. Closed with *levels < 0 where the way up cannot be passed.
OpenFolder volumeTop(const OpenFolder &folder, const MountTable::Ground &ground, int *levels)
{
    constexpr int kMostLevels = 4096;
    OpenFolder top;
    *levels = 0;
    for (; *levels < kMostLevels; ++*levels) {
        const OpenFolder &here = top.isOpen() ? top : folder;
        OpenFolder up = here.parent();
        struct stat hereStatus = {};
        struct stat upStatus = {};
        if (!up.isOpen() || ::fstat(here.descriptor(), &hereStatus) != 0 || ::fstat(up.descriptor(), &upStatus) != 0)
            break;
        // The root folder is its own parent.
        if (FileIdentity::of(hereStatus) == FileIdentity::of(upStatus))
            return top;
        const std::optional<MountTable::Ground> upGround = MountTable::groundOf(up.descriptor());
        if (!upGround)
            break;
        if (*upGround != ground)
            return top;
        top = std::move(up);
    }
    *levels = -1;
    return OpenFolder();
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

// A mount made inside a folder after it was looked at and before it moved has travelled into the
// Trash with it, where emptying the Trash would delete through the mount what it shows. So the
// folder that landed as `unique` in the Trash's files folder is looked at again: one that now
// holds a mount (or whose mounts cannot be known) is put back where it was, its information
// file gone, and the move fails with why. Where it cannot be put back it stays in the Trash,
// still restorable, and the failure names the mount and where the folder now lies.
bool stillHoldsNoMount(const FoundItem &item, const OpenFolder &files, const OpenFolder &infos,
                       const QByteArray &unique, const QByteArray &landed, QString *error)
{
    // The rename told the system of no change of mounts, though one it carried moved with it: a
    // table read after the look may name such a mount where the folder was, so it is read again.
    // Where the table the look used is still the last one read, and no change has been told
    // since, no mount was made at all, and none is read for.
    if (MountTable::watched().generation != item.mountsSeen)
        MountTable::watched(true);
    struct stat filesStatus = {};
    struct stat now = {};
    QString reason;
    if (::fstat(files.descriptor(), &filesStatus) != 0
        || ::fstatat(files.descriptor(), unique.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        reason = QStringLiteral("it cannot be looked at in the Trash: %1").arg(errorText(errno));
    else
        reason = MountsBelow::reasonToKeep(files.descriptor(), QFile::decodeName(unique), now, filesStatus,
                                           QFile::decodeName(landed));
    if (reason.isEmpty())
        return true;
    const QByteArray name = QFile::encodeName(item.name);
    const Result<> back =
        renameWithoutReplacing(files.descriptor(), unique.constData(), item.folder.descriptor(), name.constData());
    if (back) {
        ::unlinkat(infos.descriptor(), (unique + ".trashinfo").constData(), 0);
        // The mount is named where it now lies, back in its place.
        MountTable::watched(true);
        struct stat back = {};
        if (::fstatat(item.folder.descriptor(), name.constData(), &back, AT_SYMLINK_NOFOLLOW) == 0) {
            const QString again = MountsBelow::reasonToKeep(item.folder.descriptor(), item.name, back,
                                                            item.folderStatus, QFile::decodeName(item.realPath));
            if (!again.isEmpty())
                reason = again;
        }
        return fail(error, QStringLiteral("it changed while it was being moved, and was put back where it was: %1")
                               .arg(reason));
    }
    const int code = errno;
    item.leftItsPlace = true;
    return fail(error, QStringLiteral("it changed while it was being moved and now lies in the Trash at \"%1\", "
                                      "where it cannot stay (it cannot be put back: %2): %3")
                           .arg(QFile::decodeName(landed), errorText(code), reason));
}

// The desktop Trash's own protocol: claim a unique information file first, holding the item's
// original place, then rename the item into files/. `recorded` is that place as
// the information file holds it: the whole path, or for a volume's Trash the path below the
// volume's top folder. It is percent-encoded as the desktop Trash requires, so a line break or
// a "%" in a name comes back unchanged. The item is renamed out of its open folder, so that
// no link put on its way since it was found can steer the move.
bool moveIntoTrash(const FoundItem &item, const TrashFolders &trash, const QByteArray &recorded, QString *trashedPath,
                   QString *error)
{
    if (SystemCall::forTesting().trashChosen)
        SystemCall::forTesting().trashChosen();
    const OpenFolder &files = trash.files;
    const OpenFolder &infos = trash.infos;
    const QByteArray name = QFile::encodeName(item.name);
    const QByteArray info =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(QFile::decodeName(recorded), "/") + "\nDeletionDate="
        + Clock::now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "\n";
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QByteArray unique = trashedName(item.name, attempt);
        const QByteArray infoName = unique + ".trashinfo";
        // The information file takes its name whole and only where none stands: one another
        // program claimed meanwhile is never replaced, its name is passed over. It is not
        // waited onto the disk: a wait per item made a clean of thousands of items several
        // times slower, and the item's own move is not waited for either.
        bool made = false;
        const auto contents = [&](const PieceWriter &write) {
            made = true;
            return write(info);
        };
        const Result<> written = writeFileWhole(infos.descriptor(), infoName.constData(), contents,
                                                {.naming = Naming::withoutReplacing, .mode = 0600, .synced = false});
        if (written.error() == EEXIST)
            continue;
        if (!written && !made) // the folder would take no file at all
            return fail(error, written.text());
        if (!written)
            return fail(error,
                        QStringLiteral("the Trash's information file cannot be written: %1").arg(written.text()));
        // A name taken in files/ without its information file (left by another program) is
        // passed over like a taken information file: nothing in the Trash is ever replaced.
        if (const Result<> moved = renameWithoutReplacing(item.folder.descriptor(), name.constData(),
                                                          files.descriptor(), unique.constData());
            !moved) {
            const int code = moved.error();
            ::unlinkat(infos.descriptor(), infoName.constData(), 0);
            if (code == EEXIST)
                continue;
            // Where the mounts cannot be told apart, a bind mount of the Trash's own disk shows
            // only here.
            if (code == EXDEV)
                return fail(error, QStringLiteral("it lies on another mount than the Trash \"%1\", and a move to "
                                                  "the Trash never copies.")
                                       .arg(QFile::decodeName(trash.path)));
            return fail(error, errorText(code));
        }
        const QByteArray landed = trash.path + "/files/" + unique;
        if (S_ISDIR(item.status.st_mode) && !stillHoldsNoMount(item, files, infos, unique, landed, error))
            return false;
        if (trashedPath)
            *trashedPath = QFile::decodeName(landed);
        return true;
    }
    return fail(error, QStringLiteral("no free name in the Trash."));
}

// Every move to the Trash is made here rather than by Qt, whose information files name the
// item unencoded (a line break cuts the name, "%20" turns into a space on restoring) and which
// gives up badly on long names. Items on the home Trash's volume go there; items elsewhere go
// to their own volume's Trash, since a move across volumes would be a copy.
bool placeInTrash(const FoundItem &item, QString *trashedPath, QString *error)
{
    // Without the data folder there is no home Trash to find the item in; refuse rather than
    // misplace it.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return fail(error, QStringLiteral("the data folder \"%1\" cannot be made.").arg(dataHome));
    const QString homeTrashPath = homeTrashFolder();
    if (!prepareHomeTrash(homeTrashPath, error))
        return false;
    const QByteArray homeTrash = QFile::encodeName(homeTrashPath);
    TrashFolders home{OpenFolder(homeTrashPath + QStringLiteral("/files")),
                      OpenFolder(homeTrashPath + QStringLiteral("/info")), homeTrash};
    const std::optional<MountTable::Ground> homeGround =
        home.files.isOpen() ? MountTable::groundOf(home.files.descriptor()) : std::nullopt;
    const std::optional<MountTable::Ground> itemGround = MountTable::groundOf(item.folder.descriptor());
    if (!homeGround || !itemGround)
        return fail(error, errorText(errno));
    if (*itemGround == *homeGround) {
        if (!home.infos.isOpen())
            return fail(error, QStringLiteral("the Trash folder \"%1\" cannot be opened: %2")
                                   .arg(homeTrashPath, errorText(home.infos.error())));
        return moveIntoTrash(item, home, item.realPath, trashedPath, error);
    }

    // The item goes to the Trash at the top of the mount that holds it: another volume's, or
    // where the home Trash's own disk is shown by another mount (a bind mount), since a rename
    // does not cross from one mount to another even of one disk. Without the mount's identity
    // such a mount cannot be told from the home Trash's own.
    if (itemGround->device == homeGround->device && !itemGround->mountId)
        return fail(error, QStringLiteral("it lies on another mount of the home Trash's disk, and where that "
                                          "mount starts cannot be known."));
    int levels = 0;
    const OpenFolder climbed = volumeTop(item.folder, *itemGround, &levels);
    QByteArray top = item.realPath.left(qMax<qsizetype>(item.realPath.lastIndexOf('/'), 1));
    for (int level = 0; level < levels; ++level)
        top = top.left(qMax<qsizetype>(top.lastIndexOf('/'), 1));
    if (levels < 0)
        return fail(error,
                    QStringLiteral("the top of its volume cannot be reached from \"%1\".").arg(QFile::decodeName(top)));
    QString why;
    const auto trash = volumeTrash(levels > 0 ? climbed : item.folder, top, &why);
    if (!trash)
        return fail(
            error, QStringLiteral("no Trash can be made on the volume at \"%1\": %2").arg(QFile::decodeName(top), why));
    const QByteArray recorded = top == "/" ? item.realPath.mid(1) : item.realPath.mid(top.size() + 1);
    return moveIntoTrash(item, *trash, recorded, trashedPath, error);
}
#endif

}

bool moveToTrash(const QString &path, QString *trashedPath, QString *error)
{
    if (path.isEmpty())
        return fail(error, QStringLiteral("\"%1\" does not exist.").arg(path));
    const QFileInfo info(QDir::cleanPath(path));
    TrashedItem trashed;
    if (!moveToTrashWithin(info.absolutePath(), info.absoluteFilePath(), nullptr, &trashed, error))
        return false;
    if (trashedPath)
        *trashedPath = trashed.path;
    return true;
}

bool moveToTrashWithin(const QString &base, const QString &path, const KeptFolders *keep, TrashedItem *trashed,
                       QString *error, TrashFailure *failure)
{
    if (failure)
        *failure = TrashFailure::refused;
    const QString cannot = cannotMoveText(path, QString());
    const QString top = QDir::cleanPath(base);
    if (path.isEmpty() || !QDir::isAbsolutePath(top))
        return fail(error, cannot + QStringLiteral("it is not an item inside a folder."));
    const QString prefix = top == u'/' ? top : top + u'/';
    QStringList parts = path.startsWith(prefix) ? path.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts)
                                                : QStringList();
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty() && path.startsWith(top))
        return fail(error, cannot + QStringLiteral("it is not an item inside a folder."));
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return fail(error, cannot + QStringLiteral("it does not lie inside \"%1\".").arg(top));
    // Whether the item is there, and what stands on its way, is found by the walk itself: a
    // look along the path would follow a link put where a folder was.
    FoundItem item;
    QString reason;
    QString trashedPath;
    bool gone = false;
    if (!findItem(top, parts, keep, &item, &reason, &gone)) {
        if (failure && gone)
            *failure = TrashFailure::gone;
        return fail(error, cannot + reason);
    }
    if (!placeInTrash(item, &trashedPath, &reason)) {
        // Taken away between the look and the move: the item's name is what tells.
        struct stat now = {};
        if (failure && !item.leftItsPlace
            && ::fstatat(item.folder.descriptor(), QFile::encodeName(item.name).constData(), &now, AT_SYMLINK_NOFOLLOW)
                   != 0
            && errno == ENOENT)
            *failure = TrashFailure::gone;
        return fail(error, cannot + reason);
    }
    if (failure)
        *failure = TrashFailure::none;
    if (trashed) {
        trashed->path = trashedPath;
        trashed->isFolder = S_ISDIR(item.status.st_mode);
        trashed->ownBytes = trashed->isFolder ? 0 : qint64(item.status.st_size);
    }
    return true;
}

QString cannotMoveText(const QString &path, const QString &why)
{
    return QStringLiteral("Cannot move \"%1\" to the Trash: ").arg(path) + why;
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
