#include "Views/Clean/JunkItemRowDelegate.h"

#include "Components/Ui.h"
#include "Platform/PathText.h"
#include "Platform/Theme.h"
#include "Views/Clean/JunkItemListModel.h"
#include "Views/Clean/JunkLook.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kSideMargin = Theme::RowMetrics::panelInset;
constexpr int kVerticalMargin = Theme::RowMetrics::verticalPadding;
constexpr int kSpacing = Theme::RowMetrics::gap;
constexpr int kCheckBoxSize = Theme::RowMetrics::checkBox;
constexpr int kIconColumn = 24;
constexpr int kIconSize = Theme::RowMetrics::symbol;

QString revealHelp()
{
    return JunkItemRowDelegate::tr("Reveal in Finder");
}

QString inTrashNote()
{
    return JunkItemRowDelegate::tr("Already in the Trash");
}
}

JunkItemRowDelegate::JunkItemRowDelegate(QObject *parent) : CheckableRowDelegate(parent)
{
}

QSize JunkItemRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int content = qMax(twoLineRowSize(0).height(), buttonSize(QString(), QStringLiteral("folder"), true).height());
    return QSize(300, content + 2 * kVerticalMargin);
}

QRect JunkItemRowDelegate::checkBoxRect(const QRect &rowRect)
{
    return checkAt(rowRect, kSideMargin, kCheckBoxSize);
}

QList<RowDelegate::Button> JunkItemRowDelegate::buttons(const QRect &rowRect, const QModelIndex &) const
{
    return {trailingSymbolButton(rowRect, kSideMargin, revealButton(), QStringLiteral("folder"), revealHelp())};
}

void JunkItemRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, Theme::color(Color::secondaryLabel, 0.06));
    // Ringed as the rows of the other lists are: a faint fill alone would hardly show the keys.
    paintRoundedHighlight(painter, option, QColor());

    const bool tickable = index.data(JunkItemListModel::TickableRole).toBool();
    const QRect box = checkBoxRect(option.rect);
    if (tickable) {
        // Drawn here rather than by the style: the list's style sheet would draw it as a bare block.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const QRectF frame = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
        if (checked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::color(Color::accent));
            painter->drawRoundedRect(frame, 4, 4);
            paintSymbol(painter, box.adjusted(2, 2, -2, -2), QStringLiteral("checkmark"), Theme::color(Color::labelOnAccent));
        } else {
            painter->setPen(QPen(Theme::color(Color::secondaryLabel, 0.7), 1));
            painter->setBrush(Theme::color(Color::buttonFill));
            painter->drawRoundedRect(frame, 4, 4);
        }
    }

    const int iconLeft = box.right() + 1 + kSpacing;
    paintSymbol(painter, centredIn(option.rect, iconLeft + (kIconColumn - kIconSize) / 2, QSize(kIconSize, kIconSize)),
                index.data(JunkItemListModel::IconRole).toString(), Theme::color(Color::secondaryLabel));

    const QList<Button> rowButtons = buttons(option.rect, index);
    const QFont sizeFont = Theme::font(TextStyle::subheadline, QFont::DemiBold);
    const QString size = index.data(JunkItemListModel::SizeTextRole).toString();
    const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(size);
    const int sizeRight = rowButtons.first().rect.left() - kSpacing;
    painter->setFont(sizeFont);
    painter->setPen(JunkLook::sizeColor(index.data(JunkItemListModel::BytesRole).toLongLong()));
    painter->drawText(QRect(sizeRight - sizeWidth, option.rect.top(), sizeWidth + 1, option.rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, size);

    const int textLeft = iconLeft + kIconColumn + kSpacing;
    const int textWidth = qMax(0, sizeRight - sizeWidth - kSpacing - textLeft);
    const int top = option.rect.center().y() - twoLineRowSize(0).height() / 2 + 1;
    QRect pathRect = paintName(painter, textLeft, top, textWidth, index.data(Qt::DisplayRole).toString(),
                               Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideMiddle)
                         .adjusted(0, 0, 0, 2);
    painter->setFont(captionFont());
    if (!tickable) {
        // Why this row has no check box. It stays whole: on a narrow row the path is shortened
        // first, and only a row too narrow for the note alone cuts it (the tooltip says both in
        // full).
        const QString note = inTrashNote() + QStringLiteral(" \u00B7 ");
        // The advance is rounded; the elision measures the text unrounded, so a pixel more keeps
        // a note that fits from being cut for a fraction of one.
        const int noteWidth = qMin(painter->fontMetrics().horizontalAdvance(note) + 1, pathRect.width());
        painter->setPen(Theme::color(Color::orange));
        painter->drawText(QRect(pathRect.left(), pathRect.top(), noteWidth, pathRect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(note, Qt::ElideRight, noteWidth));
        pathRect.setLeft(pathRect.left() + noteWidth);
    }
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(pathRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(Platform::visibleText(index.data(JunkItemListModel::PathRole).toString()),
                                                        Qt::ElideMiddle, pathRect.width()));
    painter->restore();
    paintButtons(painter, option, index);
}

bool JunkItemRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return RowDelegate::helpEvent(event, view, option, index);
    if (showButtonToolTip(event, view, option, index))
        return true;
    QString tip;
    if (!index.data(JunkItemListModel::TickableRole).toBool() && checkBoxRect(option.rect).contains(event->pos()))
        tip = inTrashNote();
    else
        // The whole name and path, however short the row cuts them.
        tip = index.data(Qt::DisplayRole).toString() + u'\n' + index.data(JunkItemListModel::PathRole).toString();
    QToolTip::showText(event->globalPos(), Ui::plainToolTip(tip), view->viewport(), option.rect);
    return true;
}

QRect JunkItemRowDelegate::checkRect(const QRect &rowRect, const QModelIndex &index) const
{
    return index.data(JunkItemListModel::TickableRole).toBool() ? checkBoxRect(rowRect) : QRect();
}
