#include "Platform/Files/AtomicSave.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Text/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>

namespace Platform {

namespace {

bool fail(QString *error, const QString &path, int code)
{
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, errorText(code));
    return false;
}

// The file's folder as its caller named it, links on the way followed. Read-only where it can
// be read, so that the new name can be synced; else only to pass through, which is all that
// writing in it needs.
FileDescriptor openFolderOf(const QByteArray &folder)
{
    FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
#if SORVANE_LINUX_CALLS
    if (!dir && errno == EACCES)
        dir.reset(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
#endif
    return dir;
}

} // namespace

bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return saveAtomically(
        path, [&bytes](const PieceWriter &write) { return write(bytes); }, error);
}

bool saveAtomically(const QString &path, const ContentProducer &produce, QString *error,
                    const std::function<bool()> &mayName)
{
    const QFileInfo target(path);
    if (path.isEmpty() || target.fileName().isEmpty())
        return fail(error, path, ENOENT);
    const FileDescriptor folder = openFolderOf(QFile::encodeName(target.absolutePath()));
    if (!folder)
        return fail(error, path, errno);
    const Result<> written = writeFileWhole(folder.get(), QFile::encodeName(target.fileName()).constData(), produce,
                                            {.naming = Naming::replacing, .keepPermissions = true, .mayName = mayName});
    return written || fail(error, path, written.error());
}

}
