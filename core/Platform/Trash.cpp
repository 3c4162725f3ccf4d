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
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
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
// Longest file name (in bytes) that we leave to Qt: its trash keeps the item's own name and
// adds ".trashinfo" for the info file, and with names near the file system's 255-byte limit
// it retries for ever instead of failing.
constexpr qsizetype kLongestNameForQt = 200;

bool isFolderOrMissing(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    return !info.exists() || info.isDir();
}

// The home Trash as the desktop expects it: <data>/Trash with files/ and info/ folders. Made
// when missing; a Trash or a part of it that is something else than a folder is refused, since
// Qt would then quietly put the item below the working folder and still report success.
bool prepareHomeTrash(const QString &dataHome, QString *error)
{
    const QString trash = dataHome + QStringLiteral("/Trash");
    for (const QString &part : {trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info")}) {
        if (!isFolderOrMissing(part))
            return fail(error, QStringLiteral("the Trash folder \"%1\" is not a folder.").arg(part));
    }
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return fail(error, QStringLiteral("the Trash folder \"%1\" cannot be made.").arg(trash));
    return true;
}

// A shortened name for an item whose own name is too long for the Trash: the start of the
// name, cut on a character boundary, and a number that makes it unique.
QByteArray shortenedName(const QString &name, int attempt)
{
    QString head = name;
    const QByteArray suffix = attempt == 0 ? QByteArray() : " (" + QByteArray::number(attempt) + ")";
    while (head.toUtf8().size() + suffix.size() > kLongestNameForQt)
        head.chop(head.size() > 1 && head.at(head.size() - 1).isLowSurrogate() ? 2 : 1);
    return head.toUtf8() + suffix;
}

// The desktop Trash's own protocol, for names Qt cannot handle: claim a unique info file
// first (O_EXCL), then rename the item into files/. Works only within the home Trash's file
// system; elsewhere it fails and the item stays.
bool moveLongNameToHomeTrash(const QString &path, const QString &dataHome, QString *trashedPath, QString *error)
{
    const QByteArray trash = QFile::encodeName(dataHome + QStringLiteral("/Trash"));
    const QString name = QFileInfo(path).fileName();
    const QByteArray info = "[Trash Info]\nPath="
                            + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")
                            + "\nDeletionDate="
                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8()
                            + "\n";
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QByteArray unique = shortenedName(name, attempt);
        const QByteArray infoPath = trash + "/info/" + unique + ".trashinfo";
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(error, errorText(errno));
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        ::close(fd);
        const QByteArray target = trash + "/files/" + unique;
        if (!written || ::access(target.constData(), F_OK) == 0 || errno != ENOENT) {
            ::unlink(infoPath.constData());
            if (!written)
                return fail(error, QStringLiteral("the Trash's information file cannot be written."));
            continue;
        }
        if (::rename(QFile::encodeName(path).constData(), target.constData()) != 0) {
            const int code = errno;
            ::unlink(infoPath.constData());
            return fail(error, code == EXDEV
                                   ? QStringLiteral("its name is too long for the Trash of this volume.")
                                   : errorText(code));
        }
        if (trashedPath)
            *trashedPath = QFile::decodeName(target);
        return true;
    }
    return fail(error, QStringLiteral("no free name in the Trash."));
}

// Whether a path Qt reports for a trashed item lies in the files/ folder of a Trash: the home
// Trash or a volume's ".Trash-<uid>" / ".Trash/<uid>".
bool liesInATrash(const QString &trashed)
{
    const QString parent = QFileInfo(trashed).absolutePath();
    if (!parent.endsWith(QStringLiteral("/files")))
        return false;
    const QString trashRoot = QFileInfo(parent).absolutePath();
    const QString uid = QString::number(::getuid());
    return trashRoot.endsWith(QStringLiteral("/Trash")) || trashRoot.endsWith(QStringLiteral("/.Trash-") + uid)
           || trashRoot.endsWith(QStringLiteral("/.Trash/") + uid);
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
    // Without the data folder, Qt builds the home Trash relative to the working folder and the
    // item is lost to the file browser; refuse rather than misplace it.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return fail(error, cannot + QStringLiteral("the data folder \"%1\" cannot be made.").arg(dataHome));
    QString reason;
    if (!prepareHomeTrash(dataHome, &reason))
        return fail(error, cannot + reason);
    if (info.fileName().toUtf8().size() > kLongestNameForQt) {
        if (!moveLongNameToHomeTrash(info.absoluteFilePath(), dataHome, trashedPath, &reason))
            return fail(error, cannot + reason);
        return true;
    }
#endif
    QFile file(path);
    if (!file.moveToTrash()) {
        const QString reason = file.errorString();
        return fail(error, cannot + (reason.isEmpty() ? QStringLiteral("unknown error") : reason));
    }
#ifdef Q_OS_LINUX
    // Qt answers success even when it could not find a proper Trash and used some other
    // folder; put such an item back where it was rather than lose it.
    if (!liesInATrash(file.fileName())) {
        const bool restored = QFile::rename(file.fileName(), info.absoluteFilePath());
        return fail(error, cannot + (restored ? QStringLiteral("no usable Trash was found.")
                                              : QStringLiteral("no usable Trash was found; the item is now at \"%1\".")
                                                    .arg(file.fileName())));
    }
#endif
    if (trashedPath)
        *trashedPath = file.fileName();
    return true;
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

}
