#include "Components/ProgressRing.h"

#include "Platform/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

ProgressRing::ProgressRing(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setFixedSize(160, 160);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shown = v.toDouble();
        update();
    });
}

void ProgressRing::setFraction(double fraction)
{
    fraction = qBound(0.0, fraction, 1.0);
    if (qFuzzyCompare(fraction + 1, m_target + 1))
        return;
    m_target = fraction;
    if (m_animation->state() == QAbstractAnimation::Running) {
        // A run reports many times a second: restarting the easing on every report would keep
        // the arc in its slow start and let it fall ever further behind. The running animation
        // is steered to the newest fraction instead and still ends on time.
        m_animation->setEndValue(fraction);
        return;
    }
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(fraction);
    m_animation->start();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(5, 5, -5, -5);
    p.setPen(QPen(Theme::color(Theme::Color::secondaryLabel, 0.2), 10));
    p.drawEllipse(r);
    if (m_shown > 0) {
        p.setPen(QPen(Theme::color(Theme::Color::accent), 10, Qt::SolidLine, Qt::RoundCap));
        // Qt measures angles counter-clockwise from three o'clock in sixteenths of a degree.
        p.drawArc(r, 90 * 16, -int(m_shown * 360 * 16));
    }
}
