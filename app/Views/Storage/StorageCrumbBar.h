#pragma once

#include "Views/Storage/StorageBrowserVM.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

// The storage browser's path above the level: a crumb for each folder walked from the one
// chosen (a deep walk keeps the root, an ellipsis and the last two levels), every one but the
// last pressable, and Back at the end of the line.
class StorageCrumbBar : public QWidget
{
    Q_OBJECT

public:
    explicit StorageCrumbBar(QWidget *parent = nullptr);

    // The crumbs shown, in order (the last one is the current folder, not pressable).
    QList<QWidget *> crumbs() const { return m_crumbs; }
    QPushButton *back() const { return m_back; }

    // Shows the crumbs of `stack`. A crumb that has the keys goes with the old crumbs: the keys
    // go to `keysGoTo` first, rather than to wherever the window would send them. Tab comes to
    // the crumbs from `after`.
    void showStack(const QList<StorageLevel> &stack, QWidget *keysGoTo, QWidget *after);
    // Tab comes to the crumbs, then Back, from `after`.
    void chainAfter(QWidget *after);

signals:
    // A crumb or the ellipsis was pressed: the level (an index into the stack) to go up to.
    void levelChosen(int level);
    void backPressed();

private:
    QHBoxLayout *m_row;
    QList<QWidget *> m_crumbs;
    QPushButton *m_back;
};
