/*
 * Places odd things where a program expects a file, chosen by the name passed to place. Named
 * pipes and symbolic links are made with the plain system calls, and the rest through Qt or
 * TestFiles.
 */
#include "HostileFile.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace HostileFile {

bool makeLink(const QString &target, const QString &at)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

bool makePipe(const QString &at)
{
    return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
}

bool place(const QString &what, const QString &at, qint64 bound, const QString &target)
{
    if (what == QLatin1String("pipe"))
        return makePipe(at);
    if (what == QLatin1String("link to /dev/zero"))
        return makeLink(QStringLiteral("/dev/zero"), at);
    // The pipe sits next to the link, at `at` with ".pipe" added.
    if (what == QLatin1String("link to a pipe"))
        return makePipe(at + QStringLiteral(".pipe")) && makeLink(at + QStringLiteral(".pipe"), at);
    if (what == QLatin1String("folder"))
        return QDir().mkpath(at);
    if (what == QLatin1String("file past the bound")) {
        // Sparse: no room taken on the disk.
        QFile file(at);
        // With a bound of 1024 the file is 1025 bytes long.
        return file.open(QIODevice::WriteOnly) && file.resize(bound + 1);
    }
    if (what == QLatin1String("dangling link"))
        return makeLink(at + QStringLiteral(".nowhere"), at);
    // A link to its own path, so following it fails with too many levels of links.
    if (what == QLatin1String("loop of links"))
        return makeLink(at, at);
    if (what == QLatin1String("link out"))
        return makeLink(target, at);
    if (what == QLatin1String("cut short"))
        return TestFiles::write(at, "{\"customSources\":");
    // Only the owner's write right is kept, so the file cannot be opened for reading by its owner.
    if (what == QLatin1String("unreadable"))
        return TestFiles::write(at, "{}") && QFile::setPermissions(at, QFileDevice::WriteOwner);
    return TestFiles::write(at, "{}");
}

}
