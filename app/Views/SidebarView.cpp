#include "Views/SidebarView.h"

#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"
#include "Views/ScreenCatalogue.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
constexpr int kScreenRole = Qt::UserRole + 1;
constexpr int kHeaderRole = Qt::UserRole + 2;
constexpr int kSymbolRole = Qt::UserRole + 3;

// Rows drawn like a source list: rounded selection, tinted symbol, section headers in small
// secondary text.
class SidebarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Taller than usual only where the desktop's font is larger than usual.
        if (index.data(kHeaderRole).toBool()) {
            if (index.data(Qt::DisplayRole).toString().isEmpty())
                return {100, 14};
            return {100, qMax(30, QFontMetrics(headerFont()).height() + 14)};
        }
        return {100, qMax(30, QFontMetrics(Theme::font(Theme::TextStyle::body)).height() + 12)};
    }

    static QFont headerFont() { return Theme::font(Theme::TextStyle::subheadline, QFont::DemiBold); }
    // The room a row takes beside its text: the rounded selection's insets, the symbol before
    // the text and the gap after it.
    static constexpr int kRoomBesideText = 8 + 34 + 6 + 8;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.data(kHeaderRole).toBool()) {
            if (!text.isEmpty()) {
                p->setFont(headerFont());
                p->setPen(Theme::color(Theme::Color::secondaryLabel));
                p->drawText(r.adjusted(14, 8, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            }
            p->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QRectF pill = QRectF(r).adjusted(8, 1, -8, -1);
        if (selected) {
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::color(Theme::Color::accent, Theme::isDark() ? 0.55 : 0.9));
            p->drawRoundedRect(pill, 6, 6);
        } else if (hovered) {
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::color(Theme::Color::secondaryLabel, 0.1));
            p->drawRoundedRect(pill, 6, 6);
        }
        // The row the keyboard is on, ringed while the list has the focus: on the selected row
        // in the colour that stands out on the accent.
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(Theme::color(selected ? Theme::Color::focusRingOnAccent : Theme::Color::focusRing), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(pill.adjusted(1, 1, -1, -1), 5, 5);
        }
        const QColor symbolColor = selected ? QColor(Qt::white) : Theme::color(Theme::Color::accent);
        const QPixmap pm = AppPlatform::Symbols::pixmap(index.data(kSymbolRole).toString(), 16, symbolColor,
                                                        p->device()->devicePixelRatioF());
        p->drawPixmap(QPointF(pill.left() + 10, pill.center().y() - 8), pm);
        p->setFont(Theme::font(Theme::TextStyle::body));
        p->setPen(selected ? QColor(Qt::white) : Theme::color(Theme::Color::label));
        const QRectF textRect = pill.adjusted(34, 0, -6, 0);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(text, Qt::ElideRight, int(textRect.width())));
        p->restore();
    }
};
}

SidebarView::SidebarView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::color(Theme::Color::sidebarBackground));
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 14, 0, 8);
    layout->setSpacing(6);

    // The list's navigation title.
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(18, 0, 12, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(
        new AppPlatform::SymbolView(QStringLiteral("shield.fill"), 18, Theme::color(Theme::Color::accent), this));
    auto *title = Ui::label(tr("Sorvane"), Theme::TextStyle::title3, Theme::Color::label, QFont::Bold);
    title->setObjectName(QStringLiteral("sidebarTitle"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new SidebarDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; outline: none; }"));
    for (const ScreenCatalogue::Section &section : ScreenCatalogue::sidebarSections()) {
        auto *header = new QListWidgetItem(section.header, m_list);
        header->setData(kHeaderRole, true);
        header->setFlags(Qt::NoItemFlags);
        for (Screen screen : section.screens) {
            // Screen titles are shown as they are, not looked up in the text table.
            auto *item = new QListWidgetItem(ScreenCatalogue::title(screen), m_list);
            item->setData(kScreenRole, static_cast<int>(screen));
            item->setData(kSymbolRole, ScreenCatalogue::icon(screen));
            item->setData(Qt::ToolTipRole, ScreenCatalogue::title(screen));
        }
    }
    layout->addWidget(m_list, 1);

    // Only a row the user selects (a click, the arrow keys) chooses a screen. The current row
    // alone does not: a list that gains the focus with no current row makes its first row
    // current by itself, which would throw away a screen without a row of its own.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> selected = m_list->selectedItems();
        if (m_syncing || selected.size() != 1 || !selected.first()->data(kScreenRole).isValid())
            return;
        choose(static_cast<Screen>(selected.first()->data(kScreenRole).toInt()));
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item && item->data(kScreenRole).isValid())
            choose(static_cast<Screen>(item->data(kScreenRole).toInt()));
    });
    connect(&m_state, &AppState::selectedScreenChanged, this, &SidebarView::syncSelection);
    m_list->installEventFilter(this);
    syncSelection();
}

int SidebarView::idealWidth() const
{
    const QFontMetrics body(Theme::font(Theme::TextStyle::body));
    int widest = 0;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(kScreenRole).isValid())
            widest = qMax(widest, body.horizontalAdvance(m_list->item(i)->text()));
    const int extent = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list->verticalScrollBar());
    return widest + SidebarDelegate::kRoomBesideText + extent;
}

// Home and End go to the first and the last screen: the list's own would stop at the section
// heading above the first and ignore it.
bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && key->modifiers() == Qt::NoModifier) {
            const bool first = key->key() == Qt::Key_Home;
            for (int i = 0; i < m_list->count(); ++i) {
                QListWidgetItem *item = m_list->item(first ? i : m_list->count() - 1 - i);
                if (item->data(kScreenRole).isValid()) {
                    m_list->setCurrentItem(item);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QListWidgetItem *SidebarView::itemFor(Screen screen) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (item->data(kScreenRole).isValid() && item->data(kScreenRole).toInt() == static_cast<int>(screen))
            return item;
    }
    return nullptr;
}

void SidebarView::choose(Screen screen)
{
    const QScopedValueRollback choosing(m_choosing, true);
    m_state.navigator()->open(screen);
}

void SidebarView::activate(Screen screen)
{
    if (QListWidgetItem *item = itemFor(screen))
        m_list->setCurrentItem(item);
}

void SidebarView::syncSelection()
{
    m_syncing = true;
    const auto screen = m_state.selectedScreen();
    QListWidgetItem *item = screen ? itemFor(*screen) : nullptr;
    if (item) {
        m_list->setCurrentItem(item);
    } else {
        m_list->clearSelection();
        m_list->setCurrentItem(nullptr);
    }
    m_syncing = false;
}
