#pragma once

#include "Components/ProgressPanel.h"
#include "Components/ClickableArea.h"
#include "State/AppState.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// One of the four tappable summary cards; a tap anywhere on it opens its screen.
class InsightCard : public ClickableArea
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString value READ value)
    Q_PROPERTY(QString subtitle READ subtitle)
    Q_PROPERTY(QColor color READ color)

public:
    InsightCard(const QString &title, const QString &value, const QString &subtitle, const QString &icon,
                const QColor &color, Screen screen, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QString subtitle() const { return m_subtitle; }
    QColor color() const { return m_color; }
    Screen screen() const { return m_screen; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title, m_value, m_subtitle;
    QColor m_color;
    Screen m_screen;
};

// The screen shown at start: a greeting with the two main actions, the health score, four
// insight cards, the protected folders, the alerts and, while a backup runs, its progress.
// Everything is drawn from AppState; the view keeps nothing of its own.
class DashboardView : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardView(AppState &state, QWidget *parent = nullptr);

    // Redraws from the state at once (changes are otherwise gathered and drawn on the next
    // turn of the event loop).
    void refresh();

    QList<InsightCard *> insightCards() const;
    ProgressPanel *progressPanel() const { return m_progressPanel; }

    static int insightColumnsForWidth(int viewportWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRefresh();
    QWidget *buildHeaderRow();
    QWidget *buildHeroCard();
    QWidget *buildLoadedHeroCard(const HealthScore &score);
    QWidget *buildLoadingHeroCard();
    QWidget *buildInsightGrid();
    QWidget *buildBackupSection();
    QWidget *buildAlertsSection();
    void layoutInsightCards();

    AppState &m_state;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QGridLayout *m_insightGrid = nullptr;
    QList<QPointer<InsightCard>> m_cards;
    QPointer<ProgressPanel> m_progressPanel;
    QTimer *m_refreshTimer;
    QTimer *m_progressTimer;
    int m_insightColumns = 0;
    bool m_hadProgressPanel = false;
};
