#pragma once

#include "Components/RowDelegate.h"

// A row delegate whose rows may carry a check (a checkmark, a checkbox, a selection indicator)
// that a click toggles. A click released on the check it began on, or Space on the row the
// keyboard is on, is heard as checkToggled(); a press on the check never selects the row.
class CheckableRowDelegate : public RowDelegate
{
    Q_OBJECT

public:
    explicit CheckableRowDelegate(QObject *parent = nullptr);

    // Where the row's check is drawn; an empty rectangle for a row without one (nothing to tick,
    // such as what is already in the Trash).
    virtual QRect checkRect(const QRect &rowRect, const QModelIndex &index) const = 0;

    // While a move runs the choice stands as it was: the checks are drawn faded, and a click or
    // Space on one is heard as nothing. Live by default; the list is drawn again at a change.
    void setChecksLive(bool live, QAbstractItemView *list);
    bool checksLive() const { return m_checksLive; }

signals:
    void checkToggled(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Paints a check: filled and ticked, or an empty ring or box.
    enum class CheckShape { circle, box };
    static void paintCheck(QPainter *painter, const QRect &rect, bool checked, CheckShape shape);
    // A check of the given size at `left` from the row's left edge, centred in the row.
    static QRect checkAt(const QRect &rowRect, int left, int size);
    // A row of a name over a caption line, padded above and below.
    static QSize twoLineRowSize(int padding);
    static QFont nameFont();
    static QFont captionFont();
    // Paints the name line of such a row from `top`, in the label colour, on one line whatever
    // the name holds (a control character shows as "?") and cut short where `elide` says: a
    // file's name in the middle, so that its end (its kind) stays; returns where the caption
    // line lies below it.
    static QRect paintName(QPainter *painter, int left, int top, int width, const QString &name, int flags,
                           Qt::TextElideMode elide = Qt::ElideRight);
    // Paints the name line of such a row from (left, top) and its figure (a size) in `figureFont`
    // and the painter's pen with its right edge at `right`: the figure beside the name, centred in
    // `rowRect`, where both fit; else the name takes its whole line and the figure goes down to
    // the caption's line, so that neither is cut at its end. Returns the caption's line.
    static QRect paintNameAndFigure(QPainter *painter, const QRect &rowRect, int left, int top, int right,
                                    const QString &name, const QFont &figureFont, const QString &figure);

    // How opaque a check is drawn where the checks are not live.
    static constexpr qreal kFadedCheck = 0.35;

private:
    QPersistentModelIndex m_pressed;
    bool m_checksLive = true;
};
