#include "FixtureTree.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace FixtureTree {

bool makeFile(const QString &path, qint64 size)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (size <= 65536)
        return f.write(QByteArray(size, 'x')) == size;
    return f.resize(size); // sparse: the logical size without the blocks
}

bool build(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        bool ok = false;
        if (const qsizetype same = entry.indexOf(QStringLiteral("=>")); same > 0) {
            const QString name = root + u'/' + entry.left(same);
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
            ok = makeFile(root + u'/' + entry.left(colon), entry.mid(colon + 1).toLongLong());
        }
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
