/*
 * Reads a theme's index.theme and turns it into an IconThemeIndex. read fetches the file as a
 * bounded regular file and hands its bytes to parse. parse groups key=value lines by section, then
 * takes Inherits, Directories and ScaledDirectories from the "Icon Theme" section. It checks these
 * lists against the bounds and the name rules before building the folders.
 */
#include "Platform/IconThemeIndex.h"

#include "Platform/Files/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

IconThemeIndex refused()
{
    IconThemeIndex index;
    index.status = IconThemeIndex::Status::refused;
    return index;
}

// Splits a comma list and trims each item, dropping empty ones: "Adwaita, ,hicolor" gives two
// names.
QStringList listed(const QString &value)
{
    QStringList out;
    for (const QString &item : value.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

}

IconThemeIndex IconThemeIndex::read(const QString &file)
{
    const Platform::Result<QByteArray> bytes = Platform::readRegularFile(file, kMaxBytes);
    if (!bytes) {
        // Only a name that is not there at all is missing; anything else in its place is refused.
        return QFile::exists(file) || QFileInfo(file).isSymLink() ? refused() : IconThemeIndex();
    }
    return parse(*bytes);
}

IconThemeIndex IconThemeIndex::parse(const QByteArray &text)
{
    QString section;
    QHash<QString, QHash<QString, QString>> values;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // "[16x16/places]" opens the section "16x16/places"; keys before any header fall under the
        // empty section name.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without '=' or with an empty key.
        if (eq <= 0)
            continue;
        // A key repeated within a section keeps its last value.
        values[section].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    const QHash<QString, QString> head = values.value(QStringLiteral("Icon Theme"));
    IconThemeIndex index;
    index.status = Status::read;
    index.parents = listed(head.value(QStringLiteral("Inherits")));
    const QStringList entries = listed(head.value(QStringLiteral("Directories")))
                                + listed(head.value(QStringLiteral("ScaledDirectories")));
    if (index.parents.size() > kMaxParents || entries.size() > kMaxFolders)
        return refused();
    for (const QString &parent : std::as_const(index.parents))
        if (!isThemeName(parent))
            return refused();
    for (const QString &dir : entries) {
        if (!staysInside(dir))
            return refused();
        const QHash<QString, QString> entry = values.value(dir);
        const int size = entry.value(QStringLiteral("Size")).toInt();
        // A missing, zero or unreadable Scale counts as 1: Size=16 with Scale=2 gives 32 pixels.
        const int scale = qMax(1, entry.value(QStringLiteral("Scale"), QStringLiteral("1")).toInt());
        // A folder with an unusable size is left out, but it does not refuse the theme.
        if (size <= 0 || size > 4096 || scale > 8)
            continue;
        index.folders.append({dir, dir.section(u'/', -1), size * scale});
    }
    return index;
}

bool IconThemeIndex::isThemeName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
           && !name.contains(QChar(0));
}

bool IconThemeIndex::staysInside(const QString &entry)
{
    if (entry.isEmpty() || entry.startsWith(u'/') || entry.contains(QChar(0)))
        return false;
    // Empty parts from "a//b" are skipped, so such an entry still counts as inside.
    for (const QString &part : entry.split(u'/', Qt::SkipEmptyParts))
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}
