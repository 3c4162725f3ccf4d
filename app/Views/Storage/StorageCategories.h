#pragma once

#include "Services/FolderSizeService.h"

#include <QColor>
#include <QList>
#include <QString>

// The storage browser's tables from a name or an extension to a category, a colour or a
// symbol. Each view keeps its own table, as they list different extensions: the breakdown's
// categories (also the colour of a largest-files icon), a folder-list row's symbol and a
// largest-files row's symbol. Extensions are compared exactly: callers lower-case them.
class StorageCategories
{
public:
    // A category's colour, resolved against the active appearance only when painted.
    enum class Tint { accent, blue, purple, pink, green, orange, teal, secondary };

    struct Category
    {
        QString label;
        Tint tint = Tint::secondary;
    };

    struct Entry
    {
        QString label;
        qint64 bytes = 0; // saturates instead of wrapping around
        Tint tint = Tint::secondary;
    };

    StorageCategories() = delete;

    // The category of a lower-cased extension; "Other" for anything not listed.
    static Category extLabelColor(const QString &ext);
    // The level's bytes by category, largest first (equal totals in a fixed order: the order
    // the categories are first met). Folders count whole under "Folders".
    static QList<Entry> typeBreakdown(const QList<FolderSizeNode> &nodes);

    // A folder-list row's symbol: a folder's by its lower-cased name, a file's by extension.
    static QString rowIconName(const FolderSizeNode &node);
    // A largest-files row's symbol for a lower-cased extension.
    static QString extIcon(const QString &ext);

    // The lower-cased extension of a name: the text after its last dot, empty when none.
    static QString lowerExtension(const QString &name);

    static QColor color(Tint tint);
};
