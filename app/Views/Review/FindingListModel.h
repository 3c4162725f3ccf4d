#pragma once

#include "Models/ScanResult.h"
#include "State/KeyedListModel.h"

// The findings of a report as one list: for each category that has findings, in a fixed order
// (backup, junk, storage, apps), a heading row and then its findings in the report's order.
struct FindingRow
{
    ScanFinding::Category category = ScanFinding::Category::junk;
    std::optional<ScanFinding> finding; // none for the category's heading
    bool firstInGroup = false;
    bool lastInGroup = false;
};

class FindingListModel : public KeyedListModel<FindingRow>
{
public:
    enum Role {
        IsHeadingRole = Qt::UserRole + 1,
        DetailRole,
        SizeRole,        // formattedSize; empty without a size
        LargeRole,       // more than 1 GiB
        SeverityRole,    // int of ScanFinding::Severity
        FirstRole,
        LastRole,
        ActionTextRole,  // the button's text; empty for none
    };

    explicit FindingListModel(QObject *parent = nullptr);

    // The categories in the order they are listed.
    static QList<ScanFinding::Category> categoryOrder();
    void setFindings(const QList<ScanFinding> &findings);

    const ScanFinding *findingAt(int row) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
