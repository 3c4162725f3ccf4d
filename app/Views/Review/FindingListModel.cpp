#include "Views/Review/FindingListModel.h"

#include "Views/Review/FindingAction.h"

FindingListModel::FindingListModel(QObject *parent)
    : KeyedListModel<FindingRow>(
          [](const FindingRow &row) {
              return row.finding ? row.finding->id().toString(QUuid::WithoutBraces)
                                 : QStringLiteral("category:") + ScanFinding::rawValue(row.category);
          },
          parent)
{
}

QList<ScanFinding::Category> FindingListModel::categoryOrder()
{
    using C = ScanFinding::Category;
    return {C::backup, C::junk, C::storage, C::apps};
}

void FindingListModel::setFindings(const QList<ScanFinding> &findings)
{
    QList<FindingRow> rows;
    for (ScanFinding::Category category : categoryOrder()) {
        QList<FindingRow> group;
        for (const ScanFinding &finding : findings)
            if (finding.category() == category)
                group.append(FindingRow{category, finding, group.isEmpty(), false});
        if (group.isEmpty())
            continue;
        group.last().lastInGroup = true;
        rows.append(FindingRow{category, std::nullopt, false, false});
        rows += group;
    }
    setRows(rows);
}

const ScanFinding *FindingListModel::findingAt(int row) const
{
    if (row < 0 || row >= rowCount() || !rowAt(row).finding)
        return nullptr;
    return &*rowAt(row).finding;
}

QVariant FindingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const FindingRow &row = rowAt(index.row());
    if (!row.finding) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return ScanFinding::rawValue(row.category).toUpper();
        case IsHeadingRole: return true;
        default: return QVariant();
        }
    }
    const ScanFinding &f = *row.finding;
    switch (role) {
    case Qt::DisplayRole: return f.title();
    case Qt::AccessibleTextRole: return f.title() + QStringLiteral(", ") + f.detail();
    case IsHeadingRole: return false;
    case DetailRole: return f.detail();
    case SizeRole: return f.formattedSize();
    case LargeRole: return f.sizeBytes() > 1'073'741'824;
    case SeverityRole: return ScanFinding::rawValue(f.severity());
    case FirstRole: return row.firstInGroup;
    case LastRole: return row.lastInGroup;
    case ActionTextRole: {
        const std::optional<FindingAction> action = FindingAction::of(f);
        return action ? action->buttonText : QString();
    }
    default: return QVariant();
    }
}
