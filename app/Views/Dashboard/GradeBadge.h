#pragma once

#include "Models/HealthScore.h"

#include <QWidget>

// The grade badge of the health card: the letter over the points on a 90 by 90 rounded square
// of the grade colour.
class GradeBadge : public QWidget
{
    Q_OBJECT

public:
    explicit GradeBadge(const HealthScore &score, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HealthScore m_score;
};
