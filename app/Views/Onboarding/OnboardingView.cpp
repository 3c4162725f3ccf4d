#include "Views/Onboarding/OnboardingView.h"

#include "Components/Ui.h"
#include "Platform/Text/PathText.h"
#include "Views/Onboarding/OnboardingVM.h"

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kChooseSymbolSize = 18; // the destination button's symbol
constexpr int kChooseTextWidth = 360; // a longer folder name is shortened in the middle
// The steps' frame at the usual desktop font.
constexpr QSize kFrame(620, 520);
constexpr int kStepMargin = 60;           // at the welcome step's sides
constexpr int kSmallestWindowWidth = 860; // the main window's
constexpr int kWelcomeSpacing = 28;       // between the welcome's symbol, titles and features
constexpr int kBelowButtons = 40;         // below "Continue"

// A width the steps' texts take at the usual desktop font, grown with a larger font as far as
// the frame has room at the window's smallest width.
int textRoom(int usual)
{
    return qMax(usual, qMin(Theme::scaled(usual), kSmallestWindowWidth - 2 * kStepMargin));
}
}

// Pages that slide: the incoming one enters from the trailing edge while the outgoing one
// leaves towards the leading edge, whichever way the user travels.
class SlideStack : public QWidget
{
public:
    explicit SlideStack(QWidget *parent = nullptr) : QWidget(parent) { }
    void addPage(QWidget *page)
    {
        page->setParent(this);
        page->setVisible(m_pages.isEmpty());
        m_pages << page;
    }
    int current() const { return m_current; }
    QWidget *page(int i) const { return m_pages.value(i); }
    void setCurrent(int index)
    {
        if (index == m_current || index < 0 || index >= m_pages.size())
            return;
        QWidget *from = m_pages.at(m_current);
        QWidget *to = m_pages.at(index);
        m_current = index;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int w = width();
        to->setGeometry(rect().translated(rtl ? -w : w, 0));
        to->show();
        to->raise();
        auto *group = new QParallelAnimationGroup(this);
        auto *in = new QPropertyAnimation(to, "pos");
        in->setEndValue(QPoint(0, 0));
        auto *out = new QPropertyAnimation(from, "pos");
        out->setEndValue(QPoint(rtl ? w : -w, 0));
        for (QPropertyAnimation *a : {in, out}) {
            a->setDuration(300);
            a->setEasingCurve(QEasingCurve::InOutQuad);
            group->addAnimation(a);
        }
        connect(group, &QAbstractAnimation::finished, from, [this, from] {
            if (m_pages.indexOf(from) != m_current)
                from->hide();
        });
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        for (int i = 0; i < m_pages.size(); ++i)
            m_pages.at(i)->setGeometry(i == m_current ? rect() : rect().translated(width(), 0));
    }

private:
    QList<QWidget *> m_pages;
    int m_current = 0;
};

namespace {
QLabel *centredText(const QString &text, TextStyle style, Color color, QFont::Weight weight = QFont::Normal)
{
    auto *l = Ui::label(text, style, color, weight);
    l->setAlignment(Qt::AlignHCenter);
    l->setWordWrap(true);
    return l;
}
}

OnboardingView::OnboardingView(OnboardingVM *viewModel, QWidget *parent) : QWidget(parent), m_viewModel(viewModel)
{
    m_viewModel->setParent(this);
    // The steps live in a frame of 620 by 520, centred in whatever room the window gives; a
    // larger desktop font makes it larger, as far as the window has room, rather than scroll
    // the welcome's features out of view inside it (resizeEvent).
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget;
    m_frame = frame;
    frame->setObjectName(QStringLiteral("onboardingFrame"));
    frame->setFixedSize(kFrame);
    outer->addWidget(frame, 0, Qt::AlignCenter);
    auto *column = new QVBoxLayout(frame);
    m_frameColumn = column;
    column->setContentsMargins(0, 0, 0, kBelowButtons);
    column->setSpacing(0);

    m_stack = new SlideStack;
    m_stack->addPage(welcomeStep());
    m_stack->addPage(destinationStep());
    column->addWidget(m_stack, 1);

    auto *bar = new QWidget;
    bar->setMaximumWidth(460);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_back = Ui::button(tr("Back"), Ui::ButtonStyle::bordered);
    m_back->setObjectName(QStringLiteral("back"));
    connect(m_back, &QPushButton::clicked, m_viewModel, &OnboardingVM::back);
    barLayout->addWidget(m_back);
    barLayout->addStretch(1);
    m_primary = Ui::button(tr("Continue"), Ui::ButtonStyle::prominent);
    m_primary->setObjectName(QStringLiteral("primary"));
    m_primary->setDefault(true);
    connect(m_primary, &QPushButton::clicked, m_viewModel, &OnboardingVM::primaryAction);
    barLayout->addWidget(m_primary);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    bar->setMinimumWidth(460);

    // Return presses the primary button, as the default action of a window would.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, m_primary, &QPushButton::click);
    }

    connect(m_viewModel, &OnboardingVM::destinationChanged, this, &OnboardingView::refreshDestination);
    connect(m_viewModel, &OnboardingVM::stepChanged, this, &OnboardingView::showStep);
    refreshDestination();
    showStep();
}

QSize OnboardingView::minimumSizeHint() const
{
    return kFrame;
}

void OnboardingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize grown(Theme::scaled(kFrame.width()), Theme::scaled(kFrame.height()));
    m_frame->setFixedSize(kFrame.expandedTo(grown.boundedTo(size())));
    fitWelcome();
}

// A short window (a small screen at 125 %, a large desktop font) takes the room from between
// the welcome's parts and from below the buttons before the features go below the fold: the
// first start shows them whole above "Continue".
void OnboardingView::fitWelcome()
{
    const auto space = [this](bool tight) {
        m_welcomeColumn->setSpacing(tight ? kWelcomeSpacing / 2 : kWelcomeSpacing);
        m_frameColumn->setContentsMargins(0, 0, 0, tight ? kBelowButtons / 4 : kBelowButtons);
    };
    space(false);
    const int barHeight = m_primary->parentWidget()->sizeHint().height();
    const int room = m_frame->height() - kBelowButtons - barHeight;
    space(m_welcomePage->sizeHint().height() > room);
}

QList<OnboardingView::Feature> OnboardingView::features()
{
    return {
        {QStringLiteral("folder.fill"), QStringLiteral("Personal files"),
         QStringLiteral("Desktop, Documents, Pictures \u2014 copied cleanly to your backup drive.")},
        {QStringLiteral("terminal.fill"), QStringLiteral("Developer setup metadata"),
         QStringLiteral("Dotfile presence, shell info, and installed app names saved in a recovery manifest.")},
        {QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("Storage browser"),
         QStringLiteral("See exactly what's taking up space in your backup, folder by folder.")},
    };
}

QWidget *OnboardingView::welcomeStep()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(kStepMargin, 0, kStepMargin, 0);
    outer->addStretch(1);
    auto *col = new QVBoxLayout;
    m_welcomeColumn = col;
    col->setSpacing(kWelcomeSpacing);
    col->addWidget(Ui::symbol(QStringLiteral("shippingbox.fill"), 56, Theme::color(Color::accent)), 0,
                   Qt::AlignHCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(centredText(tr("Sorvane"), TextStyle::largeTitle, Color::label, QFont::Bold));
    auto *tagline = centredText(tr("A calm, minimal backup for your personal Mac environment."), TextStyle::title3,
                                Color::secondaryLabel);
    Ui::fitWrapped(tagline, textRoom(500));
    titles->addWidget(tagline, 0, Qt::AlignHCenter);
    col->addLayout(titles);
    auto *list = new QWidget;
    const int listWidth = textRoom(440);
    list->setFixedWidth(listWidth);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    for (const Feature &feature : features()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("featureRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(14);
        // As large beside the text as at the usual desktop font.
        auto *icon = Ui::symbol(feature.icon, Theme::scaled(18), Theme::color(Color::accent));
        icon->setObjectName(QStringLiteral("featureIcon"));
        icon->setFixedWidth(Theme::scaled(22));
        rowLayout->addWidget(icon, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = Ui::label(feature.title, TextStyle::headline, Color::label, QFont::DemiBold);
        title->setObjectName(QStringLiteral("featureTitle"));
        texts->addWidget(title);
        auto *body = Ui::label(feature.body, TextStyle::subheadline, Color::secondaryLabel);
        Ui::fitWrapped(body, listWidth - Theme::scaled(22) - 14);
        texts->addWidget(body);
        rowLayout->addLayout(texts);
        rowLayout->addStretch(1);
        rows->addWidget(row);
    }
    col->addWidget(list, 0, Qt::AlignHCenter);
    outer->addLayout(col);
    outer->addStretch(1);
    // Scrolls where a large desktop font makes it taller than the frame, once it has given up
    // its room between its parts (fitWelcome).
    m_welcomePage = page;
    QScrollArea *scroll = Ui::scrollingPage(page);
    scroll->setObjectName(QStringLiteral("welcomeStep"));
    return scroll;
}

QWidget *OnboardingView::destinationStep()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->addStretch(1);
    auto *col = new QVBoxLayout;
    col->setSpacing(24);
    col->addWidget(Ui::symbol(QStringLiteral("externaldrive.fill"), 44, Theme::color(Color::accent)), 0,
                   Qt::AlignHCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(centredText(tr("Choose a Backup Destination"), TextStyle::title2, Color::label, QFont::Bold));
    auto *description = centredText(
        tr("Select an external drive or a local folder. Sorvane will create a readable folder structure inside."),
        TextStyle::body, Color::secondaryLabel);
    Ui::fitWrapped(description, textRoom(440));
    titles->addWidget(description, 0, Qt::AlignHCenter);
    col->addLayout(titles);

    m_choose = Ui::button(QString(), Ui::ButtonStyle::bordered, QString(), Ui::ButtonSize::large);
    m_choose->setObjectName(QStringLiteral("chooseDestination"));
    connect(m_choose, &QPushButton::clicked, m_viewModel, &OnboardingVM::chooseDestination);
    col->addWidget(m_choose, 0, Qt::AlignHCenter);

    m_destinationPath = Ui::label(QString(), TextStyle::caption, Color::secondaryLabel);
    m_destinationPath->setObjectName(QStringLiteral("destinationPath"));
    m_destinationPath->setAlignment(Qt::AlignHCenter);
    m_destinationPath->setMaximumWidth(400);
    col->addWidget(m_destinationPath, 0, Qt::AlignHCenter);
    auto *later = centredText(tr("You can change this later in Settings."), TextStyle::caption, Color::secondaryLabel);
    Ui::fitWrapped(later, textRoom(440));
    col->addWidget(later, 0, Qt::AlignHCenter);
    outer->addLayout(col);
    outer->addStretch(1);
    QScrollArea *scroll = Ui::scrollingPage(page);
    scroll->setObjectName(QStringLiteral("destinationStep"));
    return scroll;
}

void OnboardingView::refreshDestination()
{
    const std::optional<BackupDestination> destination = m_viewModel->destination();
    if (destination) {
        // A long name is shortened in the middle, whole in the tool tip. A button reads "&" as
        // the mark of its shortcut letter; the folder's name shows as written, on its line.
        const QString name = destination->displayName();
        m_choose->setText(m_choose->fontMetrics()
                              .elidedText(Platform::visibleText(name), Qt::ElideMiddle, kChooseTextWidth)
                              .replace(u'&', QStringLiteral("&&")));
        m_choose->setToolTip(Ui::plainToolTip(name));
        Ui::setButtonSymbol(m_choose, QStringLiteral("checkmark.circle.fill"), Theme::color(Color::green),
                            kChooseSymbolSize);
        const QString path = destination->path();
        m_destinationPath->setToolTip(Ui::plainToolTip(path));
        m_destinationPath->setText(
            m_destinationPath->fontMetrics().elidedText(Platform::visibleText(path), Qt::ElideMiddle, 400));
        m_destinationPath->show();
    } else {
        m_choose->setText(QStringLiteral("Choose Destination\u2026"));
        m_choose->setToolTip(QString());
        Ui::setButtonSymbol(m_choose, QStringLiteral("externaldrive.badge.plus"), Theme::color(Color::accent),
                            kChooseSymbolSize);
        m_destinationPath->clear();
        m_destinationPath->hide();
    }
}

int OnboardingView::step() const
{
    return m_viewModel->step();
}

void OnboardingView::showStep()
{
    const int step = m_viewModel->step();
    m_stack->setCurrent(step);
    m_back->setVisible(step > 0);
    m_primary->setText(step == OnboardingVM::lastStep ? tr("Get Started") : tr("Continue"));
}
