#pragma once

#include "Components/Ui.h"
#include "Models/Models.h"

#include <functional>

class QPushButton;

// One protected folder: its symbol in a tinted circle, its name and full path, and a remove
// button only when the owner gives a remove action.
class SourceRowCard : public Ui::RoundedPanel
{
    Q_OBJECT

public:
    SourceRowCard(const BackupSource &source, std::function<void()> onRemove = {}, QWidget *parent = nullptr);

    const BackupSource &source() const { return m_source; }
    QPushButton *removeButton() const { return m_remove; }

private:
    BackupSource m_source;
    std::function<void()> m_onRemove;
    QPushButton *m_remove = nullptr;
};

// The circle of 40 by 40 with a symbol in the accent colour, shared with other folder rows.
class SymbolBadge : public QWidget
{
    Q_OBJECT

public:
    SymbolBadge(const QString &symbol, const QColor &color, int diameter = 40, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_color;
    int m_diameter;
};
