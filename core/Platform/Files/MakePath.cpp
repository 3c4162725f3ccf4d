/*
 * Creates a folder and its missing parents: mkdir is tried first, and only when a parent is
 * missing does it recurse to the parent and try again.
 */
#include "Platform/Files/MakePath.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace Platform {

namespace {

bool isFolder(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}

Result<> makePath(const QByteArray &folder)
{
    QByteArray path = folder;
    // "a/b//" becomes "a/b"; "/" stays.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (path.isEmpty())
        return {};
    if (::mkdir(path.constData(), 0777) == 0)
        return {};
    int failure = errno;
    // stat follows links, so a link to a folder counts as the folder.
    if (failure == EEXIST)
        return isFolder(path) ? Result<>() : Result<>::failed(ENOTDIR);
    if (failure == ENOENT) {
        const qsizetype slash = path.lastIndexOf('/');
        // A name with no slash before it has no parent to make: the ENOENT stands.
        if (slash > 0) {
            if (Result<> parent = makePath(path.left(slash)); !parent)
                return parent;
            if (::mkdir(path.constData(), 0777) == 0)
                return {};
            failure = errno;
            // Made by someone else meanwhile.
            if (failure == EEXIST && isFolder(path))
                return {};
        }
    }
    return Result<>::failed(failure);
}

Result<> makePath(const QString &folder)
{
    return makePath(QFile::encodeName(folder));
}

}
