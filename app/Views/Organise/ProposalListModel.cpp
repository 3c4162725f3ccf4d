/*
 * Serves the organiser's proposals to a list view. Each row's name, symbol, file count, size and
 * spoken text come from the proposal at that row. The ticked state is kept apart from the rows, as
 * a set of ids that setTicked replaces whole.
 */
#include "Views/Organise/ProposalListModel.h"

// Each row is keyed by its proposal's id, written without braces.
ProposalListModel::ProposalListModel(QObject *parent)
    : KeyedListModel<OrganizeProposal>([](const OrganizeProposal &p) { return p.id.toString(QUuid::WithoutBraces); },
                                       parent)
{
}

void ProposalListModel::setTicked(const QSet<QUuid> &ids)
{
    // An unchanged set emits nothing, so views are not repainted for a no-op.
    if (ids == m_ticked)
        return;
    m_ticked = ids;
    // One dataChanged spans every row and names only TickedRole; with no rows, index(0) would not
    // be a valid index, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {TickedRole});
}

QVariant ProposalListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const OrganizeProposal &p = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return p.category.folderName();
    case Qt::AccessibleTextRole:
        // Reuses FileCountRole so that the spoken count matches the one painted.
        return QStringLiteral("%1, %2, %3")
            .arg(p.category.folderName(), data(index, FileCountRole).toString(), p.formattedSize());
    case IdRole:
        return p.id;
    case SymbolRole:
        return p.category.icon();
    case FileCountRole: {
        const qsizetype n = p.files.size();
        // The singular form is used only for exactly one file: 0 gives "0 files".
        return n == 1 ? QObject::tr("%1 file").arg(n) : QObject::tr("%1 files").arg(n);
    }
    case SizeRole:
        return p.formattedSize();
    case TickedRole:
        // Looked up in the set held apart, so a row shows ticked only while its id is in that set.
        return m_ticked.contains(p.id);
    default:
        return QVariant();
    }
}
