/*
 * Paints one largest-files row from left to right: the rank, a type icon tinted by category, the
 * name over its folder, then the size set against the action buttons. paint asks buttons for the
 * same rectangles that hit-testing uses, so the size always ends just before the first button. The
 * row's state is painted first and the symbol buttons last, after the painter is restored, so the
 * buttons lie above everything else. Each row's file comes from the model by row number, so the
 * index must be a row of that model.
 */
#include "Views/Storage/LargestFileRowDelegate.h"

#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Views/Storage/LargestFilesListModel.h"
#include "Views/Storage/StorageCategories.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using Theme::Color;

namespace {
constexpr int kPadH = Theme::RowMetrics::panelInset;
constexpr int kPadV = 9;
constexpr int kRank = 24;
constexpr int kIcon = 30;
constexpr int kGap = Theme::RowMetrics::gap;
constexpr int kButton = 22;
constexpr int kButtonGap = 4;
}

LargestFileRowDelegate::LargestFileRowDelegate(LargestFilesListModel *model, QObject *parent)
    : SymbolRowDelegate(parent)
    , m_model(model)
{
}

QSize LargestFileRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Two text lines (the name in subheadline, a 2-pixel gap, the folder in caption) or the
    // 30-pixel icon, whichever is taller, plus 9 pixels above and below; the width is only
    // nominal.
    const int lines = QFontMetrics(Theme::font(Theme::TextStyle::subheadline)).height() + 2
                      + QFontMetrics(Theme::font(Theme::TextStyle::caption)).height();
    return QSize(300, std::max(kIcon, lines) + 2 * kPadV);
}

QList<RowDelegate::Button> LargestFileRowDelegate::buttons(const QRect &rowRect, const QModelIndex &) const
{
    // Two 22-pixel buttons with 4 pixels between them, anchored kPadH in from the row's right
    // edge; the names given here are what buttonClicked reports.
    return placedRightToLeft({{revealButton(), QString(), QStringLiteral("folder"), {}, tr("Reveal in Finder")},
                              {trashButton(), QString(), QStringLiteral("trash"), {}, tr("Move to Trash")}},
                             rowRect, rowRect.right() + 1 - kPadH, kButton, kButtonGap);
}

void LargestFileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const LargeFileItem &file = m_model->rowAt(index.row());
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintRowState(painter, option);

    int x = row.left() + kPadH;
    // A monospace face so ranks of different lengths line up in their right-aligned column.
    QFont rankFont = QFont(QStringLiteral("monospace"));
    rankFont.setPixelSize(Theme::scaled(11));
    rankFont.setWeight(QFont::DemiBold);
    painter->setFont(rankFont);
    painter->setPen(Theme::color(Color::secondaryLabel, 0.6));
    const int rank = Theme::scaled(kRank);
    // The rank is the row number plus one, right-aligned in a column Theme::scaled(24) wide.
    painter->drawText(QRect(x, row.top(), rank, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(index.row() + 1));
    x += rank + kGap;

    const QString ext = file.ext();
    const QColor tint = StorageCategories::color(StorageCategories::extLabelColor(ext).tint);
    const QRectF icon(x, row.center().y() - kIcon / 2.0 + 0.5, kIcon, kIcon);
    paintIconSquare(painter, icon, 6, StorageCategories::extIcon(ext), 14, tint);
    x += kIcon + kGap;

    const QList<Button> rowButtons = buttons(row, index);
    // The size's right edge stays kGap left of the first button's rectangle.
    const int sizeRight = rowButtons.first().rect.left() - kGap;
    painter->setPen(Theme::color(file.sizeBytes > kRedAbove ? Color::red : Color::label));
    // paintTrailingDigits returns the width it used, and the name and folder get what is left.
    const int sizeWidth = paintTrailingDigits(painter, row, sizeRight,
                                              Theme::font(Theme::TextStyle::subheadline, QFont::DemiBold),
                                              file.formattedSize());

    // Clamped to 0, so a row too narrow for its text draws empty text rather than a negative
    // width.
    const int textWidth = std::max(0, sizeRight - sizeWidth - kGap - x);
    const QFont nameFont = Theme::font(Theme::TextStyle::subheadline, QFont::Medium);
    const QFont pathFont = Theme::font(Theme::TextStyle::caption);
    // A line's box reaches below the descent: an underscore sits lower than the font admits.
    const int nameHeight = QFontMetrics(nameFont).height() + 2;
    const int pathHeight = QFontMetrics(pathFont).height() + 2;
    // The two lines are centred as one block; example: a name line of 18 and a path line of 16 put
    // the top 17 pixels above the row's centre.
    const int top = row.center().y() - (nameHeight + pathHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(Theme::color(Color::label));
    painter->drawText(QRect(x, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(Platform::visibleText(file.name()), Qt::ElideMiddle,
                                                        textWidth));
    // The second line is the parent folder of the file's local path, in the platform's separators.
    const QString folder = Platform::visibleText(QDir::toNativeSeparators(QFileInfo(file.url.toLocalFile()).path()));
    painter->setFont(pathFont);
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(QRect(x, top + nameHeight, textWidth, pathHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(pathFont).elidedText(folder, Qt::ElideMiddle, textWidth));

    paintDivider(painter, row, index, kDividerIndent);
    painter->restore();
    // Drawn after restore, with the painter as paint received it.
    paintSymbolButtons(painter, option, index, 14);
}
