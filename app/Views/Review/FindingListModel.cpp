/*
 * Feeds scan findings to the grouped list base. setFindings splits the report into one group per
 * category, in categoryOrder, and hands the groups to setGroups. itemData answers the item roles
 * for one finding at a time. The button text comes from the same FindingAction::of that the view
 * model uses, through the screenNamed kept here.
 */
#include "Views/Review/FindingListModel.h"

// Each item is identified by its finding's id, written without braces.
FindingListModel::FindingListModel(FindingAction::ScreenNamed screenNamed, QObject *parent)
    : GroupedListModel<ScanFinding>(
        [](const ScanFinding &finding) { return finding.id().toString(QUuid::WithoutBraces); }, parent)
    , m_screenNamed(std::move(screenNamed))
{
}

QList<ScanFinding::Category> FindingListModel::categoryOrder()
{
    using C = ScanFinding::Category;
    return {C::backup, C::junk, C::storage, C::apps};
}

void FindingListModel::setFindings(const QList<ScanFinding> &findings)
{
    QList<Group> groups;
    for (ScanFinding::Category category : categoryOrder()) {
        // The group's key is the category's raw value and its heading is that text in upper case;
        // a group is built for every category, even one with no findings.
        Group group{ScanFinding::rawValue(category), ScanFinding::rawValue(category).toUpper(), {}};
        // Every category makes its own pass over all the findings, so findings keep the report's
        // order within a group, and a finding whose category is not in categoryOrder appears in no
        // group.
        for (const ScanFinding &finding : findings)
            if (finding.category() == category)
                group.items.append(finding);
        groups.append(group);
    }
    setGroups(groups);
}

const ScanFinding *FindingListModel::findingAt(int row) const
{
    return itemAt(row);
}

QVariant FindingListModel::itemData(const ScanFinding &f, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return f.title();
    case Qt::AccessibleTextRole:
        // Screen readers get the title and the detail together, separated by a comma.
        return f.title() + QStringLiteral(", ") + f.detail();
    case DetailRole:
        return f.detail();
    case SizeRole:
        return f.formattedSize();
    case LargeRole:
        // 1'073'741'824 bytes is 2^30, one GiB; a finding of exactly that size does not count as
        // large.
        return f.sizeBytes() > 1'073'741'824;
    case SeverityRole:
        return ScanFinding::rawValue(f.severity());
    case ActionTextRole: {
        // A row shows button text only where FindingAction::of finds an action, which is also the
        // check the screen's act makes before doing anything.
        const std::optional<FindingAction> action = FindingAction::of(f, m_screenNamed);
        return action ? action->buttonText : QString();
    }
    default:
        return QVariant();
    }
}
