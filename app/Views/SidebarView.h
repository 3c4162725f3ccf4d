#pragma once

#include "State/AppState.h"

#include <QWidget>

class QListWidget;
class QListWidgetItem;

// The list of screens beside the detail area, in the sections of the screen catalogue. Choosing
// a row opens its screen through the Navigator; whatever changes the selected screen, which
// AppState publishes as selectedScreen, selects its row here (or none, for screens without one).
class SidebarView : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarView(AppState &state, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // The width that shows the name of every screen whole, its scroll bar beside them.
    int idealWidth() const;
    // The row of a screen, or nullptr when it has none.
    QListWidgetItem *itemFor(Screen screen) const;
    // Presses a screen's row as a user would.
    void activate(Screen screen);
    // Whether the screen now being opened is one the user chose here.
    bool isChoosing() const { return m_choosing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(Screen screen);
    void syncSelection();

    AppState &m_state;
    QListWidget *m_list;
    bool m_syncing = false;
    bool m_choosing = false;
};
