#pragma once

#include <QWidget>

class QLabel;
class QMargins;
class QVBoxLayout;

// One state of a screen or a panel that has nothing to list yet: work going on (a spinner and
// what it does), nothing found, or a prompt to choose something. Its items stand one above the
// other, centred across the page; in the middle of the room the page is given, or from its top
// where it stands in a scrolling column. EmptyStateView is the common symbol, title and message
// on one of these.
class StatePage : public QWidget
{
    Q_OBJECT

public:
    enum class Placement {
        middle, // as much room above the items as below them
        top,    // from the top of the page, for a page inside a column that scrolls
    };

    // spacing: between the items (-1: the style's). The margins are the style's until setMargins.
    explicit StatePage(int spacing, Placement placement = Placement::middle, QWidget *parent = nullptr);

    void setMargins(const QMargins &margins);
    // An item at its own size (a symbol, a spinner, a one-line text, a button).
    void addCentred(QWidget *item);
    // A text that wraps onto as many lines as the page's width needs, each line centred; with
    // maxWidth, within that width at most.
    void addLine(QLabel *label, int maxWidth = 0);
    void addSpacing(int spacing);

private:
    int insertionPoint() const;

    QVBoxLayout *m_column;
    Placement m_placement;
};
