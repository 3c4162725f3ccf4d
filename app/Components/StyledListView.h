#pragma once

#include <QListView>

// A list whose rows a delegate draws on the screen's own background: no frame, no focus
// outline around the list, no sideways scrolling. topPadding leaves room above the first row
// where a list stands right under a heading. Home, End and the Page keys stop on the nearest
// row that takes the keys, past a heading that takes none.
class StyledListView : public QListView
{
    Q_OBJECT

public:
    explicit StyledListView(const QString &objectName, int topPadding = 0, QWidget *parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};
