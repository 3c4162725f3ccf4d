/*
 * Fills the widget edge to edge with one empty-state view showing the screen's catalogue title and
 * symbol above a fixed placeholder message, and keeps the screen it stands for.
 */
#include "Views/ScreenPlaceholderView.h"

#include "Components/EmptyStateView.h"
#include "Views/ScreenCatalogue.h"

#include <QVBoxLayout>

ScreenPlaceholderView::ScreenPlaceholderView(Screen screen, QWidget *parent)
    : QWidget(parent), m_screen(screen)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyStateView(ScreenCatalogue::title(screen),
                                         QStringLiteral("This screen is a temporary placeholder."),
                                         ScreenCatalogue::icon(screen), this));
}
