#pragma once

#include "Services/OrganizerService.h"
#include "State/KeyedListModel.h"

#include <QSet>
#include <QUuid>

// The organiser's categories, one row per proposal, known by the proposal's id; a row is ticked
// when its id is among the ticked ones.
class ProposalListModel : public KeyedListModel<OrganizeProposal>
{
public:
    enum Role { IdRole = Qt::UserRole + 1, SymbolRole, FileCountRole, SizeRole, TickedRole };

    explicit ProposalListModel(QObject *parent = nullptr);

    void setTicked(const QSet<QUuid> &ids);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QSet<QUuid> m_ticked;
};
