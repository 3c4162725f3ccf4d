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
    : GroupedListModel<ActivityEntry>(
        [](const ActivityEntry &entry) { return entry.id.toString(QUuid::WithoutBraces); }, parent)
{
}

void ActivityListModel::setDays(const QList<ActivityLogVM::Day> &days)
{
    QList<Group> groups;
    for (const ActivityLogVM::Day &day : days)
        groups.append(Group{day.label, day.label, day.entries});
    setGroups(groups);
}

QVariant ActivityListModel::itemData(const ActivityEntry &entry, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return shown(entry.title);
    case Qt::AccessibleTextRole:
        return shown(entry.title) + QStringLiteral(", ") + shown(entry.detail);
    case Qt::ToolTipRole:
        return Ui::plainToolTip(shown(entry.title) + u'\n' + shown(entry.detail));
    case KindRole:
        return int(entry.kind);
    case DetailRole:
        return shown(entry.detail);
    case SizeRole:
        return entry.formattedBytes();
    case TimestampRole:
        return entry.timestamp;
    default:
        return QVariant();
    }
}
