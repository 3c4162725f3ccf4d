#pragma once

#include "Models/ScanResult.h"
#include "State/GroupedListModel.h"
#include "Views/Review/FindingAction.h"

// The findings of a report as one list: for each category that has findings, in a fixed order
// (backup, junk, storage, apps), a heading row and then its findings in the report's order.
class FindingListModel : public GroupedListModel<ScanFinding>
{
public:
    enum Role {
        DetailRole = FirstItemRole,
        SizeRole,       // formattedSize; empty without a size
        LargeRole,      // more than 1 GiB
        SeverityRole,   // int of ScanFinding::Severity
        ActionTextRole, // the button's text; empty for none
    };

    // `screenNamed` tells which findings have a screen to open, and so a button.
    explicit FindingListModel(FindingAction::ScreenNamed screenNamed, QObject *parent = nullptr);

    // The categories in the order they are listed.
    static QList<ScanFinding::Category> categoryOrder();
    void setFindings(const QList<ScanFinding> &findings);

    const ScanFinding *findingAt(int row) const;

protected:
    QVariant itemData(const ScanFinding &f, int role) const override;

private:
    FindingAction::ScreenNamed m_screenNamed;
};
