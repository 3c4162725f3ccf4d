/*
 * Declares the tappable summary card. Its title, value, subtitle and colour are fixed at
 * construction and also exposed as read-only Qt properties. screen() returns the Screen the card
 * was built with, for whatever handles its click.
 */
#pragma once

#include "Components/ClickableArea.h"
#include "State/Navigator.h"

#include <QColor>
#include <QString>

// One of the four tappable summary cards; a tap anywhere on it opens its screen.
class InsightCard : public ClickableArea
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString value READ value)
    Q_PROPERTY(QString subtitle READ subtitle)
    Q_PROPERTY(QColor color READ color)

public:
    InsightCard(const QString &title, const QString &value, const QString &subtitle, const QString &icon,
                const QColor &color, Screen screen, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QString subtitle() const { return m_subtitle; }
    QColor color() const { return m_color; }
    Screen screen() const { return m_screen; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title, m_value, m_subtitle;
    QColor m_color;
    Screen m_screen;
};
