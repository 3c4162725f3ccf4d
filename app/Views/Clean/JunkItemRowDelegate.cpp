#include "Views/Clean/JunkItemRowDelegate.h"

#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"
#include "Views/Clean/JunkCleanerView.h"
#include "Views/Clean/JunkItemListModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kSideMargin = 14;
constexpr int kVerticalMargin = 6;
constexpr int kSpacing = 12;
constexpr int kCheckBoxSize = 16;
constexpr int kIconColumn = 24;
constexpr int kIconSize = 18;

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
    const int content = qMax(twoLineRowSize(0).height(), buttonSize(QString(), QStringLiteral("folder")).height());
    return QSize(300, content + 2 * kVerticalMargin);
}

QRect JunkItemRowDelegate::checkBoxRect(const QRect &rowRect)
{
    return checkAt(rowRect, kSideMargin, kCheckBoxSize);
}

QList<RowDelegate::Button> JunkItemRowDelegate::buttons(const QRect &rowRect, const QModelIndex &) const
{
    const QSize size = buttonSize(QString(), QStringLiteral("folder"));
    const QRect rect(rowRect.right() + 1 - kSideMargin - size.width(), rowRect.center().y() - size.height() / 2 + 1,
                     size.width(), size.height());
    return {{revealButton(), QString(), QStringLiteral("folder"), rect, revealHelp()}};
}

void JunkItemRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_HasFocus)
        painter->fillRect(option.rect, Theme::color(Color::accent, 0.1));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, Theme::color(Color::secondaryLabel, 0.06));

    const bool tickable = index.data(JunkItemListModel::TickableRole).toBool();
    const QRect box = checkBoxRect(option.rect);
    const qreal ratio = painter->device()->devicePixelRatioF();
    if (tickable) {
        // Drawn here rather than by the style: the list's style sheet would draw it as a bare block.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const QRectF frame = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
        if (checked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::color(Color::accent));
            painter->drawRoundedRect(frame, 4, 4);
            painter->drawPixmap(box.topLeft() + QPoint(2, 2),
                                AppPlatform::Symbols::pixmap(QStringLiteral("checkmark"), kCheckBoxSize - 4,
                                                             Theme::color(Color::labelOnAccent), ratio));
        } else {
            painter->setPen(QPen(Theme::color(Color::secondaryLabel, 0.7), 1));
            painter->setBrush(Theme::color(Color::buttonFill));
            painter->drawRoundedRect(frame, 4, 4);
        }
    }

    const int iconLeft = box.right() + 1 + kSpacing;
    painter->drawPixmap(QPoint(iconLeft + (kIconColumn - kIconSize) / 2, option.rect.center().y() - kIconSize / 2 + 1),
                        AppPlatform::Symbols::pixmap(index.data(JunkItemListModel::IconRole).toString(), kIconSize,
                                                     Theme::color(Color::secondaryLabel), ratio));

    const QList<Button> rowButtons = buttons(option.rect, index);
    const QFont sizeFont = Theme::font(TextStyle::subheadline, QFont::DemiBold);
    const QString size = index.data(JunkItemListModel::SizeTextRole).toString();
    const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(size);
    const int sizeRight = rowButtons.first().rect.left() - kSpacing;
    painter->setFont(sizeFont);
    painter->setPen(JunkCleanerView::sizeColor(index.data(JunkItemListModel::BytesRole).toLongLong()));
    painter->drawText(QRect(sizeRight - sizeWidth, option.rect.top(), sizeWidth + 1, option.rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, size);

    const int textLeft = iconLeft + kIconColumn + kSpacing;
    const int textWidth = qMax(0, sizeRight - sizeWidth - kSpacing - textLeft);
    const QFont nameFont = Theme::font(TextStyle::subheadline, QFont::Medium);
    const QFont pathFont = Theme::font(TextStyle::caption);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int pathHeight = QFontMetrics(pathFont).height();
    const int top = option.rect.center().y() - (nameHeight + 2 + pathHeight) / 2 + 1;
    painter->setFont(nameFont);
    painter->setPen(Theme::color(Color::label));
    painter->drawText(QRect(textLeft, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        textWidth));
    painter->setFont(pathFont);
    QRect pathRect(textLeft, top + nameHeight + 2, textWidth, pathHeight + 2);
    if (!tickable) {
        // Why this row has no check box.
        const QString note = inTrashNote() + QStringLiteral(" \u00B7 ");
        painter->setPen(Theme::color(Color::orange));
        painter->drawText(pathRect, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(note, Qt::ElideRight, textWidth));
        pathRect.setLeft(qMin(pathRect.right(), pathRect.left() + painter->fontMetrics().horizontalAdvance(note)));
    }
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(pathRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(JunkItemListModel::PathRole).toString(),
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
