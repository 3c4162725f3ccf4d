/*
 * Gives junk its marks: a category id maps to a colour, an item's local path to a symbol (by
 * whether it is a folder, else by its suffix), and a byte count to a colour by size band. No state
 * is kept; unmatched ids and suffixes fall back to a neutral choice.
 */
#include "Views/Clean/JunkLook.h"

#include "Platform/Theme.h"

#include <QFileInfo>

#include <cmath>

using Theme::Color;

namespace JunkLook {

QColor categoryColor(const QString &categoryID)
{
    if (categoryID == u"userCaches")
        return Theme::color(Color::blue);
    if (categoryID == u"userLogs")
        return Theme::color(Color::mint);
    if (categoryID == u"xcode")
        return QColor::fromRgbF(0, 0.5, 1.0, 1.0);
    if (categoryID == u"iosBackups")
        return Theme::color(Color::purple);
    if (categoryID == u"browserCache")
        return Theme::color(Color::teal);
    if (categoryID == u"trash")
        return Theme::color(Color::orange);
    return Theme::color(Color::secondaryLabel);
}

QString itemSymbol(const QUrl &url)
{
    const QString path = url.toLocalFile();
    // Checked on the file system at each call: a path that no longer exists is not a folder and
    // falls through to the suffix checks.
    if (QFileInfo(path).isDir())
        return QStringLiteral("folder.fill");
    // The text after the last dot, compared case-sensitively: "a.LOG" gets the plain document
    // symbol.
    const QString extension = QFileInfo(path).suffix();
    if (extension == u"plist")
        return QStringLiteral("doc.badge.gearshape");
    if (extension == u"log" || extension == u"crash")
        return QStringLiteral("doc.text.fill");
    return QStringLiteral("doc.fill");
}

QColor sizeColor(qint64 bytes)
{
    // Scaled by 2^-30: 107374183 bytes gives just over 0.1 and turns orange, while 107374182 stays
    // primary.
    const double gibibytes = double(bytes) * std::pow(2.0, -30);
    if (gibibytes >= 1.0)
        return Theme::color(Color::red);
    if (gibibytes >= 0.1)
        return Theme::color(Color::orange);
    return Theme::color(Color::label);
}

}
