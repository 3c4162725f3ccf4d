/*
 * Makes test trees from one text line per entry, tried in order, and stops with a warning at the
 * first that fails. build tells the entry kinds apart by their marks. It hands plain files to
 * makeFile, and names holding the escaped byte to makeNative, which works on raw bytes that a
 * QString path cannot carry. namesInListingOrder lists a folder's names unsorted.
 */
#include "FixtureTree.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FixtureTree {

bool makeFile(const QString &path, qint64 size)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Up to 64 KiB the bytes are written as 'x'; above that only the length is set, so no blocks
    // are written.
    if (size <= 65536)
        return f.write(QByteArray(size, 'x')) == size;
    return f.resize(size); // sparse: the logical size without the blocks
}

namespace {

// The path with every \xff as the byte 0xff, made (a file of `size` bytes, or a folder when
// `size` is negative) byte by byte, parents included.
bool makeNative(const QString &path, qint64 size)
{
    QByteArray native = QFile::encodeName(path);
    // The four characters \xff become one raw byte, so "a\xffb" turns into a three-byte name.
    native.replace("\\xff", "\xff");
    const QList<QByteArray> parts = native.split('/');
    QByteArray sofar;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        sofar += (i == 0 ? "" : "/") + parts.at(i);
        // The empty first piece of an absolute path is skipped, and so is the last piece when a
        // file is to be made there, so mkdir only makes folders.
        if (sofar.isEmpty() || (i + 1 == parts.size() && size >= 0))
            continue;
        if (::mkdir(sofar.constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    if (size < 0)
        return true;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

}

bool build(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        bool ok = false;
        if (entry.contains(QStringLiteral("\\xff"))) {
            const qsizetype colon = entry.lastIndexOf(u':');
            // Names with the escaped byte take only the folder and sized file forms; any other
            // shape fails.
            ok = entry.endsWith(u'/') ? makeNative(root + u'/' + entry, -1)
                 : colon > 0          ? makeNative(root + u'/' + entry.left(colon), entry.mid(colon + 1).toLongLong())
                                      : false;
        } else if (const qsizetype same = entry.indexOf(QStringLiteral("=>")); same > 0) {
            const QString name = root + u'/' + entry.left(same);
            // The target of the second name is taken relative to the root and must already exist.
            const QByteArray target = QFile::encodeName(root + u'/' + entry.mid(same + 2));
            ok = QDir().mkpath(QFileInfo(name).absolutePath())
                 && ::link(target.constData(), QFile::encodeName(name).constData()) == 0;
        } else if (const qsizetype arrow = entry.indexOf(QStringLiteral("->")); arrow > 0) {
            const QString link = root + u'/' + entry.left(arrow);
            ok = QDir().mkpath(QFileInfo(link).absolutePath())
                 && QFile::link(entry.mid(arrow + 2).replace(QStringLiteral("%1"), root), link);
        } else if (entry.endsWith(u'/')) {
            ok = QDir().mkpath(root + u'/' + entry);
        } else if (const qsizetype colon = entry.lastIndexOf(u':'); colon > 0) {
            // The split is at the last colon, so names may hold colons; a size that is not a
            // number gives 0, an empty file.
            ok = makeFile(root + u'/' + entry.left(colon), entry.mid(colon + 1).toLongLong());
        }
        // Entries made before the failing one stay in place.
        if (!ok) {
            qWarning() << "fixture entry failed:" << entry;
            return false;
        }
    }
    return true;
}

QStringList namesInListingOrder(const QString &folder, QDir::Filters filters)
{
    QStringList names;
    QDirIterator it(folder, filters);
    while (it.hasNext())
        names << it.next().section(u'/', -1);
    return names;
}

}
