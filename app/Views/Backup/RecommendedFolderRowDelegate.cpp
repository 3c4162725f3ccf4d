/*
 * Paints and sizes each recommended folder row of a list view, in place of a widget per row.
 * sizeHint and paint both use textWidth, so the wrapped description measures the same when the
 * row's height is chosen and when the text is drawn. checkRect places the switch at the row's
 * right edge, and paintSwitch draws it there. fadeTile starts a 200 ms animation, kept in m_fades
 * under the row's persistent index. Each step repaints that row, and paint mixes the other state's
 * tile colours into the present ones by the animation's value.
 */
#include "Views/Backup/RecommendedFolderRowDelegate.h"

#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Views/Backup/FolderRowLayout.h"
#include "Views/Backup/RecommendedFolderListModel.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

using Theme::Color;

namespace {
// The switch's track and the room around it for the keyboard's mark.
constexpr int kTrackWidth = 36;
constexpr int kTrackHeight = 20;
constexpr int kFocusMargin = 4;
// 36 + 2 × 4 gives a switch area 44 wide, and 20 + 2 × 4 gives 28 high.
constexpr int kSwitchWidth = kTrackWidth + 2 * kFocusMargin;
constexpr int kSwitchHeight = kTrackHeight + 2 * kFocusMargin;

QFont descriptionFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

QString notFoundText()
{
    // The same text is used to measure the badge and to draw it, so its size always fits its
    // words.
    return RecommendedFolderRowDelegate::tr("Not found");
}

QColor tileFill(bool enabled)
{
    return enabled ? Theme::color(Color::accent, 0.12) : Theme::color(Color::secondaryLabel, 0.07);
}

QColor tileTint(bool enabled)
{
    return enabled ? Theme::color(Color::accent) : Theme::color(Color::secondaryLabel);
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // Blends linearly per channel, alpha included. t = 0 gives a, and t = 1 gives b.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
}

RecommendedFolderRowDelegate::RecommendedFolderRowDelegate(QAbstractItemView *view)
    : CheckableRowDelegate(view)
    , m_view(view)
{
}

QSize RecommendedFolderRowDelegate::badgeSize()
{
    const QFontMetrics metrics(descriptionFont());
    // The width adds 8 on each side of the text, and the height adds 3 above and below the line.
    return QSize(metrics.horizontalAdvance(notFoundText()) + 16, metrics.height() + 6);
}

int RecommendedFolderRowDelegate::textWidth(int rowWidth, bool exists) const
{
    // From the row's width it takes both side margins, the tile, the spacing after the tile and
    // the spacing before the switch, and the 44-wide switch area.
    int width = rowWidth - 2 * FolderRowLayout::marginX - FolderRowLayout::tile - FolderRowLayout::spacing
                - FolderRowLayout::spacing - kSwitchWidth;
    // A missing folder's badge takes its own width plus one spacing away from the text.
    if (!exists)
        width -= badgeSize().width() + FolderRowLayout::spacing;
    // A floor of 40 keeps the text rectangle usable in a very narrow view.
    return qMax(40, width);
}

QSize RecommendedFolderRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The viewport's width is used rather than the option's, so the wrapped description, and with
    // it the row's height, follow the view's present width.
    const int rowWidth = m_view->viewport()->width();
    const QFontMetrics name(nameFont());
    // A height of 10000 leaves the wrap unbounded, so boundingRect returns the full height of the
    // wrapped text.
    const QRect description =
        QFontMetrics(descriptionFont())
            .boundingRect(QRect(0, 0, textWidth(rowWidth, index.data(RecommendedFolderListModel::ExistsRole).toBool()),
                                10000),
                          Qt::TextWordWrap, index.data(RecommendedFolderListModel::DescriptionRole).toString());
    const int texts = name.height() + 2 + description.height();
    // A row is never shorter than the tile or the 28-high switch area, even when the texts are
    // shorter.
    const int content = qMax(qMax(FolderRowLayout::tile, kSwitchHeight), texts);
    // The last row adds no divider height, matching paintDivider's handling of the last row.
    return QSize(rowWidth, content + 2 * FolderRowLayout::marginY + (isLastRow(index) ? 0 : FolderRowLayout::divider));
}

QRect RecommendedFolderRowDelegate::checkRect(const QRect &rowRect, const QModelIndex &index) const
{
    const QRect row = FolderRowLayout::band(rowRect, isLastRow(index));
    // The switch area's right edge stands marginX inside the band's right edge, and the area is
    // centred vertically in the band.
    return centredIn(row, row.right() + 1 - FolderRowLayout::marginX - kSwitchWidth,
                     QSize(kSwitchWidth, kSwitchHeight));
}

void RecommendedFolderRowDelegate::fadeTile(const QModelIndex &index)
{
    const QPersistentModelIndex key(index);
    // A new fade for the same row replaces one that is still running. The old animation is deleted
    // later, not at once, because it may be emitting a signal.
    if (QVariantAnimation *running = m_fades.take(key))
        running->deleteLater();
    auto *fade = new QVariantAnimation(this);
    fade->setDuration(200);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    m_fades.insert(key, fade);
    // The persistent key follows the row when rows move. Once the row is gone the key is invalid,
    // and nothing is repainted.
    connect(fade, &QVariantAnimation::valueChanged, this, [this, key] {
        if (key.isValid())
            m_view->viewport()->update(m_view->visualRect(key));
    });
    connect(fade, &QVariantAnimation::finished, this, [this, key, fade] {
        // The entry is removed only if the map still holds this fade, so a newer fade started for
        // the row is kept.
        if (m_fades.value(key) == fade)
            m_fades.remove(key);
        fade->deleteLater();
        // This last repaint comes after the removal, so paint draws the plain final colours with
        // no mixing.
        if (key.isValid())
            m_view->viewport()->update(m_view->visualRect(key));
    });
    fade->start();
}

void RecommendedFolderRowDelegate::paintSwitch(QPainter *painter, const QRect &outer, bool on, bool focused)
{
    // The mark stands outside the track: on the accent-coloured track of a switch that is on, a
    // mark drawn over it would vanish.
    const QRectF track = QRectF(outer).adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
    // A radius of half the height gives round ends: 10 for a 20-high track.
    const qreal r = track.height() / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? Theme::color(Color::accent) : Theme::color(Color::secondaryLabel, 0.35));
    painter->drawRoundedRect(track, r, r);
    // The knob is inset 2 on each side, so a 20-high track gets a 16-wide knob.
    const qreal d = track.height() - 4;
    // When the switch is on the knob sits at the right end, and when it is off at the left, 2 in
    // from the track's edge.
    const qreal x = on ? track.right() - 2 - d : track.left() + 2;
    painter->setBrush(Theme::color(Color::switchKnob));
    painter->setPen(QPen(Theme::color(Color::switchKnobOutline), 0.5));
    painter->drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (focused) {
        // The ring lies 2 outside the track, at the margin that kFocusMargin leaves free.
        const QRectF ring = track.adjusted(-2, -2, 2, 2);
        painter->setPen(QPen(Theme::color(Color::focusRing), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

void RecommendedFolderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool last = isLastRow(index);
    const QRect row = FolderRowLayout::band(option.rect, last);
    const bool enabled = index.data(RecommendedFolderListModel::EnabledRole).toBool();
    const bool exists = index.data(RecommendedFolderListModel::ExistsRole).toBool();

    QColor fill = tileFill(enabled);
    QColor tint = tileTint(enabled);
    // During a fade, t runs from 0 to 1. At 0 the tile shows the other state's colours, and at 1
    // its present ones.
    if (QVariantAnimation *fade = m_fades.value(QPersistentModelIndex(index))) {
        const qreal t = fade->currentValue().toReal();
        fill = mix(tileFill(!enabled), fill, t);
        tint = mix(tileTint(!enabled), tint, t);
    }
    const QRect square = FolderRowLayout::paintTile(painter, row,
                                                    index.data(RecommendedFolderListModel::IconRole).toString(), fill,
                                                    tint);
    // The texts begin one spacing to the right of the square that paintTile returns.
    const int left = square.right() + 1 + FolderRowLayout::spacing;

    // The text width is the same as in sizeHint, so the description wraps to the line count the
    // row's height was made for.
    const int width = textWidth(row.width(), exists);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics descriptionMetrics(descriptionFont());
    const QString description = index.data(RecommendedFolderListModel::DescriptionRole).toString();
    const int descriptionHeight =
        descriptionMetrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, description).height();
    const int textsHeight = nameMetrics.height() + 2 + descriptionHeight;
    // The name and description are centred as one block in the band.
    const int top = row.top() + (row.height() - textsHeight) / 2;
    painter->setFont(nameFont());
    painter->setPen(Theme::color(exists ? Color::label : Color::secondaryLabel));
    painter->drawText(QRect(left, top, width, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      nameMetrics.elidedText(Platform::visibleText(index.data().toString()), Qt::ElideRight, width));
    painter->setFont(descriptionFont());
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(QRect(left, top + nameMetrics.height() + 2, width, descriptionHeight),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip, description);

    const QRect toggle = checkRect(option.rect, index);
    if (!exists) {
        const QSize size = badgeSize();
        // The badge sits just left of the switch, with one spacing between them, in the room
        // textWidth kept free.
        const QRect badge = centredIn(row, toggle.left() - FolderRowLayout::spacing - size.width(), size);
        QPainterPath badgeShape;
        badgeShape.addRoundedRect(QRectF(badge), 6, 6);
        painter->fillPath(badgeShape, Theme::color(Color::secondaryLabel, 0.1));
        painter->setPen(Theme::color(Color::secondaryLabel));
        painter->drawText(badge, Qt::AlignCenter, notFoundText());
    }
    // Only the row that has focus shows the ring around its switch.
    paintSwitch(painter, toggle, enabled, option.state & QStyle::State_HasFocus);
    FolderRowLayout::paintDivider(painter, option.rect, last);
    painter->restore();
}
