#pragma once

#include "Components/Panel.h"
#include "Models/Models.h"

// One alert, tinted by its severity: low blue, medium orange, high red.
class RiskAlertCard : public Panel
{
    Q_OBJECT

public:
    explicit RiskAlertCard(const RiskAlert &alert, QWidget *parent = nullptr);

    static QColor severityColor(RiskAlert::Severity severity);
    const RiskAlert &alert() const { return m_alert; }

private:
    RiskAlert m_alert;
};
