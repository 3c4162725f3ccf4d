#pragma once

#include "Components/StatePage.h"
#include "Platform/Theme.h"

#include <QFont>

class QLabel;

// A centred placeholder: a large dimmed symbol above a title and a message.
class EmptyStateView : public StatePage
{
    Q_OBJECT

public:
    // How the placeholder is drawn. The default is the detail area's and the backup screens';
    // a panel that stands beside a list says "choose something" more quietly.
    struct Look
    {
        int symbolSize = 48;
        qreal symbolOpacity = 0.5; // of the secondary colour
        int spacing = 20;          // between the symbol and the texts
        int textSpacing = 8;       // between the title and the message
        Theme::TextStyle titleStyle = Theme::TextStyle::title2;
        int titleWeight = QFont::DemiBold;
        Theme::Color titleColor = Theme::Color::label;
        Theme::TextStyle messageStyle = Theme::TextStyle::body;
        int messageWidth = 300; // the widest the message grows before it wraps; 0: as wide as the view

        // The quieter look of a side panel waiting for a choice: a faint symbol, a secondary
        // headline and a smaller message.
        static Look panelPrompt(int symbolSize, qreal symbolOpacity, int messageWidth)
        {
            Look look;
            look.symbolSize = symbolSize;
            look.symbolOpacity = symbolOpacity;
            look.spacing = 12;
            look.textSpacing = 12;
            look.titleStyle = Theme::TextStyle::headline;
            look.titleColor = Theme::Color::secondaryLabel;
            look.messageStyle = Theme::TextStyle::subheadline;
            look.messageWidth = messageWidth;
            return look;
        }
    };

    EmptyStateView(const QString &title, const QString &message, const QString &icon, QWidget *parent = nullptr);
    EmptyStateView(const QString &title, const QString &message, const QString &icon, const Look &look,
                   QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString icon() const { return m_icon; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitMessage();

    QString m_title;
    QString m_message;
    QString m_icon;
    Look m_look;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
};
