#pragma once

#include <QColor>
#include <QWidget>

// A symbol at the centre of a circle tinted with its colour: the badge of a folder row or of a
// step. The symbol takes 45% of the diameter unless a size is given.
class SymbolBadge : public QWidget
{
    Q_OBJECT

public:
    SymbolBadge(const QString &symbol, const QColor &color, int diameter = 40, int symbolSize = 0,
                QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_color;
    int m_diameter;
    int m_symbolSize;
};
