/*
 * Draws a checkable button as a switch, all in paintEvent, at the fixed 38 by 22 of its size hint.
 * The track is the widget less one pixel on each side, the knob sits inside the track, and a faint
 * ring around the track shows keyboard focus.
 */
#include "Views/Common/SwitchToggle.h"

#include "Views/Common/ScreenStyle.h"

#include <QPainter>

SwitchToggle::SwitchToggle(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? ScreenStyle::accent() : ScreenStyle::withAlpha(ScreenStyle::secondary(), 0.35));
    p.drawRoundedRect(track, r, r);
    // The track is 20 pixels high, so the knob is 16 across. It sits 2 pixels in from the left end
    // when off (x 3) and from the right end when on (x 19).
    const qreal d = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setPen(QPen(ScreenStyle::withAlpha(ScreenStyle::accent(), 0.5), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track, r, r);
    }
}
