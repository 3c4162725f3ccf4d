#include "Views/Dashboard/DashboardView.h"

#include "Components/Ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

DashboardView::DashboardView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(32, 32, 32, 32);
    m_column->setSpacing(28);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    rebuild();
}

void DashboardView::rebuild()
{
    Ui::clearLayout(m_column);
    m_column->addWidget(Ui::label(tr("Here's how your Mac is doing."), Theme::TextStyle::subheadline, -1,
                                  Theme::Color::secondaryLabel));
    m_column->addStretch(1);
}
