#include "Views/MainView.h"

#include "Components/SplitOpening.h"
#include "Components/StyledSplitter.h"
#include "Platform/Theme.h"
#include "Views/DetailView.h"
#include "Views/SidebarView.h"

#include <QHBoxLayout>
#include <QSplitter>

MainView::MainView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new StyledSplitter(this);

    m_sidebar = new SidebarView(state, m_splitter);
    m_sidebar->setMinimumWidth(kSidebarMinimum);
    m_sidebar->setMaximumWidth(kSidebarMaximum);
    m_detail = new DetailView(state, m_splitter);
    m_detail->setMinimumWidth(kMinimumWidth - kSidebarMaximum);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detail);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kSidebarIdeal, 1000});
    // The sidebar opens at its ideal width, wider where a large desktop font would cut the
    // screens' names short, at any size of the window: a name cut at its end ("Storage Bro…")
    // no longer says which screen it opens, and every screen fits the detail area's smallest
    // width.
    new SplitOpening(this, m_splitter, [this](int) -> std::optional<int> {
        if (!m_sidebar->isVisibleTo(this))
            return std::nullopt;
        const int wanted = qBound(kSidebarIdeal, m_sidebar->idealWidth(), kSidebarMaximum);
        return m_sidebar->width() != wanted ? std::optional<int>(wanted) : std::nullopt;
    });
    layout->addWidget(m_splitter);
    // The height it was drawn for is kept by the window (WindowScroll), which gives a page that
    // scrolls by itself less where the screen is shorter.
    setMinimumWidth(kMinimumWidth);

    connect(&state, &AppState::selectedScreenChanged, this, [this] {
        m_detail->showScreen(m_state.selectedScreen(),
                             m_sidebar->isChoosing() ? DetailView::Keys::stay : DetailView::Keys::land);
    });
    m_detail->showScreen(state.selectedScreen());
}

bool MainView::isSidebarVisible() const
{
    return m_sidebar->isVisibleTo(const_cast<MainView *>(this));
}

void MainView::setSidebarVisible(bool visible)
{
    m_sidebar->setVisible(visible);
}
