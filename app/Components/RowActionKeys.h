#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

class QAbstractItemView;
class QMenu;
class QPoint;
class RowDelegate;

// The buttons a delegate paints on a list's rows, reached without the pointer: the menu key or
// Shift+F10 opens the current row's buttons as a menu beside the row (a right click opens the
// row's under the pointer), and Delete presses the current row's button named `deleteButton`
// (which asks first, as the button does). Either way it is the button itself that is pressed
// (RowDelegate::press), so each action does exactly what a click on the button does; a button
// greyed out (RowDelegate::setButtonEnabled) is greyed in the menu too, and Delete passes it by.
class RowActionKeys : public QObject
{
    Q_OBJECT

public:
    // Watches `list`, whose rows `delegate` paints; owned by the list.
    RowActionKeys(QAbstractItemView *list, RowDelegate *delegate, const QString &deleteButton);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMenu(const QPersistentModelIndex &index, const QPoint &globalPosition);

    QAbstractItemView *m_list;
    RowDelegate *m_delegate;
    QString m_deleteButton;
    QPointer<QMenu> m_menu;
};
