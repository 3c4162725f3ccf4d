#pragma once

#include "State/AppState.h"

#include <QWidget>

class QVBoxLayout;

// The screen shown at start: a greeting with the two main actions, the health score, four
// insight cards, the protected folders, the alerts and, while a backup runs, its progress.
class DashboardView : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardView(AppState &state, QWidget *parent = nullptr);

private:
    void rebuild();

    AppState &m_state;
    QVBoxLayout *m_column;
};
