/*
 * Builds a section title as one horizontal row with no outer margins: an optional symbol, then the
 * label, and later at most one action, pushed to the trailing end by a stretch added with it.
 */
#include "Components/SectionHeader.h"

#include "Components/Ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kSymbolSize = 12;
constexpr int kSpacing = 6;
}

SectionHeader::SectionHeader(const QString &title, const QString &symbol, const QColor &symbolColor, QWidget *parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(kSpacing);
    if (!symbol.isEmpty())
        m_row->addWidget(Ui::symbol(symbol, kSymbolSize, symbolColor));
    m_title = Ui::label(title, Theme::TextStyle::subheadline, Theme::Color::secondaryLabel, QFont::DemiBold);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_row->addWidget(m_title);
}

void SectionHeader::setAction(QPushButton *action)
{
    // A second action, or a null one, is ignored, so the row never gets two stretches or two
    // actions.
    if (m_action || !action)
        return;
    m_action = action;
    m_row->addStretch(1);
    m_row->addWidget(action);
}
