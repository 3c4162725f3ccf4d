#include "Views/Review/ActivityListModel.h"

#include "Components/Ui.h"

namespace {
// The most of a title or detail a row ever shows, on two lines of the widest window: a log
// written by another program may hold texts of megabytes, and laying those out would hold the
// window up on every resize.
constexpr qsizetype kShownCharacters = 2000;

QString shown(const QString &text)
{
    if (text.size() <= kShownCharacters)
        return text;
    qsizetype cut = kShownCharacters - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + u'\u2026';
}
}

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
    case Qt::DisplayRole: return shown(entry.title);
    case Qt::AccessibleTextRole: return shown(entry.title) + QStringLiteral(", ") + shown(entry.detail);
    case Qt::ToolTipRole: return Ui::plainToolTip(shown(entry.title) + u'\n' + shown(entry.detail));
    case IsHeadingRole: return false;
    case KindRole: return int(entry.kind);
    case DetailRole: return shown(entry.detail);
    case SizeRole: return entry.formattedBytes();
    case TimestampRole: return entry.timestamp;
    default: return QVariant();
    }
}
