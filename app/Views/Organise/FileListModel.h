#pragma once

#include "Services/OrganizerService.h"
#include "State/KeyedListModel.h"

#include <QSet>
#include <QUuid>

// The files of the category shown, one row per planned move, known by the file's id; a row is
// checked when its id is among the chosen ones.
class FileListModel : public KeyedListModel<FileProposal>
{
public:
    enum Role { IdRole = Qt::UserRole + 1, SourceRole, DestinationRole, SizeRole, ChosenRole, SymbolRole };

    explicit FileListModel(QObject *parent = nullptr);

    void setChosen(const QSet<QUuid> &ids);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The symbol of a file row, by its lower-cased last extension.
    static QString fileIcon(const QUrl &url);

private:
    QSet<QUuid> m_chosen;
};
