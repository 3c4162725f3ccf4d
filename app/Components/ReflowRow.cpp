#include "Components/ReflowRow.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>

ReflowRow::ReflowRow(int spacing, int stackedSpacing, QWidget *parent)
    : QWidget(parent)
    , m_holder(new QWidget(this))
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, m_holder))
    , m_spacing(spacing)
    , m_stackedSpacing(stackedSpacing)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    // The row decides its own smallest size; the holder only fills it.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

namespace {
Qt::Alignment placed(bool stacked, Qt::Alignment sideBySide, bool stretches)
{
    if (!stacked)
        return sideBySide;
    // A part that fills its room side by side fills the width stacked; one that keeps to its
    // own size (a button) keeps to it at the leading edge.
    const bool fills = stretches && !(sideBySide & Qt::AlignHorizontal_Mask);
    return fills ? Qt::Alignment() : Qt::Alignment(Qt::AlignLeft);
}
}

void ReflowRow::addWidget(QWidget *widget, int stretch, Qt::Alignment alignment)
{
    m_layout->addWidget(widget, stretch, placed(m_stacked, alignment, stretch > 0));
    m_parts.append({widget, alignment, stretch > 0});
}

void ReflowRow::addLayout(QLayout *layout, int stretch)
{
    m_layout->addLayout(layout, stretch);
    m_parts.append({layout, Qt::Alignment(), stretch > 0});
}

void ReflowRow::addStretch(int stretch)
{
    auto *room = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_layout->addItem(room);
    m_layout->setStretch(m_layout->count() - 1, stretch);
    m_stretches.append(room);
    if (m_stacked)
        room->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ReflowRow::addSeparator(QWidget *line)
{
    m_layout->addWidget(line, 0, Qt::AlignVCenter);
    m_separators.append(line);
    line->setVisible(!m_stacked);
}

bool ReflowRow::isSeparator(QLayoutItem *item) const
{
    return item->widget() && m_separators.contains(item->widget());
}

QLayout *ReflowRow::partsLayout() const
{
    return m_layout;
}

void ReflowRow::setMargins(const QMargins &margins)
{
    m_layout->setContentsMargins(margins);
}

int ReflowRow::sideBySideWidth() const
{
    const QMargins margins = m_layout->contentsMargins() + contentsMargins();
    int width = margins.left() + margins.right();
    int shown = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        QLayoutItem *item = m_layout->itemAt(i);
        // A separator counts while hidden too: it shows again side by side.
        if (isSeparator(item)) {
            width += item->widget()->minimumWidth();
        } else if (item->isEmpty()) {
            continue;
        } else {
            width += item->minimumSize().width();
        }
        ++shown;
    }
    return width + qMax(0, shown - 1) * m_spacing;
}

QSize ReflowRow::sizeHint() const
{
    const QMargins outer = contentsMargins();
    return m_layout->totalSizeHint() + QSize(outer.left() + outer.right(), outer.top() + outer.bottom());
}

QSize ReflowRow::minimumSizeHint() const
{
    // Stacked, the row needs no more width than its widest part.
    const QMargins margins = m_layout->contentsMargins() + contentsMargins();
    int widest = 0;
    for (int i = 0; i < m_layout->count(); ++i)
        if (QLayoutItem *item = m_layout->itemAt(i); !item->isEmpty())
            widest = qMax(widest, item->minimumSize().width());
    return QSize(widest + margins.left() + margins.right(),
                 m_layout->totalMinimumSize().height() + contentsMargins().top() + contentsMargins().bottom());
}

bool ReflowRow::hasHeightForWidth() const
{
    return true;
}

int ReflowRow::heightForWidth(int width) const
{
    const QMargins outer = contentsMargins();
    const QMargins inner = m_layout->contentsMargins();
    const int holderWidth = width - outer.left() - outer.right();
    const bool stacked = width < sideBySideWidth();
    int height = 0;
    if (stacked == m_stacked) {
        height = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(holderWidth)
                                               : m_layout->totalSizeHint().height();
    } else {
        // The other way than the parts stand now, as the layout would lay them out.
        const int partWidth = holderWidth - inner.left() - inner.right();
        int shown = 0;
        for (int i = 0; i < m_layout->count(); ++i) {
            QLayoutItem *item = m_layout->itemAt(i);
            if (isSeparator(item) ? stacked : item->isEmpty())
                continue;
            const int across = stacked ? partWidth : item->sizeHint().width();
            const int tall = item->hasHeightForWidth() ? item->heightForWidth(across) : item->sizeHint().height();
            height = stacked ? height + tall : qMax(height, tall);
            ++shown;
        }
        if (stacked)
            height += qMax(0, shown - 1) * m_stackedSpacing;
        height += inner.top() + inner.bottom();
    }
    return height + outer.top() + outer.bottom();
}

bool ReflowRow::event(QEvent *event)
{
    // A part changed its size: the page asks the row anew.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void ReflowRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setStacked(event->size().width() < sideBySideWidth());
    m_holder->setGeometry(contentsRect());
}

void ReflowRow::setStacked(bool stacked)
{
    if (stacked == m_stacked)
        return;
    m_stacked = stacked;
    m_layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_layout->setSpacing(stacked ? m_stackedSpacing : m_spacing);
    // The layout turns a spacer with the row; stacked, the parts need no room between them.
    for (QSpacerItem *room : std::as_const(m_stretches)) {
        if (stacked)
            room->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        else
            room->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
    for (const QPointer<QWidget> &line : std::as_const(m_separators))
        if (line)
            line->setVisible(!stacked);
    for (const Part &part : std::as_const(m_parts)) {
        const Qt::Alignment alignment = placed(stacked, part.alignment, part.stretches);
        if (auto *widget = qobject_cast<QWidget *>(part.item))
            m_layout->setAlignment(widget, alignment);
        else if (auto *layout = qobject_cast<QLayout *>(part.item))
            m_layout->setAlignment(layout, alignment);
    }
    m_layout->invalidate();
    // The row is taller stacked and shorter side by side: the page lays itself out again.
    updateGeometry();
}
