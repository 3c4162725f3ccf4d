#pragma once

#include "Models/AppInfo.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/AppList.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppState;

// What the application manager shows and does, without a widget: the application picked for
// the detail column and the category, search text and order the list is narrowed and sorted by.
// The applications themselves live in AppState and outlive the screen; these four values start
// afresh with every new screen.
class AppManagerVM : public QObject
{
    Q_OBJECT

public:
    using SortOption = AppList::SortOption;
    using Category = AppInfo::UsageCategory;

    explicit AppManagerVM(AppState &state, QObject *parent = nullptr);

    const std::optional<AppInfo> &selectedApp() const { return m_selectedApp; }
    void setSelectedApp(const std::optional<AppInfo> &app);
    const std::optional<Category> &filterCategory() const { return m_filterCategory; }
    void setFilterCategory(const std::optional<Category> &category);
    SortOption sortBy() const { return m_sortBy; }
    void setSortBy(SortOption option);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    // Whether the applications are being scanned, and how many the last scan found.
    bool isScanning() const;
    qsizetype appCount() const;
    // Whether a scan has found the applications listed (or found none), rather than none ran yet.
    bool hasScanned() const;

    // The view model of the detail column for `app`, with nothing found or asked yet; the
    // caller owns it.
    AppDetailVM *detailFor(const AppInfo &app) const;
    // Replace the leftover scan and the store lookup of every detail made from now on (tests);
    // an empty provider leaves the detail its default.
    void setLeftoversProvider(AppDetailVM::LeftoversProvider provider) { m_leftoversProvider = std::move(provider); }
    void setStoreProvider(AppDetailVM::StoreProvider provider) { m_storeProvider = std::move(provider); }

    // The scanned applications that the category and the search text keep, in the chosen order;
    // worked out anew on every read.
    QList<AppInfo> filteredApps() const;

    // Clears the selection and scans the applications again; the list is replaced once the scan
    // is done, also when the screen has gone by then.
    void scanApps();
    // The detail panel moved `app` to the Trash: it leaves the list and the selection.
    void handleRemoved(const AppInfo &app);

signals:
    void selectedAppChanged();
    void filterCategoryChanged();
    void sortByChanged();
    void searchTextChanged();
    // isScanning() or appCount() may answer differently.
    void scanChanged();
    // filteredApps() may answer differently: the applications or one of the three values changed.
    void filteredAppsChanged();

private:
    AppState &m_state;
    AppDetailVM::LeftoversProvider m_leftoversProvider;
    AppDetailVM::StoreProvider m_storeProvider;
    std::optional<AppInfo> m_selectedApp;
    std::optional<Category> m_filterCategory;
    SortOption m_sortBy = SortOption::usagePriority;
    QString m_searchText;
};
