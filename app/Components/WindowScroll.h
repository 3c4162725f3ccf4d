#pragma once

#include <QScrollArea>

// Scrolls a window's whole content where the window is smaller than the content's smallest
// size, and is not seen otherwise. It never takes the keyboard and leaves the keys to the
// window: the content's own lists and pages scroll by the keys, and wherever the keys go (by
// Tab, or where the program puts them) the control they go to comes into view (IntoView).
//
// A window shorter than the content's smallest height gives the content the window's height
// wherever what it shows needs no more (a page that scrolls by itself): then the page's scroll
// bar is the only one, rather than the window's beside it.
class WindowScroll : public QScrollArea
{
    Q_OBJECT

public:
    explicit WindowScroll(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Gives the content the height it was drawn for, or less where the window is shorter and
    // the content's own layout needs no more.
    void fitHeight();

    QWidget *m_watched = nullptr;
    int m_drawnHeight = -1; // the content's smallest height, as it was set
};
