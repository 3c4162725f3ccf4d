#include "Views/Dashboard/DashboardView.h"

#include "Components/ProgressPanel.h"
#include "Components/RiskAlertCard.h"
#include "Components/SectionHeader.h"
#include "Components/SourceRowCard.h"
#include "Components/Ui.h"
#include "Services/BackupEngine.h"
#include "State/FolderPicker.h"
#include "Views/Dashboard/DashboardTexts.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QPropertyAnimation>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One of the three score bands: a 6-high bar (track and fill) above a dot and a caption.
class ScoreBand : public QWidget
{
public:
    ScoreBand(const QString &label, qint64 points, qint64 maximum, const QColor &color, QWidget *parent)
        : QWidget(parent), m_points(points), m_maximum(maximum), m_color(color)
    {
        m_caption = DashboardTexts::bandCaption(label, points, maximum);
        setObjectName(QStringLiteral("band_") + label);
        setMinimumWidth(40);
        setFixedHeight(28);
        setToolTip(m_caption);
    }
    QString caption() const { return m_caption; }
    // The fill's width for a band of the given width.
    static double fillWidth(qint64 points, qint64 maximum, double width)
    {
        if (maximum <= 0)
            return 0;
        return qBound(0.0, double(points) * width / double(maximum), width);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        QPainterPath track;
        track.addRoundedRect(QRectF(0, 2, w, 6), 3, 3);
        p.fillPath(track, Theme::color(Theme::Color::secondaryLabel, 0.15));
        const double fw = fillWidth(m_points, m_maximum, w);
        if (fw > 0) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(0, 2, fw, 6), 3, 3);
            p.fillPath(fill, Theme::withOpacity(m_color, 0.8));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(0, 16.5, 5, 5));
        QFont f = font();
        f.setPixelSize(9);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(Theme::color(Theme::Color::secondaryLabel));
        const QRectF textRect(9, 12, w - 9, 14);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(m_caption, Qt::ElideRight, int(textRect.width())));
    }

private:
    qint64 m_points;
    qint64 m_maximum;
    QColor m_color;
    QString m_caption;
};

// A plain rounded rectangle used by the loading placeholder.
class Placeholder : public QWidget
{
public:
    Placeholder(qreal radius, qreal opacity, QWidget *parent) : QWidget(parent), m_radius(radius), m_opacity(opacity) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(path, Theme::color(Theme::Color::secondaryLabel, m_opacity));
    }

private:
    qreal m_radius;
    qreal m_opacity;
};

// The grade badge: the letter over the points on a 90 by 90 rounded square of the grade colour.
class GradeBadge : public QWidget
{
public:
    GradeBadge(const HealthScore &score, QWidget *parent) : QWidget(parent), m_score(score)
    {
        setFixedSize(90, 90);
        setObjectName(QStringLiteral("gradeBadge"));
        setProperty("letter", HealthScore::rawValue(score.grade()));
        setProperty("color", DashboardTexts::gradeColor(score.grade()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 20, 20);
        p.fillPath(path, DashboardTexts::gradeColor(m_score.grade()));
        QFont letter = font();
        letter.setPixelSize(48);
        letter.setBold(true);
        p.setFont(letter);
        p.setPen(Theme::color(Theme::Color::labelOnAccent));
        const QFontMetrics lm(letter);
        QFont pts = Theme::font(Theme::TextStyle::caption, QFont::DemiBold);
        const QFontMetrics pm(pts);
        const int total = lm.height() + 4 + pm.height();
        const int top = (height() - total) / 2;
        p.drawText(QRect(0, top, width(), lm.height()), Qt::AlignCenter, HealthScore::rawValue(m_score.grade()));
        p.setFont(pts);
        p.setPen(Theme::color(Theme::Color::labelOnAccent, 0.8));
        p.drawText(QRect(0, top + lm.height() + 4, width(), pm.height()), Qt::AlignCenter,
                   DashboardTexts::pointsText(m_score.points()));
    }

private:
    HealthScore m_score;
};

QWidget *hbox(QWidget *parent, int spacing, QHBoxLayout **layout, QMargins margins = {})
{
    auto *w = new QWidget(parent);
    *layout = new QHBoxLayout(w);
    (*layout)->setContentsMargins(margins);
    (*layout)->setSpacing(spacing);
    return w;
}

QWidget *vbox(QWidget *parent, int spacing, QVBoxLayout **layout, QMargins margins = {})
{
    auto *w = new QWidget(parent);
    *layout = new QVBoxLayout(w);
    (*layout)->setContentsMargins(margins);
    (*layout)->setSpacing(spacing);
    return w;
}

}

InsightCard::InsightCard(const QString &title, const QString &value, const QString &subtitle, const QString &icon,
                         const QColor &color, Screen screen, QWidget *parent)
    : ClickableArea(parent), m_title(title), m_value(value), m_subtitle(subtitle), m_color(color), m_screen(screen)
{
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("insight_") + title);
    setMinimumWidth(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->addWidget(Ui::symbol(icon, Theme::pixelSize(Theme::TextStyle::title3) + 3, color, this));
    top->addStretch(1);
    top->addWidget(Ui::symbol(QStringLiteral("chevron.right"), 10, Theme::color(Theme::Color::secondaryLabel, 0.6), this));
    column->addLayout(top);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(Ui::elidedLabel(title, Theme::TextStyle::caption, Qt::ElideRight, Theme::Color::secondaryLabel,
                                     QFont::DemiBold));
    auto *valueLabel = Ui::elidedLabel(value, Theme::TextStyle::title3, Qt::ElideRight, Theme::Color::label, QFont::Bold);
    valueLabel->setObjectName(QStringLiteral("value"));
    texts->addWidget(valueLabel);
    auto *subtitleLabel = Ui::elidedLabel(subtitle, Theme::TextStyle::caption, Qt::ElideRight, Theme::Color::secondaryLabel);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    texts->addWidget(subtitleLabel);
    column->addLayout(texts);
    setToolTip(title + QStringLiteral(": ") + value + QStringLiteral(" \u2014 ") + subtitle);
}

void InsightCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    QColor fill = Theme::color(Theme::Color::controlBackground);
    if (isPressed())
        fill = Theme::isDark() ? fill.lighter(125) : fill.darker(106);
    else if (isHovered())
        fill = Theme::isDark() ? fill.lighter(112) : fill.darker(102);
    p.fillPath(path, fill);
    // A card reached with the Tab key shows it, since Space or Return then opens its screen.
    const bool focused = hasFocus();
    p.setPen(focused ? QPen(Theme::color(Theme::Color::accent), 2)
                     : QPen(Theme::color(Theme::Color::secondaryLabel, 0.1), 1));
    p.drawPath(path);
}

DashboardView::DashboardView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    m_column = Ui::scrollingColumn(this, 32, 28, &m_scroll);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_content = m_scroll->widget();
    m_content->setObjectName(QStringLiteral("dashboardContent"));
    m_scroll->viewport()->installEventFilter(this);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &DashboardView::refresh);

    // The engine reports every copied file; the panel is redrawn at most ten times a second.
    m_progressTimer = new QTimer(this);
    m_progressTimer->setSingleShot(true);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_progressPanel)
            m_progressPanel->setProgress(m_state.engine()->progress());
    });

    for (auto signal : {&AppState::healthScoreChanged, &AppState::lastBackupTimeChanged, &AppState::lastReportChanged,
                        &AppState::selectedDestinationChanged, &AppState::recommendedFoldersChanged,
                        &AppState::customSourcesChanged, &AppState::alertsChanged})
        connect(&m_state, signal, this, &DashboardView::scheduleRefresh);
    for (auto signal : {&InstalledApps::isAppScanningChanged, &InstalledApps::scannedAppsChanged})
        connect(m_state.installedApps(), signal, this, &DashboardView::scheduleRefresh);
    connect(m_state.engine(), &BackupEngine::isRunningChanged, this, &DashboardView::scheduleRefresh);
    connect(m_state.engine(), &BackupEngine::progressChanged, this, [this] {
        if (!m_progressTimer->isActive())
            m_progressTimer->start();
    });

    refresh();
    // Coming into view: a new health computation, then the application list if there is none.
    m_state.refreshHealthScore();
    m_state.installedApps()->refreshAppsIfNeeded();
}

void DashboardView::scheduleRefresh()
{
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void DashboardView::refresh()
{
    m_refreshTimer->stop();
    const bool running = m_state.engine()->isRunning();
    // Where the panel of a run that just ended stood, to take it out from there.
    QRect leavingRect;
    if (m_hadProgressPanel && !running && m_progressPanel && isVisible())
        leavingRect = QRect(m_progressPanel->mapTo(m_content, QPoint(0, 0)), m_progressPanel->size());
    m_content->setUpdatesEnabled(false);
    Ui::clearLayout(m_column);
    m_cards.clear();
    m_insightGrid = nullptr;
    m_insightColumns = 0;

    m_column->addWidget(buildHeaderRow());
    m_column->addWidget(buildHeroCard());
    m_column->addWidget(buildInsightGrid());
    if (m_state.selectedDestination())
        m_column->addWidget(buildBackupSection());
    if (!m_state.alerts().isEmpty())
        m_column->addWidget(buildAlertsSection());
    if (running) {
        m_progressPanel = new ProgressPanel(m_state.engine()->progress(), m_content);
        m_progressPanel->setObjectName(QStringLiteral("progressPanel"));
        if (!m_hadProgressPanel && isVisible()) {
            // A run that starts while the dashboard is shown brings its panel in from below.
            auto *holder = new QWidget(m_content);
            auto *holderLayout = new QVBoxLayout(holder);
            holderLayout->setContentsMargins(0, 0, 0, 0);
            holderLayout->addWidget(m_progressPanel);
            auto *fade = new QGraphicsOpacityEffect(holder);
            fade->setOpacity(0);
            holder->setGraphicsEffect(fade);
            auto *appear = new QPropertyAnimation(fade, "opacity", holder);
            appear->setDuration(250);
            appear->setStartValue(0.0);
            appear->setEndValue(1.0);
            appear->setEasingCurve(QEasingCurve::InOutQuad);
            auto *rise = new QVariantAnimation(holder);
            rise->setDuration(250);
            rise->setStartValue(24);
            rise->setEndValue(0);
            rise->setEasingCurve(QEasingCurve::InOutQuad);
            holderLayout->setContentsMargins(0, 24, 0, 0);
            connect(rise, &QVariantAnimation::valueChanged, holder,
                    [holderLayout](const QVariant &v) { holderLayout->setContentsMargins(0, v.toInt(), 0, 0); });
            appear->start(QAbstractAnimation::DeleteWhenStopped);
            rise->start(QAbstractAnimation::DeleteWhenStopped);
            m_column->addWidget(holder);
        } else {
            m_column->addWidget(m_progressPanel);
        }
    }
    m_hadProgressPanel = running;
    m_column->addStretch(1);
    m_content->setUpdatesEnabled(true);

    if (leavingRect.isValid()) {
        // The ended run's panel leaves the way it came: down and fading. It stands outside the
        // column, so redraws meanwhile leave it alone, and it removes itself when done.
        auto *leaving = new ProgressPanel(m_state.engine()->progress());
        auto *holder = new QWidget(m_content);
        holder->setObjectName(QStringLiteral("leavingProgressPanel"));
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->addWidget(leaving);
        holder->setGeometry(leavingRect);
        auto *fade = new QGraphicsOpacityEffect(holder);
        fade->setOpacity(1);
        holder->setGraphicsEffect(fade);
        auto *disappear = new QPropertyAnimation(fade, "opacity", holder);
        disappear->setDuration(250);
        disappear->setStartValue(1.0);
        disappear->setEndValue(0.0);
        disappear->setEasingCurve(QEasingCurve::InOutQuad);
        auto *sink = new QPropertyAnimation(holder, "pos", holder);
        sink->setDuration(250);
        sink->setStartValue(leavingRect.topLeft());
        sink->setEndValue(leavingRect.topLeft() + QPoint(0, 24));
        sink->setEasingCurve(QEasingCurve::InOutQuad);
        connect(disappear, &QAbstractAnimation::finished, holder, &QObject::deleteLater);
        holder->show();
        holder->raise();
        disappear->start();
        sink->start();
    }
}

QWidget *DashboardView::buildHeaderRow()
{
    QHBoxLayout *row = nullptr;
    QWidget *w = hbox(m_content, 10, &row);
    w->setObjectName(QStringLiteral("headerRow"));

    QVBoxLayout *texts = nullptr;
    QWidget *textBox = vbox(w, 4, &texts);
    auto *greeting = Ui::label(DashboardTexts::greeting(DashboardTexts::now()), Theme::TextStyle::title, Theme::Color::label,
                               QFont::Bold);
    greeting->setObjectName(QStringLiteral("greeting"));
    texts->addWidget(greeting);
    texts->addWidget(Ui::label(tr("Here's how your Mac is doing."), Theme::TextStyle::subheadline,
                               Theme::Color::secondaryLabel));
    row->addWidget(textBox, 0, Qt::AlignTop);
    row->addStretch(1);

    auto *quickClean = Ui::button(tr("Quick Clean"), Ui::ButtonStyle::bordered, QStringLiteral("sparkles"),
                                 Ui::ButtonSize::regular, w);
    quickClean->setObjectName(QStringLiteral("quickClean"));
    quickClean->setToolTip(tr("Clean safe junk items with one tap"));
    connect(quickClean, &QPushButton::clicked, this, [this] { m_state.navigator()->open(Screen::junkCleaner); });
    row->addWidget(quickClean, 0, Qt::AlignTop);

    if (m_state.engine()->isRunning()) {
        auto *cancel = Ui::button(tr("Cancel Backup"), Ui::ButtonStyle::bordered, QString(), Ui::ButtonSize::regular, w);
        cancel->setObjectName(QStringLiteral("cancelBackup"));
        connect(cancel, &QPushButton::clicked, this, [this] { m_state.engine()->cancel(); });
        row->addWidget(cancel, 0, Qt::AlignTop);
    } else {
        auto *backup = Ui::button(tr("Backup Now"), Ui::ButtonStyle::prominent, QStringLiteral("arrow.clockwise"),
                                   Ui::ButtonSize::regular, w);
        backup->setObjectName(QStringLiteral("backupNow"));
        connect(backup, &QPushButton::clicked, this, [this] { m_state.startBackup(); });
        row->addWidget(backup, 0, Qt::AlignTop);
    }
    return w;
}

QWidget *DashboardView::buildHeroCard()
{
    if (const auto &score = m_state.healthScore())
        return buildLoadedHeroCard(*score);
    return buildLoadingHeroCard();
}

QWidget *DashboardView::buildLoadedHeroCard(const HealthScore &score)
{
    auto *card = new Panel(m_content);
    card->setObjectName(QStringLiteral("healthHeroCard"));
    card->setRadius(16);
    card->setFill(Theme::color(Theme::Color::controlBackground));
    card->setOutline(Theme::withOpacity(DashboardTexts::gradeColor(score.grade()), 0.25), 1.5);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(24);
    row->addWidget(new GradeBadge(score, card), 0, Qt::AlignVCenter);

    QVBoxLayout *column = nullptr;
    QWidget *middle = vbox(card, 10, &column);
    auto *headline = Ui::label(HealthScore::headline(score.grade()), Theme::TextStyle::headline, Theme::Color::label,
                               QFont::DemiBold);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setWordWrap(true);
    column->addWidget(headline);
    auto *detail = Ui::label(score.detail(), Theme::TextStyle::subheadline, Theme::Color::secondaryLabel);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setWordWrap(true);
    column->addWidget(detail);
    QHBoxLayout *bands = nullptr;
    QWidget *bandRow = hbox(middle, 3, &bands);
    bandRow->setObjectName(QStringLiteral("bandRow"));
    bandRow->setFixedHeight(28);
    bands->addWidget(new ScoreBand(tr("Backup"), score.backupPoints(), 40, Theme::color(Theme::Color::blue), bandRow), 4);
    bands->addWidget(new ScoreBand(tr("Storage"), score.diskPoints(), 30, Theme::color(Theme::Color::purple), bandRow), 3);
    bands->addWidget(new ScoreBand(tr("Junk"), score.junkPoints(), 30, Theme::color(Theme::Color::orange), bandRow), 3);
    column->addWidget(bandRow);
    row->addWidget(middle, 1, Qt::AlignVCenter);

    auto *recalc = Ui::symbolButton(QStringLiteral("arrow.clockwise"), 16, Theme::color(Theme::Color::secondaryLabel), card);
    recalc->setObjectName(QStringLiteral("recalculate"));
    recalc->setToolTip(tr("Recalculate health score"));
    connect(recalc, &QPushButton::clicked, this, [this] { m_state.refreshHealthScore(); });
    row->addWidget(recalc, 0, Qt::AlignVCenter);
    return card;
}

QWidget *DashboardView::buildLoadingHeroCard()
{
    auto *card = new Panel(m_content);
    card->setObjectName(QStringLiteral("loadingHeroCard"));
    card->setRadius(16);
    card->setFill(Theme::color(Theme::Color::controlBackground));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(20);
    auto *badge = new Placeholder(20, 0.12, card);
    badge->setFixedSize(90, 90);
    row->addWidget(badge);
    QVBoxLayout *column = nullptr;
    QWidget *lines = vbox(card, 8, &column);
    auto *a = new Placeholder(4, 0.15, lines);
    a->setFixedSize(200, 16);
    auto *b = new Placeholder(4, 0.1, lines);
    b->setFixedHeight(12);
    b->setMaximumWidth(300);
    b->setMinimumWidth(60);
    auto *c = new Placeholder(3, 0.1, lines);
    c->setFixedHeight(6);
    column->addWidget(a);
    column->addWidget(b);
    column->addWidget(c);
    row->addWidget(lines, 1, Qt::AlignVCenter);
    return card;
}

QWidget *DashboardView::buildInsightGrid()
{
    auto *grid = new QWidget(m_content);
    grid->setObjectName(QStringLiteral("insightGrid"));
    m_insightGrid = new QGridLayout(grid);
    m_insightGrid->setContentsMargins(0, 0, 0, 0);
    m_insightGrid->setHorizontalSpacing(14);
    m_insightGrid->setVerticalSpacing(14);

    const auto &score = m_state.healthScore();
    const InstalledApps *apps = m_state.installedApps();
    const QDateTime now = DashboardTexts::now();
    using S = Screen;
    struct CardContent
    {
        QString title, value, subtitle, icon;
        QColor color;
        S screen;
    };
    const QList<CardContent> cards = {
        {QStringLiteral("Storage"), DashboardTexts::storageValue(score), DashboardTexts::storageSubtitle(score),
         QStringLiteral("internaldrive.fill"), DashboardTexts::storageColor(score), S::storageBrowser},
        {QStringLiteral("Last Backup"), DashboardTexts::backupValue(m_state.lastBackupTime(), now),
         DashboardTexts::backupSubtitle(m_state.lastReport()), QStringLiteral("arrow.clockwise.circle.fill"),
         DashboardTexts::backupColor(m_state.lastBackupTime(), now), S::backupReport},
        {QStringLiteral("Junk"), DashboardTexts::junkValue(score), QStringLiteral("cached files found"),
         QStringLiteral("trash.fill"), Theme::color(Theme::Color::orange), S::junkCleaner},
        {QStringLiteral("Apps"), DashboardTexts::appsValue(apps->isAppScanning(), apps->scannedApps()),
         DashboardTexts::appsSubtitle(apps->isAppScanning(), apps->scannedApps()),
         QStringLiteral("app.badge.checkmark"), Theme::color(Theme::Color::purple), S::appManager},
    };
    for (const CardContent &s : cards) {
        auto *card = new InsightCard(s.title, s.value, s.subtitle, s.icon, s.color, s.screen, grid);
        connect(card, &InsightCard::clicked, this, [this, screen = s.screen] { m_state.navigator()->open(screen); });
        m_cards.append(card);
    }
    layoutInsightCards();
    return grid;
}

int DashboardView::insightColumnsForWidth(int viewportWidth)
{
    // Four cards share one row when each can show its texts; a narrow window puts them in two
    // rows of two rather than cutting the figures short.
    const int available = viewportWidth - 64;
    return available >= 4 * 170 + 3 * 14 ? 4 : 2;
}

void DashboardView::layoutInsightCards()
{
    if (!m_insightGrid)
        return;
    m_insightColumns = insightColumnsForWidth(m_scroll->viewport()->width());
    for (int i = 0; i < m_cards.size(); ++i)
        if (m_cards[i])
            m_insightGrid->addWidget(m_cards[i], i / m_insightColumns, i % m_insightColumns);
    for (int c = 0; c < 4; ++c)
        m_insightGrid->setColumnStretch(c, c < m_insightColumns ? 1 : 0);
}

bool DashboardView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_insightColumns != 0
        && insightColumnsForWidth(m_scroll->viewport()->width()) != m_insightColumns)
        scheduleRefresh();
    return QWidget::eventFilter(watched, event);
}

QWidget *DashboardView::buildBackupSection()
{
    QVBoxLayout *section = nullptr;
    QWidget *w = vbox(m_content, 12, &section);
    w->setObjectName(QStringLiteral("backupSection"));

    auto *heading = new SectionHeader(tr("Protected Folders"), QString(), QColor(), w);
    auto *manage = Ui::button(tr("Manage"), Ui::ButtonStyle::link, QString(), Ui::ButtonSize::regular, heading);
    manage->setObjectName(QStringLiteral("manage"));
    connect(manage, &QPushButton::clicked, this, [this] { m_state.navigator()->open(Screen::protectedItems); });
    heading->setAction(manage);
    section->addWidget(heading);

    const BackupDestination &destination = *m_state.selectedDestination();
    QHBoxLayout *dest = nullptr;
    QWidget *destRow = hbox(w, 10, &dest, QMargins(4, 0, 4, 0));
    destRow->setObjectName(QStringLiteral("destinationRow"));
    dest->addWidget(Ui::symbol(QStringLiteral("externaldrive.fill"), Theme::pixelSize(Theme::TextStyle::subheadline) + 3,
                               Theme::color(Theme::Color::secondaryLabel), destRow));
    auto *name = Ui::elidedLabel(destination.displayName(), Theme::TextStyle::subheadline, Qt::ElideMiddle);
    name->setObjectName(QStringLiteral("destinationName"));
    dest->addWidget(name);
    dest->addWidget(Ui::label(tr("\u00B7"), Theme::TextStyle::subheadline, Theme::Color::secondaryLabel));
    auto *path = Ui::elidedLabel(destination.path(), Theme::TextStyle::subheadline, Qt::ElideMiddle,
                                 Theme::Color::secondaryLabel);
    path->setObjectName(QStringLiteral("destinationPath"));
    dest->addWidget(path, 1);
    auto *change = Ui::button(tr("Change"), Ui::ButtonStyle::link, QString(), Ui::ButtonSize::regular, destRow);
    change->setObjectName(QStringLiteral("change"));
    connect(change, &QPushButton::clicked, this, [this] { FolderPicker::pickDestination(m_state); });
    dest->addWidget(change);
    section->addWidget(destRow);

    QVBoxLayout *folders = nullptr;
    QWidget *folderColumn = vbox(w, 6, &folders);
    folderColumn->setObjectName(QStringLiteral("folderColumn"));
    for (const BackupSource &source : m_state.previewSources())
        folders->addWidget(new SourceRowCard(source, {}, folderColumn));
    const QString more = DashboardTexts::moreFoldersLine(m_state.allEnabledSources().size());
    if (!more.isEmpty()) {
        auto *line = Ui::label(more, Theme::TextStyle::caption, Theme::Color::secondaryLabel);
        line->setObjectName(QStringLiteral("moreFolders"));
        line->setContentsMargins(8, 0, 0, 0);
        folders->addWidget(line);
    }
    section->addWidget(folderColumn);

    if (m_state.lastReport() && !m_state.engine()->isRunning()) {
        const BackupReport &report = *m_state.lastReport();
        const bool clean = report.errors.isEmpty();
        auto *panel = new Panel(w);
        panel->setObjectName(QStringLiteral("lastReportRow"));
        panel->setRadius(10);
        // The same faint green whatever the outcome: the symbol and the status line say when a
        // run had warnings or was stopped.
        panel->setFill(Theme::color(Theme::Color::green, 0.06));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto *symbol = Ui::symbol(clean ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.circle.fill"),
                                  Theme::pixelSize(Theme::TextStyle::title3) + 3,
                                  Theme::color(clean ? Theme::Color::green : Theme::Color::orange), panel);
        symbol->setObjectName(QStringLiteral("reportSymbol"));
        row->addWidget(symbol);
        QVBoxLayout *texts = nullptr;
        QWidget *textBox = vbox(panel, 2, &texts);
        auto *status = Ui::label(DashboardTexts::reportStatusLine(report), Theme::TextStyle::subheadline,
                                 Theme::Color::label, QFont::Medium);
        status->setObjectName(QStringLiteral("reportStatus"));
        texts->addWidget(status);
        auto *detail = Ui::elidedLabel(DashboardTexts::reportDetailLine(report), Theme::TextStyle::caption,
                                       Qt::ElideRight, Theme::Color::secondaryLabel);
        detail->setObjectName(QStringLiteral("reportDetail"));
        texts->addWidget(detail);
        row->addWidget(textBox, 1);
        auto *view = Ui::button(tr("View Report"), Ui::ButtonStyle::link, QString(), Ui::ButtonSize::regular, panel);
        view->setObjectName(QStringLiteral("viewReport"));
        connect(view, &QPushButton::clicked, this, [this] { m_state.navigator()->open(Screen::backupReport); });
        row->addWidget(view);
        section->addWidget(panel);
    }
    return w;
}

QWidget *DashboardView::buildAlertsSection()
{
    QVBoxLayout *section = nullptr;
    QWidget *w = vbox(m_content, 8, &section);
    w->setObjectName(QStringLiteral("alertsSection"));
    section->addWidget(new SectionHeader(tr("Attention"), QString(), QColor(), w));
    for (const RiskAlert &alert : m_state.alerts())
        section->addWidget(new RiskAlertCard(alert, w));
    return w;
}

QList<InsightCard *> DashboardView::insightCards() const
{
    QList<InsightCard *> out;
    for (const auto &c : m_cards)
        if (c)
            out.append(c);
    return out;
}
