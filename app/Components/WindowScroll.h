#pragma once

#include <QScrollArea>

// Scrolls a window's whole content where the window is smaller than the content's smallest
// size, and is not seen otherwise. It never takes the keyboard and leaves the keys to the
// window: the content's own lists and pages scroll by the keys, and wherever the keys go (by
// Tab, or where the program puts them) the control they go to comes into view (IntoView).
class WindowScroll : public QScrollArea
{
    Q_OBJECT

public:
    explicit WindowScroll(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
