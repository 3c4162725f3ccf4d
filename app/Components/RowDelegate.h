#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QPushButton;

// The base of the one delegate that paints every row of a list: no widget per row. A row may
// carry buttons; the subclass lays them out (buttons()) and paints them (paintButtons()), and
// hears a click on one as buttonClicked(). A button looks exactly like the application's
// bordered buttons, or like its borderless symbol buttons when plain, hover and press included;
// a press on it never selects the row. A button with a tooltip shows it while the pointer rests
// on it.
class RowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Button
    {
        QString name; // what buttonClicked() reports
        QString text;
        QString symbol; // system symbol name; empty for none
        QRect rect;
        QString toolTip;    // shown while the pointer rests on it; empty for none
        bool plain = false; // the symbol alone, in the secondary colour, without a frame
    };

    explicit RowDelegate(QObject *parent = nullptr);
    ~RowDelegate() override;

    // The buttons of the row at `index` drawn in `rowRect`; none by default.
    virtual QList<Button> buttons(const QRect &rowRect, const QModelIndex &index) const;

    // The size a button takes for its text and symbol.
    QSize buttonSize(const QString &text, const QString &symbol = QString(), bool plain = false) const;

    // Presses the button `name` of the row at `index`, as a click on it does: for the keys and
    // the menu that stand in for the pointer.
    void press(const QModelIndex &index, const QString &name) { emit buttonClicked(index, name); }

    // Greys the button `name` out in every row, or brings it back; a greyed one takes no click.
    // The view is drawn again by its owner.
    void setButtonEnabled(const QString &name, bool enabled);
    bool isButtonEnabled(const QString &name) const { return !m_disabled.contains(name); }

signals:
    void buttonClicked(const QModelIndex &index, const QString &name);

protected:
    // Paints the row's buttons, each hovered or pressed as the mouse is.
    void paintButtons(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // Shows the tooltip of the button under the pointer; false where there is none.
    bool showButtonToolTip(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const;
    // The name of the row's button under the pointer; empty when the pointer is on none.
    QString hoveredButton(const QModelIndex &index) const;

    // The name of the row's button at `position`; empty where there is none.
    QString buttonAt(const QPoint &position, const QRect &rowRect, const QModelIndex &index) const;

    static bool isLastRow(const QModelIndex &index);
    // The width of the list a row is drawn in: the view's, while it lays its rows out.
    static int listWidth(const QStyleOptionViewItem &option);

    // A rectangle of `size` from `left`, centred in the height of `band` (the odd pixel below).
    static QRect centredIn(const QRect &band, int left, const QSize &size);
    // The button `name` at the right of `band`, `margin` from its right edge, centred in its height.
    Button trailingButton(const QRect &band, int margin, const QString &name, const QString &text,
                          const QString &symbol, const QString &toolTip = QString()) const;
    // The same for a plain button: the symbol alone, in the secondary colour.
    Button trailingSymbolButton(const QRect &band, int margin, const QString &name, const QString &symbol,
                                const QString &toolTip) const;
    // Paints the symbol `name` in `color`, filling `square`.
    static void paintSymbol(QPainter *painter, const QRect &square, const QString &name, const QColor &color);
    // Paints `text` in `font` and the painter's pen, its right edge at `right`, centred in the height
    // of `band`; returns the width it takes.
    static int paintTrailingText(QPainter *painter, const QRect &band, int right, const QFont &font,
                                 const QString &text);
    // The same with every digit as wide as the widest one (MonospacedDigits), for sizes that
    // line up from row to row.
    static int paintTrailingDigits(QPainter *painter, const QRect &band, int right, const QFont &font,
                                   const QString &text);
    // The row's rounded highlight, a little in from its edges: filled with `fill` where that is a
    // colour, and ringed while the row has the keyboard.
    static void paintRoundedHighlight(QPainter *painter, const QStyleOptionViewItem &option, const QColor &fill);

private:
    QPushButton *prototype(const QString &text, const QString &symbol, bool plain) const;

    mutable QHash<QString, QPushButton *> m_prototypes;
    QPersistentModelIndex m_hoverIndex;
    QString m_hoverButton;
    QPersistentModelIndex m_pressedIndex;
    QString m_pressedButton;
    QSet<QString> m_disabled;
};
