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

Result<> fail(const QString &path, int code)
{
    return Result<>::failed(code, QStringLiteral("Cannot write \"%1\": %2").arg(path, errorText(code)));
}

// The file's folder as its caller named it, links on the way followed. Read-only where it can
// be read, so that the new name can be synced; else only to pass through, which is all that
// writing in it needs.
Result<FileDescriptor> openFolderOf(const QByteArray &folder)
{
    FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
#if SORVANE_LINUX_CALLS
    if (!dir && errno == EACCES)
        dir.reset(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
#endif
    if (!dir)
        return Result<FileDescriptor>::failed(errno);
    return dir;
}

} // namespace

Result<> saveAtomically(const QString &path, const QByteArray &bytes)
{
    return saveAtomically(path, [&bytes](const PieceWriter &write) { return write(bytes); });
}

Result<> saveAtomically(const QString &path, const ContentProducer &produce, const std::function<bool()> &mayName)
{
    const QFileInfo target(path);
    if (path.isEmpty() || target.fileName().isEmpty())
        return fail(path, ENOENT);
    const Result<FileDescriptor> folder = openFolderOf(QFile::encodeName(target.absolutePath()));
    if (!folder)
        return fail(path, folder.error());
    const Result<> written = writeFileWhole(folder->get(), QFile::encodeName(target.fileName()).constData(), produce,
                                            {.naming = Naming::replacing, .keepPermissions = true, .mayName = mayName});
    return written ? written : fail(path, written.error());
}

}
