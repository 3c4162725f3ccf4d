#include "Views/Organise/FileRowDelegate.h"

#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"
#include "Views/Organise/FileListModel.h"

#include <QFontMetrics>
#include <QPainter>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kMargin = 20;
constexpr int kPadding = 6;
constexpr int kGap = 12;
constexpr int kCheck = 15;
constexpr int kSymbol = 18;
}

FileRowDelegate::FileRowDelegate(QObject *parent) : CheckableRowDelegate(parent)
{
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return twoLineRowSize(kPadding);
}

QRect FileRowDelegate::checkRect(const QRect &rowRect, const QModelIndex &) const
{
    return checkAt(rowRect, kMargin, kCheck);
}

QList<RowDelegate::Button> FileRowDelegate::buttons(const QRect &rowRect, const QModelIndex &) const
{
    const QSize size = buttonSize(QString(), QStringLiteral("folder"));
    const QRect rect(rowRect.right() + 1 - kMargin - size.width(), rowRect.center().y() - size.height() / 2 + 1,
                     size.width(), size.height());
    return {{revealButton(), QString(), QStringLiteral("folder"), rect, QString()}};
}

void FileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::color(Color::focusRing), 2));
        painter->drawRoundedRect(QRectF(option.rect.adjusted(4, 1, -4, -1)), 6, 6);
    }
    paintCheck(painter, checkRect(option.rect, index), index.data(FileListModel::ChosenRole).toBool(), CheckShape::box);

    int x = option.rect.left() + kMargin + kCheck + kGap;
    painter->drawPixmap(x, option.rect.center().y() - kSymbol / 2 + 1,
                        AppPlatform::Symbols::pixmap(index.data(FileListModel::SymbolRole).toString(), kSymbol,
                                                     Theme::color(Color::secondaryLabel),
                                                     painter->device()->devicePixelRatioF()));
    x += kSymbol + kGap;

    const QList<Button> rowButtons = buttons(option.rect, index);
    const int buttonLeft = rowButtons.first().rect.left();
    const QFont sizeFont = Theme::font(TextStyle::subheadline, QFont::DemiBold);
    const QString size = index.data(FileListModel::SizeRole).toString();
    const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(size);
    const QRect sizeRect(buttonLeft - kGap - sizeWidth, option.rect.top(), sizeWidth, option.rect.height());
    painter->setFont(sizeFont);
    painter->setPen(Theme::color(Color::label));
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, size);

    const int textWidth = qMax(0, sizeRect.left() - kGap - x);
    const QFont nameFont = Theme::font(TextStyle::subheadline, QFont::Medium);
    const QFont pathFont = Theme::font(TextStyle::caption);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int top = option.rect.top() + kPadding;
    painter->setFont(nameFont);
    painter->setPen(Theme::color(Color::label));
    painter->drawText(QRect(x, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, textWidth));

    const int pathTop = top + nameHeight + 2;
    const int pathHeight = QFontMetrics(pathFont).height();
    constexpr int kArrow = 10;
    painter->drawPixmap(x, pathTop + (pathHeight - kArrow) / 2 + 1,
                        AppPlatform::Symbols::pixmap(QStringLiteral("arrow.right"), kArrow, Theme::color(Color::secondaryLabel),
                                                     painter->device()->devicePixelRatioF()));
    const int pathLeft = x + kArrow + 4;
    const int pathWidth = qMax(0, x + textWidth - pathLeft);
    painter->setFont(pathFont);
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(QRect(pathLeft, pathTop, pathWidth, pathHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      painter->fontMetrics().elidedText(index.data(FileListModel::DestinationRole).toString(),
                                                        Qt::ElideMiddle, pathWidth));
    painter->restore();
    paintButtons(painter, option, index);
}
