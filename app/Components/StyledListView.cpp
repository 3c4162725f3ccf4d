#include "Components/StyledListView.h"

StyledListView::StyledListView(const QString &objectName, int topPadding, QWidget *parent) : QListView(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QString padding = topPadding > 0 ? QStringLiteral(" padding-top: %1px;").arg(topPadding) : QString();
    setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none;%1 }").arg(padding));
}

QModelIndex StyledListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex to = QListView::moveCursor(cursorAction, modifiers);
    if (!to.isValid() || (model()->flags(to) & Qt::ItemIsEnabled))
        return to;
    // The list's own move lands on a row that takes no keys (a heading) and goes nowhere: from
    // there, on to the nearest row that takes them, away from the end it was sent to.
    int step = 0;
    switch (cursorAction) {
    case MoveHome:
    case MovePageUp:
        step = 1;
        break;
    case MoveEnd:
    case MovePageDown:
        step = -1;
        break;
    default:
        return to;
    }
    for (int row = to.row() + step; row >= 0 && row < model()->rowCount(rootIndex()); row += step) {
        const QModelIndex candidate = model()->index(row, modelColumn(), rootIndex());
        if (model()->flags(candidate) & Qt::ItemIsEnabled)
            return candidate;
    }
    return to;
}
