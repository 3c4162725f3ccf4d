/*
 * Holds the manager's selection, category filter, sort order and search text, and reads the
 * applications from the shared AppState on each call rather than keeping a copy. Each setter
 * returns early on an unchanged value; otherwise it emits its own signal, and the three list
 * values also emit filteredAppsChanged. Signals from the installed applications are forwarded the
 * same way, so the screen only listens to this object.
 */
#include "Views/Clean/AppManagerVM.h"

#include "State/AppState.h"

AppManagerVM::AppManagerVM(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    // A new scanned list changes both the filtered list and the count, so it feeds both signals; a
    // change in scanning state only feeds scanChanged.
    connect(m_state.installedApps(), &InstalledApps::scannedAppsChanged, this, &AppManagerVM::filteredAppsChanged);
    connect(m_state.installedApps(), &InstalledApps::isAppScanningChanged, this, &AppManagerVM::scanChanged);
    connect(m_state.installedApps(), &InstalledApps::scannedAppsChanged, this, &AppManagerVM::scanChanged);
}

bool AppManagerVM::isScanning() const
{
    return m_state.installedApps()->isAppScanning();
}

bool AppManagerVM::hasScanned() const
{
    return m_state.installedApps()->hasScanned();
}

qsizetype AppManagerVM::appCount() const
{
    return m_state.installedApps()->scannedApps().size();
}

AppDetailVM *AppManagerVM::detailFor(const AppInfo &app) const
{
    // The providers capture the AppState by reference, not this, and call it each time they run,
    // so they return the kept folders and scanned list as they are then.
    AppState &state = m_state;
    auto *detail = new AppDetailVM(
        app, [&state] { return state.keptFolders(); }, [&state] { return state.installedApps()->scannedApps(); });
    // The providers are passed on as set, including when none was set.
    detail->setLeftoversProvider(m_leftoversProvider);
    detail->setStoreProvider(m_storeProvider);
    return detail;
}

void AppManagerVM::setSelectedApp(const std::optional<AppInfo> &app)
{
    // Records are equal by identity, so this also tells whether the shown application changes.
    if (app == m_selectedApp)
        return;
    m_selectedApp = app;
    emit selectedAppChanged();
}

void AppManagerVM::setFilterCategory(const std::optional<Category> &category)
{
    if (category == m_filterCategory)
        return;
    m_filterCategory = category;
    emit filterCategoryChanged();
    emit filteredAppsChanged();
}

void AppManagerVM::setSortBy(SortOption option)
{
    if (option == m_sortBy)
        return;
    m_sortBy = option;
    emit sortByChanged();
    emit filteredAppsChanged();
}

void AppManagerVM::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    emit filteredAppsChanged();
}

QList<AppInfo> AppManagerVM::filteredApps() const
{
    // The query is built afresh from the three current values on every call.
    return AppList::filtered(m_state.installedApps()->scannedApps(), {m_filterCategory, m_sortBy, m_searchText});
}

void AppManagerVM::scanApps()
{
    // Clearing the selection first drops the detail panel before the scan replaces the list.
    setSelectedApp(std::nullopt);
    m_state.installedApps()->scanApps();
}

void AppManagerVM::handleRemoved(const AppInfo &app)
{
    // The change is made on a copy and written back only when an entry with that id was actually
    // removed.
    QList<AppInfo> remaining = m_state.installedApps()->scannedApps();
    if (remaining.removeIf([&](const AppInfo &listed) { return listed.id() == app.id(); }) > 0)
        m_state.installedApps()->setScannedApps(remaining);
    // The selection is cleared even when the application was no longer listed.
    setSelectedApp(std::nullopt);
}
