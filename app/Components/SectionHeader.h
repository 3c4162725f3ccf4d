#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

// The title over a group of a screen's rows or cards ("Protected Folders", "Attention"): the
// subheadline style, semibold, in the secondary colour, after an optional symbol, with an
// optional action (a button) on the trailing side.
class SectionHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SectionHeader(const QString &title, const QString &symbol = QString(),
                           const QColor &symbolColor = QColor(), QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    // Puts the action at the trailing end of the header; the header owns it from then on.
    void setAction(QPushButton *action);
    QPushButton *action() const { return m_action; }

private:
    QHBoxLayout *m_row;
    QLabel *m_title;
    QPushButton *m_action = nullptr;
};
