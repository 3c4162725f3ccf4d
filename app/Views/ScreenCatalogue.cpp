/*
 * Keeps one constant table with a row per screen (title, symbol, sidebar group and a factory for
 * its view) and answers most catalogue queries by reading it. A compile-time check ties each row's
 * index to its screen's enum value, so a screen's row is found by casting the enum, with no
 * search. The sidebar sections come from walking the groups in a fixed order and filtering the
 * table. Title lookup is a linear exact match, and createView runs the row's factory and tags the
 * result with the title.
 */
#include "Views/ScreenCatalogue.h"

#include "Views/Backup/BackupProgressVM.h"
#include "Views/Backup/BackupProgressView.h"
#include "Views/Backup/BackupReportView.h"
#include "Views/Backup/ProtectedItemsVM.h"
#include "Views/Backup/ProtectedItemsView.h"
#include "Views/Clean/AppManagerVM.h"
#include "Views/Clean/AppManagerView.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkCleanerView.h"
#include "Views/Dashboard/DashboardVM.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/Organise/OrganizerVM.h"
#include "Views/Organise/OrganizerView.h"
#include "Views/Preflight/PreflightSummaryVM.h"
#include "Views/Preflight/PreflightSummaryView.h"
#include "Views/Restore/NewMacRecoveryView.h"
#include "Views/Restore/RestoreBrowserView.h"
#include "Views/Review/ActivityLogView.h"
#include "Views/Review/ScanResultsVM.h"
#include "Views/Review/ScanResultsView.h"
#include "Views/Settings/SettingsVM.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Storage/StorageBrowserVM.h"
#include "Views/Storage/StorageBrowserView.h"

#include <QCoreApplication>

#include <iterator>

namespace ScreenCatalogue {

namespace {

// Every translated string in this file uses the "ScreenCatalogue" context; the table's titles and
// symbols are not passed through it.
QString tr(const char *text)
{
    return QCoreApplication::translate("ScreenCatalogue", text);
}

// The sidebar's sections, in their order; `none` for the screens the program opens itself.
enum class Group { protect, clean, organise, review, bottom, none };

// Builds the screen's view model from the state and hands the view that alone; a view whose
// view model needs nothing of the state builds its own, and the backup report, which only shows
// the state, takes it whole.
using Factory = QWidget *(*)(AppState &state, QWidget *parent);

// The title is also the raw value: fromRawValue matches against it and createView stores it on the
// view, so changing one changes both.
struct Row
{
    Screen screen;
    const char *title;
    const char *icon;
    Group group;
    Factory create;
};

// One row per screen, in declaration order; within a sidebar section the rows keep this order.
constexpr Row kRows[] = {
    {Screen::dashboard, "Dashboard", "square.grid.2x2.fill", Group::protect,
     [](AppState &s, QWidget *p) -> QWidget * { return new DashboardView(new DashboardVM(s), p); }},
    {Screen::protectedItems, "Protected Items", "shield.fill", Group::protect,
     [](AppState &s, QWidget *p) -> QWidget * {
         // The protected-items view model gets a freshly built, freshly translated
         // notBackedUpItems() list each time the view is created.
         return new ProtectedItemsView(new ProtectedItemsVM(s, notBackedUpItems()), p);
     }},
    {Screen::preflight, "Preflight Check", "checklist", Group::none,
     [](AppState &s, QWidget *p) -> QWidget * { return new PreflightSummaryView(new PreflightSummaryVM(s), p); }},
    {Screen::backupProgress, "Backup Progress", "arrow.clockwise.circle", Group::none,
     [](AppState &s, QWidget *p) -> QWidget * { return new BackupProgressView(new BackupProgressVM(s), p); }},
    {Screen::appManager, "App Manager", "app.badge.checkmark", Group::clean,
     [](AppState &s, QWidget *p) -> QWidget * { return new AppManagerView(new AppManagerVM(s), p); }},
    {Screen::junkCleaner, "Junk Cleaner", "trash.fill", Group::clean,
     [](AppState &s, QWidget *p) -> QWidget * { return new JunkCleanerView(new JunkCleanerVM(s), p); }},
    {Screen::storageBrowser, "Storage Browser", "chart.bar.doc.horizontal", Group::clean,
     [](AppState &s, QWidget *p) -> QWidget * { return new StorageBrowserView(new StorageBrowserVM(s), p); }},
    {Screen::organizer, "Smart Organizer", "folder.badge.gearshape", Group::organise,
     [](AppState &s, QWidget *p) -> QWidget * { return new OrganizerView(new OrganizerVM(s), p); }},
    {Screen::scanResults, "Scan Results", "magnifyingglass.circle.fill", Group::review,
     [](AppState &s, QWidget *p) -> QWidget * { return new ScanResultsView(new ScanResultsVM(s, fromRawValue), p); }},
    {Screen::activityLog, "Activity Log", "clock.arrow.circlepath", Group::review,
     [](AppState &, QWidget *p) -> QWidget * { return new ActivityLogView(p); }},
    {Screen::backupReport, "Backup Report", "doc.text.magnifyingglass", Group::review,
     [](AppState &s, QWidget *p) -> QWidget * { return new BackupReportView(s, p); }},
    {Screen::restoreBrowser, "Restore Browser", "externaldrive.badge.timemachine", Group::review,
     [](AppState &, QWidget *p) -> QWidget * { return new RestoreBrowserView(p); }},
    {Screen::recovery, "New Mac Recovery", "sparkles", Group::review,
     [](AppState &, QWidget *p) -> QWidget * { return new NewMacRecoveryView(p); }},
    {Screen::settings, "Settings", "gear", Group::bottom,
     [](AppState &s, QWidget *p) -> QWidget * { return new SettingsView(new SettingsVM(s), p); }},
};

// Fails the build if row i does not hold the screen whose value is i, or if the row count is not
// settings' value plus one; a missing, duplicated or reordered row therefore cannot compile.
constexpr bool rowsInDeclarationOrder()
{
    for (int i = 0; i < int(std::size(kRows)); ++i)
        if (static_cast<int>(kRows[i].screen) != i)
            return false;
    return int(std::size(kRows)) == static_cast<int>(Screen::settings) + 1;
}
static_assert(rowsInDeclarationOrder(), "one row per screen, in the order of Screen");

// Plain indexing with no search or range check, valid because of the assertion above; the screen
// must be one of the enum's declared values.
const Row &row(Screen screen)
{
    return kRows[static_cast<int>(screen)];
}

// Bottom has a section without a header, and none never becomes a section, so both fall through to
// the empty string.
QString header(Group group)
{
    switch (group) {
    case Group::protect:
        return tr("Protect");
    case Group::clean:
        return tr("Clean");
    case Group::organise:
        return tr("Organise");
    case Group::review:
        return tr("Review");
    case Group::bottom:
    case Group::none:
        break;
    }
    return QString();
}

}

QList<Screen> allScreens()
{
    QList<Screen> out;
    for (const Row &r : kRows)
        out.append(r.screen);
    return out;
}

QString title(Screen screen)
{
    return QString::fromUtf8(row(screen).title);
}

QString icon(Screen screen)
{
    return QString::fromUtf8(row(screen).icon);
}

// The comparison is exact and case-sensitive against the untranslated title: "Smart Organizer"
// gives organizer, while "smart organizer" or "Smart" give nothing.
std::optional<Screen> fromRawValue(QStringView text)
{
    for (const Row &r : kRows)
        if (text == QLatin1String(r.title))
            return r.screen;
    return std::nullopt;
}

// Group::none is left out of the loop, so the preflight check and backup progress appear in no
// section. Screens keep table order within a section; for example, Clean gives appManager,
// junkCleaner, storageBrowser.
QList<Section> sidebarSections()
{
    QList<Section> sections;
    for (Group group : {Group::protect, Group::clean, Group::organise, Group::review, Group::bottom}) {
        Section section{header(group), {}};
        for (const Row &r : kRows)
            if (r.group == group)
                section.screens.append(r.screen);
        sections.append(section);
    }
    return sections;
}

// Each call runs the factory again, so two calls give two independent views with two view models.
// The parent, if any, owns the result; the "screen" property holds the title, e.g. "Scan Results".
QWidget *createView(Screen screen, AppState &state, QWidget *parent)
{
    QWidget *view = row(screen).create(state, parent);
    view->setProperty("screen", title(screen));
    return view;
}

// Built on each call, so the strings follow the language active at the time the view is created.
QList<QPair<QString, QString>> notBackedUpItems()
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

}
