#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace AppPlatform {
class SymbolView;
}

// The 36-point rounded square behind a folder's symbol on the protected items screen.
class SymbolTile : public QWidget
{
public:
    explicit SymbolTile(QWidget *parent = nullptr);
    void set(const QString &icon, const QColor &fill, const QColor &tint);
    QString icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppPlatform::SymbolView *m_symbol = nullptr;
    QString m_icon;
    QColor m_fill;
};
