#pragma once

#include "Components/ProgressPanel.h"
#include "Views/Dashboard/InsightCard.h"

#include <QPointer>
#include <QWidget>

class DashboardVM;
class HealthScore;
class QGridLayout;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// The screen shown at start: a greeting with the two main actions, the health score, four
// insight cards, the protected folders, the alerts and, while a backup runs, its progress.
// Everything is drawn from its DashboardVM, which reads AppState; the view keeps nothing of its
// own and hands every click to the view model.
class DashboardView : public QWidget
{
    Q_OBJECT

public:
    // Takes `viewModel` over.
    explicit DashboardView(DashboardVM *viewModel, QWidget *parent = nullptr);

    // Redraws from the state at once (changes are otherwise gathered and drawn on the next
    // turn of the event loop).
    void refresh();

    DashboardVM *vm() const { return m_vm; }
    QList<InsightCard *> insightCards() const;
    ProgressPanel *progressPanel() const { return m_progressPanel; }

    // The insight cards' columns for the width the column's content has.
    int insightColumnsForWidth(int contentWidth) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRefresh();
    void keepFocusOn(const QString &name);
    int contentWidth() const;
    QWidget *buildHeaderRow();
    QWidget *buildHeroCard();
    QWidget *buildLoadedHeroCard(const HealthScore &score);
    QWidget *buildLoadingHeroCard();
    QWidget *buildInsightGrid();
    QWidget *buildBackupSection();
    QWidget *buildAlertsSection();
    void addProgressPanel();
    void showLeavingProgressPanel(const QRect &where);
    void layoutInsightCards();

    DashboardVM *m_vm;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QGridLayout *m_insightGrid = nullptr;
    QList<QPointer<InsightCard>> m_cards;
    QPointer<ProgressPanel> m_progressPanel;
    QTimer *m_refreshTimer;
    int m_insightColumns = 0;
    bool m_hadProgressPanel = false;
};
