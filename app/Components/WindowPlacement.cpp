#include "Components/WindowPlacement.h"

#include <QtGlobal>

namespace {
// Moves a top-left point back so that a window of the given size stays on the available area
// where it fits; a window larger than the area keeps to its top-left corner.
QPoint keptInside(QPoint topLeft, const QSize &size, const QRect &available)
{
    topLeft.setX(qMax(available.left(), qMin(topLeft.x(), available.right() + 1 - size.width())));
    topLeft.setY(qMax(available.top(), qMin(topLeft.y(), available.bottom() + 1 - size.height())));
    return topLeft;
}
}

QPoint WindowPlacement::cascadedPosition(const QRect &reference, const QSize &size, const QRect &available)
{
    return keptInside(reference.topLeft() + QPoint(kCascadeOffset, kCascadeOffset), size, available);
}

QPoint WindowPlacement::centredPosition(const QRect &reference, const QSize &size, const QRect &available)
{
    const QPoint topLeft(reference.x() + (reference.width() - size.width()) / 2,
                         reference.y() + (reference.height() - size.height()) / 2);
    return keptInside(topLeft, size, available);
}

QSize WindowPlacement::fittedSize(const QSize &wanted, const QRect &available)
{
    const QSize room = available.size() - kFrameRoom;
    if (!available.isValid() || room.isEmpty())
        return wanted;
    return wanted.boundedTo(room);
}
