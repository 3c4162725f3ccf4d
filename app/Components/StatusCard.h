#pragma once

#include "Components/Card.h"

// One labelled figure: a tinted symbol above a title and a bold value.
class StatusCard : public Card
{
    Q_OBJECT

public:
    StatusCard(const QString &title, const QString &value, const QString &icon, const QColor &color,
               QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QString icon() const { return m_icon; }
    QColor color() const { return m_color; }

    static constexpr int kMinimumWidth = 160;

private:
    QString m_title;
    QString m_value;
    QString m_icon;
    QColor m_color;
};
