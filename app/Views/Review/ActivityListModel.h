#pragma once

#include "Models/ActivityEntry.h"
#include "State/GroupedListModel.h"
#include "Views/Review/ActivityLogVM.h"

// The activity log as one list: a heading row for each day, followed by that day's entries.
// Rows are known by the day's label or the entry's id, so a change of the filter keeps the
// rows (and the scroll position) of the entries that stay. Titles and details come cut to what
// a row can show, ending in an ellipsis.
class ActivityListModel : public GroupedListModel<ActivityEntry>
{
public:
    enum Role {
        KindRole = FirstItemRole, // int of ActivityEntry::Kind
        DetailRole,
        SizeRole, // formattedBytes; empty without a size
        TimestampRole,
    };

    explicit ActivityListModel(QObject *parent = nullptr);

    void setDays(const QList<ActivityLogVM::Day> &days);

protected:
    QVariant itemData(const ActivityEntry &entry, int role) const override;
};
