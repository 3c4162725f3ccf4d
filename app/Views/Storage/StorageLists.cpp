#include "Views/Storage/StorageLists.h"

#include "Components/StyledListView.h"

#include <algorithm>

namespace StorageLists {

QListView *rowList(const QString &name)
{
    auto *list = new StyledListView(name);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setUniformItemSizes(true);
    list->setMouseTracking(true);
    // A click on a row gives the list the keys: Up and Down then move along its rows (not the
    // page) and Return steps into the folder.
    list->setFocusPolicy(Qt::StrongFocus);
    return list;
}

// The rows grow the list to its full height: the screen scrolls, not the list.
void fitHeight(QListView *list)
{
    const int rows = list->model()->rowCount();
    const int row = rows > 0 ? list->sizeHintForRow(0) : 0;
    list->setFixedHeight(std::min<qint64>(qint64(rows) * row, QWIDGETSIZE_MAX / 2) + 2 * list->frameWidth());
}

}
