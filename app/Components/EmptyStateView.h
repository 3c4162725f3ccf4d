#pragma once

#include <QWidget>

class QLabel;

// A centred placeholder: a large dimmed symbol above a title and a message.
class EmptyStateView : public QWidget
{
    Q_OBJECT

public:
    EmptyStateView(const QString &title, const QString &message, const QString &icon, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString icon() const { return m_icon; }

private:
    QString m_title;
    QString m_message;
    QString m_icon;
};
