#include "Views/DetailView.h"

#include "Components/EmptyStateView.h"
#include "Components/KeyboardLanding.h"
#include "Views/Onboarding/OnboardingVM.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/ScreenCatalogue.h"

#include <QVBoxLayout>

DetailView::DetailView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    KeyboardLanding::watchInput();
}

void DetailView::showScreen(std::optional<Screen> screen, Keys keys)
{
    if (m_hasShown && screen == m_screen && m_view)
        return;
    const bool first = !m_hasShown;
    m_hasShown = true;
    m_screen = screen;
    QPointer<QWidget> old = m_view;
    // The keys on the screen that goes are held here meanwhile: hidden, it would hand them on to
    // whatever follows it in the window (the sidebar), ringed.
    QWidget *focused = window()->focusWidget();
    const bool keysOnOld = old && focused && old->isAncestorOf(focused);
    if (keysOnOld)
        setFocus(Qt::OtherFocusReason);
    m_view = screen ? ScreenCatalogue::createView(*screen, m_state, this) : createWelcomeView(this);
    m_layout->addWidget(m_view);
    KeyboardLanding::keepOnScreen(m_view);
    if (!first && (keys == Keys::land || keysOnOld)) {
        // Once the new screen is shown, which its layout does on its next turn.
        QMetaObject::invokeMethod(
            this,
            [view = m_view, keysOnOld] {
                if (view)
                    KeyboardLanding::land(view, keysOnOld);
            },
            Qt::QueuedConnection);
    }
    if (old) {
        // The change may come from inside the old view: a click it is still delivering, or a
        // page it is switching. It leaves the layout and the screen now and is deleted once
        // control is back in the event loop; its work's late results die with it there.
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

QWidget *DetailView::createWelcomeView(QWidget *parent)
{
    return new EmptyStateView(tr("Welcome to Sorvane"), tr("Select an item from the sidebar to get started."),
                              QStringLiteral("shippingbox.fill"), parent);
}

QWidget *DetailView::createOnboardingView(AppState &state, QWidget *parent)
{
    return new OnboardingView(new OnboardingVM(state), parent);
}
