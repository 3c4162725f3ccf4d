#pragma once

#include <QColor>
#include <QString>
#include <QUrl>

// How junk is marked wherever the junk cleaner shows it: the colour of a category in its row of
// the list and in the header of its items, the symbol of an item and the colour of its size.
namespace JunkLook {

// The colour of a category by its id (secondary for an id not known).
QColor categoryColor(const QString &categoryID);
// The symbol of an item: a folder's, or by its file's extension (case matters).
QString itemSymbol(const QUrl &url);
// The colour of an item's size: red from 1 GiB, orange from a tenth of that, else primary.
QColor sizeColor(qint64 bytes);

}
