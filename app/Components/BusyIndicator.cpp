/*
 * Draws a spinner whose brightest spoke steps once round in kTurnMs. A looping animation runs from
 * 0 to kSpokes. Its handler folds each value into a step and repaints only when the step changes.
 * paintEvent fades each spoke by how far it trails that step, and the animation runs only between
 * showEvent and hideEvent.
 */
#include "Components/BusyIndicator.h"

#include "Platform/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kSpokes = 12;
constexpr int kTurnMs = 1000;
}

BusyIndicator::BusyIndicator(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_turn->setStartValue(0);
    m_turn->setEndValue(kSpokes);
    m_turn->setDuration(kTurnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The end value 12 folds onto step 0, the same step the next loop starts from.
        const int step = value.toInt() % kSpokes;
        if (step != m_step) {
            m_step = step;
            update();
        }
    });
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = m_size / 2.0;
    const qreal inner = outer * 0.5;
    const qreal thickness = qMax(2.0, m_size / 11.0);
    const QColor base = Theme::color(Theme::Color::secondaryLabel);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke of this step is the brightest; those behind it fade out.
        const int behind = (m_step - i + kSpokes) % kSpokes;
        QColor c = base;
        // Alpha falls from full on the current spoke to a quarter on the one 11 steps behind it: 1
        // − 0.75·11/11 = 0.25.
        c.setAlphaF(base.alphaF() * (1.0 - 0.75 * behind / (kSpokes - 1)));
        p.save();
        p.rotate(i * 360.0 / kSpokes);
        p.setPen(QPen(c, thickness, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + thickness / 2));
        p.restore();
    }
}
