#pragma once

#include "Models/ActivityEntry.h"
#include "State/KeyedListModel.h"
#include "Views/Review/ActivityLogVM.h"

// The activity log as one list: a heading row for each day, followed by that day's entries.
// Rows are known by the day's label or the entry's id, so a change of the filter keeps the
// rows (and the scroll position) of the entries that stay. Titles and details come cut to what
// a row can show, ending in an ellipsis.
struct ActivityRow
{
    QString day;                       // the heading's label; empty for an entry
    std::optional<ActivityEntry> entry; // none for a heading
};

class ActivityListModel : public KeyedListModel<ActivityRow>
{
public:
    enum Role {
        IsHeadingRole = Qt::UserRole + 1,
        KindRole,   // int of ActivityEntry::Kind
        DetailRole,
        SizeRole,   // formattedBytes; empty without a size
        TimestampRole,
    };

    explicit ActivityListModel(QObject *parent = nullptr);

    void setDays(const QList<ActivityLogVM::Day> &days);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
