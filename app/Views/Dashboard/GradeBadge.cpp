/*
 * Paints the health card's grade badge from the HealthScore it keeps as a member. It draws a
 * rounded square in the grade colour, then the grade letter with the points text under it, centred
 * together as one block.
 */
#include "Views/Dashboard/GradeBadge.h"

#include "Components/GradeColor.h"
#include "Platform/Theme.h"
#include "Views/Dashboard/DashboardTexts.h"

#include <QPainter>
#include <QPainterPath>

GradeBadge::GradeBadge(const HealthScore &score, QWidget *parent) : QWidget(parent), m_score(score)
{
    setFixedSize(90, 90);
    setObjectName(QStringLiteral("gradeBadge"));
    // The letter and colour are also set as dynamic properties; paintEvent doesn't read them and
    // draws from m_score instead.
    setProperty("letter", HealthScore::rawValue(score.grade()));
    setProperty("color", Ui::gradeColor(score.grade()));
}

void GradeBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    p.fillPath(path, Ui::gradeColor(m_score.grade()));
    QFont letter = font();
    letter.setPixelSize(48);
    letter.setBold(true);
    p.setFont(letter);
    p.setPen(Theme::color(Theme::Color::labelOnAccent));
    const QFontMetrics lm(letter);
    QFont pts = Theme::font(Theme::TextStyle::caption, QFont::DemiBold);
    const QFontMetrics pm(pts);
    // Letter line, a 4-pixel gap and points line are centred as one block: with a 60-high letter
    // line and a 14-high points line, total is 78 and top is (90 - 78) / 2 = 6.
    const int total = lm.height() + 4 + pm.height();
    const int top = (height() - total) / 2;
    p.drawText(QRect(0, top, width(), lm.height()), Qt::AlignCenter, HealthScore::rawValue(m_score.grade()));
    p.setFont(pts);
    p.setPen(Theme::color(Theme::Color::labelOnAccent, 0.8));
    p.drawText(QRect(0, top + lm.height() + 4, width(), pm.height()), Qt::AlignCenter,
               DashboardTexts::pointsText(m_score.points()));
}
