#pragma once

#include <QSplitter>

// Two panes side by side, parted by a hairline in the separator colour that can be dragged;
// neither pane can be collapsed away.
class StyledSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit StyledSplitter(QWidget *parent = nullptr);
};
