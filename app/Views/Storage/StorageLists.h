#pragma once

#include <QString>

class QListView;

// The storage browser's lists of rows (the level's children, the largest files): built alike,
// and as tall as all their rows, since the screen scrolls, not the list.
namespace StorageLists {

// A list of rows, without a scroll bar or a selection of its own, named `name`.
QListView *rowList(const QString &name);
// Grows `list` to the height of all its rows.
void fitHeight(QListView *list);

}
