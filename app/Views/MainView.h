#pragma once

#include "State/AppState.h"

#include <QWidget>

class DetailView;
class SidebarView;
class QSplitter;

// The main window's content once onboarding is done: the sidebar beside the detail area,
// which shows the screen selected in the state.
class MainView : public QWidget
{
    Q_OBJECT

public:
    explicit MainView(AppState &state, QWidget *parent = nullptr);

    SidebarView *sidebar() const { return m_sidebar; }
    DetailView *detail() const { return m_detail; }
    bool isSidebarVisible() const;
    void setSidebarVisible(bool visible);

    static constexpr int kMinimumWidth = 860;
    static constexpr int kMinimumHeight = 620;
    static constexpr int kSidebarMinimum = 220;
    static constexpr int kSidebarIdeal = 240;
    static constexpr int kSidebarMaximum = 300;

protected:
private:
    AppState &m_state;
    QSplitter *m_splitter;
    SidebarView *m_sidebar;
    DetailView *m_detail;
};
