#pragma once

#include "Models/AppInfo.h"
#include "State/KeyedListModel.h"

// The application manager's rows, known by each application's id: a new search or filter keeps
// the rows, and the scroll position, of the applications that stay.
class AppListModel : public KeyedListModel<AppInfo>
{
public:
    enum Role {
        DescriptionRole = Qt::UserRole + 1,
        CategoryRole, // AppInfo::UsageCategory as an int
        PathRole,     // the bundle's path
        IdRole,
    };

    explicit AppListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
