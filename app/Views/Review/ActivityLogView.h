#pragma once

#include "Views/Review/ActivityLogVM.h"

#include <QWidget>

class ActivityListModel;
class ActivityStore;
class QBoxLayout;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

// The record of what the system did: every entry newest first, grouped by calendar day and
// filtered by kind, with a summary line, a clearing that asks first and a CSV export. The state
// is the view model's; the list is one model drawn by one row delegate.
class ActivityLogView : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityLogView(QWidget *parent = nullptr);
    // A log other than the shared one (tests, the benchmark).
    explicit ActivityLogView(ActivityStore &store, QWidget *parent = nullptr);

    ActivityLogVM *viewModel() const { return m_viewModel; }
    ActivityListModel *listModel() const { return m_model; }
    QListView *list() const { return m_list; }

    // Shows the log as the view model has it now.
    void refresh();

private:
    void build();
    QWidget *makeToolbar();
    void addFilter(QBoxLayout *tools);
    void addLogButtons(QBoxLayout *tools);
    QWidget *makeContent();
    void clearLog();
    void exportLog();
    void exportEnded(const ActivityLogVM::Result &result);

    ActivityLogVM *m_viewModel = nullptr;
    ActivityListModel *m_model = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_extentNote = nullptr;
    QComboBox *m_filter = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_noMatch = nullptr;
    QWidget *m_noMatchPage = nullptr;
    QListView *m_list = nullptr;
};
