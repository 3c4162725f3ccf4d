#include "Components/SwitchToggle.h"

#include "Platform/Theme.h"

#include <QPainter>

SwitchToggle::SwitchToggle(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::TabFocus); // like a button: a click does not take the keyboard focus
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track keeps a margin all round for the focus mark, which stands outside it: on the
    // accent-coloured track of a switch that is on, a mark drawn over the track would vanish.
    const QRectF track = QRectF(rect()).adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
    const qreal r = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? Theme::color(Theme::Color::accent) : Theme::color(Theme::Color::secondaryLabel, 0.35));
    p.drawRoundedRect(track, r, r);
    const qreal d = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(Theme::color(Theme::Color::switchKnob));
    p.setPen(QPen(Theme::color(Theme::Color::switchKnobOutline), 0.5));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        const QRectF ring = track.adjusted(-2, -2, 2, 2);
        p.setPen(QPen(Theme::color(Theme::Color::focusRing), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}
