#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLayout;
class QSpacerItem;

// A row of parts that stacks them one under the other where the row is too narrow to hold them
// side by side at their smallest: a larger desktop font or a narrow window puts a heading's
// actions under its title rather than cut them off. Stacked, a part that fills its room side by
// side (a stretch, no alignment across) takes the whole width and the others stand at the
// leading edge; the row is then as narrow as its widest part.
class ReflowRow : public QWidget
{
    Q_OBJECT

public:
    // spacing between the parts side by side, stackedSpacing between them stacked.
    explicit ReflowRow(int spacing, int stackedSpacing, QWidget *parent = nullptr);

    // A part; alignment is its place within the row while side by side.
    void addWidget(QWidget *widget, int stretch = 0, Qt::Alignment alignment = {});
    void addLayout(QLayout *layout, int stretch = 0);
    // Room that takes what the parts leave of the row side by side; stacked, it takes none.
    void addStretch(int stretch = 1);
    // A line between the parts, shown only while they stand side by side.
    void addSeparator(QWidget *line);
    void setMargins(const QMargins &margins);
    // The layout that holds the parts, in their order, side by side or stacked.
    QLayout *partsLayout() const;
    // The width the parts need side by side, each at its smallest.
    int sideBySideWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Stacked where the width is too narrow for the parts side by side, also while the row is
    // hidden: the room a page keeps for it is the room it takes when it shows.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setStacked(bool stacked);

    // The parts live in a holder of their own: the row itself has no layout, so that the page
    // asks the row, not its layout, how tall it is at a width.
    QWidget *m_holder;
    QBoxLayout *m_layout;
    int m_spacing;
    int m_stackedSpacing;
    bool m_stacked = false;
    struct Part
    {
        QPointer<QObject> item;
        Qt::Alignment alignment;
        bool stretches;
    };
    QList<Part> m_parts;
    QList<QSpacerItem *> m_stretches;
    QList<QPointer<QWidget>> m_separators;
    bool isSeparator(QLayoutItem *item) const;
};
