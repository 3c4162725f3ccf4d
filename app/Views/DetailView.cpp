#include "Views/DetailView.h"

#include "Components/EmptyStateView.h"
#include "Components/Ui.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/Backup/BackupProgressView.h"
#include "Views/Backup/BackupReportView.h"
#include "Views/Backup/ProtectedItemsView.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Preflight/PreflightSummaryView.h"
#include "Views/Restore/NewMacRecoveryView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Restore/RestoreBrowserView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DetailView::DetailView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void DetailView::showScreen(std::optional<AppState::Screen> screen)
{
    if (m_hasShown && screen == m_screen && m_view)
        return;
    m_hasShown = true;
    m_screen = screen;
    QPointer<QWidget> old = m_view;
    m_view = screen ? createScreenView(*screen, m_state, this) : createWelcomeView(this);
    m_layout->addWidget(m_view);
    if (old) {
        // The change may come from inside the old view: a click it is still delivering, or a
        // page it is switching. It leaves the layout and the screen now and is deleted once
        // control is back in the event loop; its work's late results die with it there.
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    emit screenShown(screen);
}

QWidget *DetailView::createScreenView(AppState::Screen screen, AppState &state, QWidget *parent)
{
    using S = AppState::Screen;
    QWidget *view = nullptr;
    switch (screen) {
    case S::dashboard:
        view = new DashboardView(state, parent);
        break;
    case S::protectedItems:
        view = new ProtectedItemsView(state, notBackedUpItems(), parent);
        break;
    case S::preflight:
        view = new PreflightSummaryView(state, parent);
        break;
    case S::backupProgress:
        view = new BackupProgressView(state, parent);
        break;
    case S::backupReport:
        view = new BackupReportView(state, parent);
        break;
    case S::settings:
        view = new SettingsView(state, parent);
        break;
    case S::appManager:
    case S::junkCleaner:
    case S::storageBrowser:
    case S::organizer:
    case S::scanResults:
    case S::activityLog:
        view = new ScreenPlaceholderView(screen, parent);
        break;
    case S::restoreBrowser:
        view = new RestoreBrowserView(parent);
        break;
    case S::recovery:
        view = new NewMacRecoveryView(parent);
        break;
    }
    view->setProperty("screen", AppState::title(screen));
    return view;
}

QList<QPair<QString, QString>> DetailView::notBackedUpItems()
{
    return {
        {tr("Application binaries"),
         tr("The actual .app bundles in /Applications are not copied. Use Mac App Store or Homebrew to reinstall.")},
        {tr("macOS system files"), tr("No system libraries, frameworks, or OS-level data.")},
        {tr("node_modules, .git, build folders"),
         tr("Auto-generated and reproducible \u2014 excluded to keep backups fast and lean.")},
        {tr(".dmg, .pkg, .iso, .tmp files"), tr("Installers and temp files are skipped automatically.")},
        {tr("Hidden and inaccessible files"), tr("Files without read permission or behind SIP are skipped safely.")},
    };
}

QWidget *DetailView::createWelcomeView(QWidget *parent)
{
    return new EmptyStateView(tr("Welcome to Sorvane"), tr("Select an item from the sidebar to get started."),
                              QStringLiteral("shippingbox.fill"), parent);
}

QWidget *DetailView::createOnboardingView(AppState &state, QWidget *parent)
{
    return new OnboardingView(state, parent);
}

ScreenPlaceholderView::ScreenPlaceholderView(AppState::Screen screen, QWidget *parent)
    : QWidget(parent), m_screen(screen)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyStateView(AppState::title(screen),
                                         QStringLiteral("This screen is a temporary placeholder."),
                                         AppState::icon(screen), this));
}
