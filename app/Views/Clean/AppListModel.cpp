/*
 * Answers the list view's questions about each application by role: its name for display, its name
 * with its category text for accessibility, a tool tip, the bundle icon found from its local path,
 * and the extra roles. Rows are keyed by the id as a string, the same key the screen looks up with
 * rowOf to find the selected row.
 */
#include "Views/Clean/AppListModel.h"

#include "Components/Ui.h"
#include "Platform/BundleIcon.h"

AppListModel::AppListModel(QObject *parent)
    : KeyedListModel<AppInfo>([](const AppInfo &app) { return app.id().toString(); }, parent)
{
}

QVariant AppListModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and rows past the end get an empty QVariant rather than reading outside the
    // rows.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const AppInfo &app = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return app.name();
    case Qt::AccessibleTextRole:
        return app.name() + QStringLiteral(", ") + AppInfo::rawValue(app.usageCategory());
    case Qt::ToolTipRole:
        return Ui::plainToolTip(app.name());
    case Qt::DecorationRole:
        return AppPlatform::bundleIcon(app.url().toLocalFile());
    case DescriptionRole:
        return app.usageDescription();
    case CategoryRole:
        // The category goes out as its int value, the same form the filter choice stores as item
        // data.
        return int(app.usageCategory());
    case PathRole:
        return app.url().toLocalFile();
    case IdRole:
        return app.id();
    default:
        return QVariant();
    }
}
