#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QSplitter;
class QWidget;

// Opens the leading pane of a split at the width its view asks for, again each time the view is
// resized, until the user drags the divider: from then on the widths are theirs.
class SplitOpening : public QObject
{
    Q_OBJECT

public:
    // The leading pane's width for the room the split has for both panes (its width less the
    // divider); nothing leaves the panes as they stand.
    using Leading = std::function<std::optional<int>(int room)>;

    // Watches `view`, which the split fills and which owns this.
    SplitOpening(QWidget *view, QSplitter *split, Leading leading);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSplitter *m_split;
    Leading m_leading;
    bool m_chosenByUser = false;
};
