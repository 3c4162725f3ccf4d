#include "Components/EmptyStateView.h"

#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"

#include <QLabel>

namespace {
constexpr int kMargin = 16;
}

EmptyStateView::EmptyStateView(const QString &title, const QString &message, const QString &icon, QWidget *parent)
    : EmptyStateView(title, message, icon, Look(), parent)
{
}

EmptyStateView::EmptyStateView(const QString &title, const QString &message, const QString &icon, const Look &look,
                               QWidget *parent)
    : StatePage(0, Placement::middle, parent)
    , m_title(title)
    , m_message(message)
    , m_icon(icon)
    , m_look(look)
{
    setMargins(QMargins(kMargin, kMargin, kMargin, kMargin));

    auto *symbol =
        Ui::symbol(icon, look.symbolSize, Theme::color(Theme::Color::secondaryLabel, look.symbolOpacity), this);
    symbol->setObjectName(QStringLiteral("emptyStateSymbol"));
    addCentred(symbol);
    addSpacing(look.spacing);

    m_titleLabel = Ui::label(title, look.titleStyle, look.titleColor, look.titleWeight);
    m_titleLabel->setObjectName(QStringLiteral("emptyStateTitle"));
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_titleLabel->setWordWrap(true);
    addCentred(m_titleLabel);
    addSpacing(look.textSpacing);

    m_messageLabel = Ui::label(message, look.messageStyle, Theme::Color::secondaryLabel);
    m_messageLabel->setObjectName(QStringLiteral("emptyStateMessage"));
    m_messageLabel->setAlignment(Qt::AlignHCenter);
    m_messageLabel->setWordWrap(true);
    addCentred(m_messageLabel);
    // The texts follow the width it is given; its own minimum never holds a panel open.
    setMinimumWidth(2 * kMargin + look.symbolSize);
    fitMessage();
}

void EmptyStateView::resizeEvent(QResizeEvent *event)
{
    StatePage::resizeEvent(event);
    fitMessage();
}

// A wrapped label placed with an alignment gets neither width nor height for its text from the
// layout: both are given here, from the look's limit and the room the view has, so a narrow
// panel wraps the texts instead of cutting them.
void EmptyStateView::fitMessage()
{
    const int room = width() > 2 * kMargin ? width() - 2 * kMargin : QWIDGETSIZE_MAX;
    const auto fit = [room](QLabel *label, int limit) {
        int w = label->fontMetrics().horizontalAdvance(label->text()) + 2;
        if (limit > 0)
            w = qMin(w, limit);
        w = qMax(1, qMin(w, room));
        label->setFixedWidth(w);
        label->setMinimumHeight(label->heightForWidth(w));
    };
    fit(m_titleLabel, 480);
    fit(m_messageLabel, m_look.messageWidth);
}
