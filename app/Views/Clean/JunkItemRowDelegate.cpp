#include "Views/Clean/JunkItemRowDelegate.h"

#include "Components/Ui.h"
#include "Platform/Text/PathText.h"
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
// The unit's own: the row painters of a folder are built as one unit, and measure alike.
namespace JunkItemRow {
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

QFont sizeFont()
{
    return Theme::font(TextStyle::subheadline, QFont::DemiBold);
}

// The note of a row in the Trash as it stands before the path, and the room it takes: the advance
// is rounded and the drawing measures the text unrounded, so a pixel more keeps a note that fits
// from being cut for a fraction of one.
QString notePrefix()
{
    return inTrashNote() + QStringLiteral(" \u00B7 ");
}

int noteWidth()
{
    return QFontMetrics(Theme::font(TextStyle::caption)).horizontalAdvance(notePrefix()) + 1;
}
}
}

// A row in the Trash has no check box: its symbol takes that place, and its texts the room.
int JunkItemRowDelegate::textLeft(const QRect &rowRect, bool tickable)
{
    const int iconLeft = tickable ? checkBoxRect(rowRect).right() + 1 + JunkItemRow::kSpacing
                                  : rowRect.left() + JunkItemRow::kSideMargin;
    return iconLeft + JunkItemRow::kIconColumn + JunkItemRow::kSpacing;
}

bool JunkItemRowDelegate::noteOnItsOwnLine(int width) const
{
    // Beside the widest size a row shows, and its button.
    const QRect row(0, 0, width, 1);
    const int sizeRoom = QFontMetrics(JunkItemRow::sizeFont()).horizontalAdvance(QStringLiteral("999.9 MB"));
    const int button = buttonSize(QString(), QStringLiteral("folder"), true).width();
    return textLeft(row, false) + JunkItemRow::noteWidth()
           > width - JunkItemRow::kSideMargin - button - JunkItemRow::kSpacing - sizeRoom - JunkItemRow::kSpacing;
}

JunkItemRowDelegate::JunkItemRowDelegate(QObject *parent) : CheckableRowDelegate(parent) { }

QSize JunkItemRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int text = twoLineRowSize(0).height();
    // A row in the Trash too narrow for its note beside the size gives the note a line of its own.
    if (!index.data(JunkItemListModel::TickableRole).toBool() && noteOnItsOwnLine(listWidth(option)))
        text += 2 + QFontMetrics(captionFont()).height();
    const int content = qMax(text, buttonSize(QString(), QStringLiteral("folder"), true).height());
    return QSize(300, content + 2 * JunkItemRow::kVerticalMargin);
}

QRect JunkItemRowDelegate::checkBoxRect(const QRect &rowRect)
{
    return checkAt(rowRect, JunkItemRow::kSideMargin, JunkItemRow::kCheckBoxSize);
}

QList<RowDelegate::Button> JunkItemRowDelegate::buttons(const QRect &rowRect, const QModelIndex &index) const
{
    return {trailingSymbolButton(sizeBand(rowRect, index), JunkItemRow::kSideMargin, revealButton(),
                                 QStringLiteral("folder"), JunkItemRow::revealHelp())};
}

bool JunkItemRowDelegate::isStacked(const QRect &rowRect, const QModelIndex &index) const
{
    return !index.data(JunkItemListModel::TickableRole).toBool() && noteOnItsOwnLine(rowRect.width());
}

QRect JunkItemRowDelegate::firstLine(const QRect &rowRect, const QModelIndex &index) const
{
    if (!isStacked(rowRect, index))
        return rowRect;
    // The name's line, with the size and the button beside it; the note and the path below
    // take the row's whole width.
    const int top = rowRect.center().y()
                    - (QFontMetrics(nameFont()).height() + 4 + 2 * QFontMetrics(captionFont()).height()) / 2 + 1;
    return QRect(rowRect.left(), top, rowRect.width(), QFontMetrics(nameFont()).height());
}

JunkItemRowDelegate::SizeLine JunkItemRowDelegate::sizeLine(const QRect &rowRect, const QModelIndex &index) const
{
    if (!isStacked(rowRect, index))
        return SizeLine::name;
    const auto needs = [](const QFont &font, const QString &text) {
        return QFontMetrics(font).horizontalAdvance(text) + 1;
    };
    const QString size = index.data(JunkItemListModel::SizeTextRole).toString();
    const int button =
        trailingSymbolButton(rowRect, JunkItemRow::kSideMargin, revealButton(), QStringLiteral("folder"), QString())
            .rect.left();
    const int besideSize = button - JunkItemRow::kSpacing - needs(JunkItemRow::sizeFont(), size) - JunkItemRow::kSpacing
                           - textLeft(rowRect, false);
    if (needs(nameFont(), Platform::visibleText(index.data(Qt::DisplayRole).toString())) <= besideSize)
        return SizeLine::name;
    return needs(captionFont(), JunkItemRow::inTrashNote()) <= besideSize ? SizeLine::note : SizeLine::path;
}

QRect JunkItemRowDelegate::sizeBand(const QRect &rowRect, const QModelIndex &index) const
{
    const QRect first = firstLine(rowRect, index);
    const int captionLine = QFontMetrics(captionFont()).height() + 2;
    const QRect note(rowRect.left(), first.top() + first.height() + 2, rowRect.width(), captionLine);
    switch (sizeLine(rowRect, index)) {
    case SizeLine::name:
        return first;
    case SizeLine::note:
        return note;
    case SizeLine::path:
        return note.translated(0, captionLine);
    }
    return first;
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
        painter->save();
        if (!checksLive())
            painter->setOpacity(kFadedCheck);
        // Drawn here rather than by the style: the list's style sheet would draw it as a bare block.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const QRectF frame = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
        if (checked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::color(Color::accent));
            painter->drawRoundedRect(frame, 4, 4);
            paintSymbol(painter, box.adjusted(2, 2, -2, -2), QStringLiteral("checkmark"),
                        Theme::color(Color::labelOnAccent));
        } else {
            painter->setPen(QPen(Theme::color(Color::secondaryLabel, 0.7), 1));
            painter->setBrush(Theme::color(Color::buttonFill));
            painter->drawRoundedRect(frame, 4, 4);
        }
        painter->restore();
    }

    const int left = textLeft(option.rect, tickable);
    paintSymbol(painter,
                centredIn(option.rect,
                          left - JunkItemRow::kSpacing - JunkItemRow::kIconColumn
                              + (JunkItemRow::kIconColumn - JunkItemRow::kIconSize) / 2,
                          QSize(JunkItemRow::kIconSize, JunkItemRow::kIconSize)),
                index.data(JunkItemListModel::IconRole).toString(), Theme::color(Color::secondaryLabel));

    const bool stacked = isStacked(option.rect, index);
    const QRect first = firstLine(option.rect, index);
    const QList<Button> rowButtons = buttons(option.rect, index);
    const QString size = index.data(JunkItemListModel::SizeTextRole).toString();
    const QString name = index.data(Qt::DisplayRole).toString();
    const int sizeRight = rowButtons.first().rect.left() - JunkItemRow::kSpacing;
    painter->setPen(JunkLook::sizeColor(index.data(JunkItemListModel::BytesRole).toLongLong()));
    QRect pathRect;
    const SizeLine line = sizeLine(option.rect, index);
    // Where the texts beside the size end: the lines it stands beside, and in a stacked row the
    // path below it, stop there; the others take the row's whole width.
    const int besideSize = sizeRight - QFontMetrics(JunkItemRow::sizeFont()).horizontalAdvance(size)
                           - JunkItemRow::kSpacing;
    const int wholeWidth = option.rect.right() - JunkItemRow::kSideMargin;
    if (stacked) {
        const int sizeWidth = QFontMetrics(JunkItemRow::sizeFont()).horizontalAdvance(size);
        const QRect band = sizeBand(option.rect, index);
        painter->setFont(JunkItemRow::sizeFont());
        painter->drawText(QRect(sizeRight - sizeWidth, band.top(), sizeWidth + 1, band.height()),
                          Qt::AlignRight | Qt::AlignVCenter, size);
        pathRect = paintName(painter, left, first.top(),
                             qMax(0, (line == SizeLine::name ? besideSize : wholeWidth) - left), name,
                             Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideMiddle);
    } else {
        // The name takes its line up to the button where the size beside it would leave it a
        // few letters; the size then goes under it, beside the path.
        pathRect = paintNameAndFigure(painter, first, left,
                                      option.rect.center().y() - twoLineRowSize(0).height() / 2 + 1, sizeRight, name,
                                      JunkItemRow::sizeFont(), size);
    }
    pathRect.adjust(0, 0, 0, 2);
    painter->setFont(captionFont());
    if (!tickable) {
        // Why this row has no check box. It stays whole: on a narrow row the path is shortened
        // first, and a row too narrow for the note beside the size puts it on a line of its own
        // across the row, the path below it (the tooltip says both in full).
        if (stacked)
            pathRect.setRight(line == SizeLine::note ? besideSize : wholeWidth);
        const int note = qMin(JunkItemRow::noteWidth(), pathRect.width());
        const QString noteText = stacked ? JunkItemRow::inTrashNote() : JunkItemRow::notePrefix();
        painter->setPen(Theme::color(Color::orange));
        painter->drawText(QRect(pathRect.left(), pathRect.top(), note, pathRect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(noteText, Qt::ElideRight, note));
        if (stacked) {
            pathRect.translate(0, QFontMetrics(captionFont()).height() + 2);
            pathRect.setRight(line == SizeLine::name ? wholeWidth : besideSize);
        } else {
            pathRect.setLeft(pathRect.left() + note);
        }
    }
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(pathRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(Platform::visibleText(
                                                            index.data(JunkItemListModel::PathRole).toString()),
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
        tip = JunkItemRow::inTrashNote();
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
