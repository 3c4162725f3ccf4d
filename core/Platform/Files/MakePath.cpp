#include "Platform/Files/MakePath.h"

#include "Platform/Text/SystemError.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace Platform {

namespace {

bool failMaking(QString *error, int errorNumber)
{
    if (error)
        *error = errorText(errorNumber);
    return false;
}

bool isFolder(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}

bool makePath(const QByteArray &folder, QString *error)
{
    QByteArray path = folder;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (path.isEmpty())
        return true;
    if (::mkdir(path.constData(), 0777) == 0)
        return true;
    int failure = errno;
    if (failure == EEXIST)
        return isFolder(path) || failMaking(error, ENOTDIR);
    if (failure == ENOENT) {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash > 0 && makePath(path.left(slash), error)) {
            if (::mkdir(path.constData(), 0777) == 0)
                return true;
            failure = errno;
            if (failure == EEXIST && isFolder(path))
                return true;
        } else if (slash > 0) {
            return false; // the parent's failure is already in *error
        }
    }
    return failMaking(error, failure);
}

bool makePath(const QString &folder, QString *error)
{
    return makePath(QFile::encodeName(folder), error);
}

}
