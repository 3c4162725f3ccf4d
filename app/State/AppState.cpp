#include "State/AppState.h"

namespace {
struct ScreenInfo
{
    AppState::Screen screen;
    const char *title;
    const char *icon;
};

constexpr ScreenInfo kScreens[] = {
    {AppState::Screen::dashboard, "Dashboard", "square.grid.2x2.fill"},
    {AppState::Screen::protectedItems, "Protected Items", "shield.fill"},
    {AppState::Screen::preflight, "Preflight Check", "checklist"},
    {AppState::Screen::backupProgress, "Backup Progress", "arrow.clockwise.circle"},
    {AppState::Screen::appManager, "App Manager", "app.badge.checkmark"},
    {AppState::Screen::junkCleaner, "Junk Cleaner", "trash.fill"},
    {AppState::Screen::storageBrowser, "Storage Browser", "chart.bar.doc.horizontal"},
    {AppState::Screen::organizer, "Smart Organizer", "folder.badge.gearshape"},
    {AppState::Screen::scanResults, "Scan Results", "magnifyingglass.circle.fill"},
    {AppState::Screen::activityLog, "Activity Log", "clock.arrow.circlepath"},
    {AppState::Screen::backupReport, "Backup Report", "doc.text.magnifyingglass"},
    {AppState::Screen::restoreBrowser, "Restore Browser", "externaldrive.badge.timemachine"},
    {AppState::Screen::recovery, "New Mac Recovery", "sparkles"},
    {AppState::Screen::settings, "Settings", "gear"},
};

const ScreenInfo &info(AppState::Screen screen)
{
    return kScreens[static_cast<int>(screen)];
}
}

QList<AppState::Screen> AppState::allScreens()
{
    QList<Screen> out;
    for (const auto &s : kScreens)
        out.append(s.screen);
    return out;
}

QString AppState::title(Screen screen)
{
    return QString::fromUtf8(info(screen).title);
}

QString AppState::icon(Screen screen)
{
    return QString::fromUtf8(info(screen).icon);
}

std::optional<AppState::Screen> AppState::fromRawValue(QStringView text)
{
    for (const auto &s : kScreens)
        if (text == QLatin1String(s.title))
            return s.screen;
    return std::nullopt;
}

AppState::AppState(QObject *parent) : QObject(parent)
{
}

AppState::~AppState() = default;

void AppState::setSelectedScreen(std::optional<Screen> screen)
{
    m_selectedScreen = screen;
    emit selectedScreenChanged();
    emit changed();
}

void AppState::setOnboardingCompleted(bool completed)
{
    m_isOnboardingCompleted = completed;
    emit isOnboardingCompletedChanged();
    emit changed();
}
