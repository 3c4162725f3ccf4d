#pragma once

#include <QToolButton>

// A borderless button that opens its menu at once: its label (a symbol beside the text) and,
// right after the text, the menu's arrow, centred in the button's height; ringed while it has
// the keys. The style alone would
// tuck the arrow into the bottom corner, under the end of the text.
class MenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit MenuButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the arrow is drawn.
    QRect arrowRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int arrowRoom() const;
};
