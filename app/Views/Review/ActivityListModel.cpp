#include "Views/Review/ActivityListModel.h"

#include "Components/Ui.h"

ActivityListModel::ActivityListModel(QObject *parent)
    : KeyedListModel<ActivityRow>(
          [](const ActivityRow &row) {
              return row.entry ? row.entry->id.toString(QUuid::WithoutBraces) : QStringLiteral("day:") + row.day;
          },
          parent)
{
}

void ActivityListModel::setDays(const QList<ActivityLogVM::Day> &days)
{
    QList<ActivityRow> rows;
    for (const ActivityLogVM::Day &day : days) {
        rows.append(ActivityRow{day.label, std::nullopt});
        for (const ActivityEntry &entry : day.entries)
            rows.append(ActivityRow{QString(), entry});
    }
    setRows(rows);
}

QVariant ActivityListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const ActivityRow &row = rowAt(index.row());
    if (!row.entry) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return row.day;
        case IsHeadingRole: return true;
        default: return QVariant();
        }
    }
    const ActivityEntry &entry = *row.entry;
    switch (role) {
    case Qt::DisplayRole: return entry.title;
    case Qt::AccessibleTextRole: return entry.title + QStringLiteral(", ") + entry.detail;
    case Qt::ToolTipRole: return Ui::plainToolTip(entry.title + u'\n' + entry.detail);
    case IsHeadingRole: return false;
    case KindRole: return int(entry.kind);
    case DetailRole: return entry.detail;
    case SizeRole: return entry.formattedBytes();
    case TimestampRole: return entry.timestamp;
    default: return QVariant();
    }
}
