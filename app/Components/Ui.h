#pragma once

#include "Components/ElidedLabel.h"
#include "Components/Panel.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"

#include <QColor>
#include <QString>
#include <Qt>

class QAbstractItemView;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class ReflowRow;

// The building blocks every screen of the windowed application is made of, over the colours and
// text styles of Theme. Which to use for what:
//
//   a text                    Ui::label (plain text, a text style, a colour role, a weight)
//   a screen's secondary line Ui::subtitle
//   a name or a path that     Ui::elidedLabel (one line, cut at the end or in the middle),
//     may not fit             Ui::wrappedLabel (wraps anywhere onto N lines), Ui::pathLabel
//                             (a path, selectable, "Copy Path"); all are an ElidedLabel
//   a screen's heading        Ui::screenHeader (bold title, secondary line, action button)
//   parts side by side that   ReflowRow (stacked where the row is too narrow)
//     may not fit
//   a group's title           SectionHeader (optional symbol, optional trailing action)
//   a card, a chip,           Ui::panel / Panel (rounded fill, optional outline and shadow),
//     a tinted note             Ui::divider between a card's parts
//   a list of rows            StyledListView over a KeyedListModel (a GroupedListModel for a
//                             list in groups), painted by one RowDelegate: no widget per row
//   a button                  Ui::button with a ButtonStyle (bordered, prominent, link,
//                             destructive), Ui::symbolButton for a symbol alone,
//                             Ui::removeButton for the red minus that takes a row away
//   a symbol                  Ui::symbol (a view), Ui::setButtonSymbol (on a button); the
//                             symbol names are those of AppPlatform::Symbols
//   a scrolling screen        Ui::scrollingColumn
//   a tappable card           ClickableArea
//   progress, work            ProgressRing, BusyIndicator
//   nothing to show yet,      StatePage (EmptyStateView is one)
//     waiting, scanning
//   an alert                  Ui::confirmationBox, Ui::noticeBox (MessageBoxes.h)
//
// Arguments come in one order throughout: what is shown (a text, a symbol), its text style or
// kind, what is particular to the function (elision, line count, size), its colour, its weight,
// and last the parent. A text's colour is a Theme role; a symbol's or a panel's is a QColor,
// since tints are usually a role at some opacity (Theme::color(role, opacity)).
namespace Ui {

// A label showing text as plain text, never as markup (a name, a path or a message may look
// like markup).
QLabel *label(const QString &text, Theme::TextStyle style, Theme::Color color = Theme::Color::label, int weight = -1,
              QWidget *parent = nullptr);
// The same, wrapping between words onto as many lines as its width needs: a title in a narrow
// column that a large desktop font makes longer than the column.
QLabel *wrappingLabel(const QString &text, Theme::TextStyle style, Theme::Color color = Theme::Color::label,
                      int weight = -1, QWidget *parent = nullptr);
void setLabelColor(QLabel *label, Theme::Color color);
void setLabelColor(QLabel *label, const QColor &color);

// A heading's secondary line, in the secondary colour, that wraps.
QLabel *subtitle(const QString &text);

// A one-line text cut short with an ellipsis (mode: at the end or in the middle).
ElidedLabel *elidedLabel(const QString &text, Theme::TextStyle style, Qt::TextElideMode mode = Qt::ElideRight,
                         Theme::Color color = Theme::Color::label, int weight = -1, QWidget *parent = nullptr);
// A text that wraps anywhere onto at most maxLines lines, the last cut short with an ellipsis.
ElidedLabel *wrappedLabel(const QString &text, Theme::TextStyle style, int maxLines,
                          Theme::Color color = Theme::Color::label, int weight = -1, QWidget *parent = nullptr);
// A path that can be selected and copied whole ("Copy Path"): on one line shortened in the
// middle, or with maxLines above one wrapped anywhere (kWholePath lines show any real path).
constexpr int kWholePath = 64;
ElidedLabel *pathLabel(const QString &path, Theme::TextStyle style, int maxLines,
                       Theme::Color color = Theme::Color::secondaryLabel, QWidget *parent = nullptr);

// Wraps a label's text within maxWidth and reserves the height of its lines. A wrapped label
// placed with an alignment gets neither width nor height for its text from the layout.
void fitWrapped(QLabel *label, int maxWidth);

// A tooltip that shows the text exactly as it is: Qt reads a tooltip that looks like markup as
// HTML, so a file named "<img src=…>" would otherwise be rendered instead of shown. Long lines
// are wrapped, so that the whole text stays on the screen.
QString plainToolTip(const QString &text);

// A screen's heading: its bold title over a secondary line (made with subtitle(), or any label
// given), with lineSpacing between them, and an action button on the trailing side placed with
// actionAlignment, at least gap from the titles; or under the title where the two do not fit
// side by side.
ReflowRow *screenHeader(const QString &title, QLabel *subtitle, int lineSpacing, QPushButton *action,
                        Qt::Alignment actionAlignment, int gap);

// A rounded panel with a fill and, when outline is valid, a one-pixel outline.
Panel *panel(const QColor &fill, qreal radius, const QColor &outline = QColor(), QWidget *parent = nullptr);
// A thin horizontal line between rows, in the separator colour unless another is given.
QWidget *divider(const QColor &color = QColor(), QWidget *parent = nullptr);

enum class ButtonStyle {
    bordered,            // the usual action
    prominent,           // the screen's main action: filled with the accent colour
    link,                // an action inside a text or a row: accent text, no frame
    destructive,         // what cannot be undone: filled red
    borderedDestructive, // a bordered button whose action asks before it takes something away: red text
};
enum class ButtonSize {
    regular,
    large, // the pair of actions at the foot of a screen that asks before it goes on
};
// A push button; a symbol, when named, stands before its text. It takes the focus from the
// keyboard only, as the system's own buttons do.
QPushButton *button(const QString &text, ButtonStyle style, const QString &symbol = QString(),
                    ButtonSize size = ButtonSize::regular, QWidget *parent = nullptr);
// A button filled like the prominent style, but with another colour than the accent (the
// junk cleaner's orange "Move to Trash").
QPushButton *tintedButton(const QString &text, const QColor &fill, const QString &symbol = QString(),
                          QWidget *parent = nullptr);
// Keeps a button that switches between two texts as wide as the wider one, so that neither is
// cut and what stands beside it does not shift.
void keepWidthForBoth(QPushButton *button, const QString &one, const QString &other);
// Keeps a label that shows a changing figure as wide as the widest of `texts` with each digit
// at the font's widest: a figure that grows is never drawn cut while the page catches up with
// its new width (a frame or two, more on a busy machine), and what stands beside it does not
// shift. A text wider still widens the label as usual.
void keepWidthForFigures(QLabel *label, const QStringList &texts);
// A borderless button showing only a symbol.
QPushButton *symbolButton(const QString &symbol, int size, const QColor &color, QWidget *parent = nullptr);
// The red minus in a circle that takes a row off its list ("removeCustom").
QPushButton *removeButton(int size, QWidget *parent = nullptr);
// Puts a symbol before a button's text, at size, with room after it: the style puts only a
// hair between a symbol and the text. The name stays readable as the "symbolName" property.
void setButtonSymbol(QPushButton *button, const QString &symbol, const QColor &color, int size = 14);

// A symbol drawn in a square of the given size.
AppPlatform::SymbolView *symbol(const QString &symbol, int size, const QColor &color, QWidget *parent = nullptr);

// Where a scrolling column keeps the room of its scroll bar.
enum class ScrollBarRoom {
    // Beside the column's margin: a screen's content and its heading's action keep one place on
    // every screen, whether the screen scrolls or not.
    besideMargin,
    // Out of the column's right margin: a narrow column keeps its whole width for its content.
    inMargin,
};

// Fills a screen with a frameless scroll area whose content is one column with the given margin
// on all four sides and spacing between its items, keeping the room of the scroll bar; returns
// the column. scroll, when given, receives the scroll area, which is ringed while Tab has given
// it the keyboard (PageFocusRing).
QVBoxLayout *scrollingColumn(QWidget *screen, int margin, int spacing, QScrollArea **scroll = nullptr,
                             ScrollBarRoom room = ScrollBarRoom::besideMargin);

// A page as it is, which scrolls only where it is taller than its room (a large desktop font):
// no frame, the background behind it, no sideways scrolling, and no keyboard stop of its own,
// since Tab brings each control inside into view.
QScrollArea *scrollingPage(QWidget *content);

// Keeps the room of the scroll bar of `scroll` whether the content needs the bar or not: while
// the bar is hidden, the right margin of `column` (the scrolled content's layout) takes its
// width; or, with the room in the margin, the bar while shown takes its width from that margin.
// The content keeps one width either way, so a bar that comes and goes (a list grown longer, an
// alert shown) moves nothing under the pointer, and no idle bar shows.
void keepScrollBarRoom(QScrollArea *scroll, QLayout *column, ScrollBarRoom room = ScrollBarRoom::besideMargin);

// For a list grown to its rows' full height inside the scroll area `scroll`: the row the
// keyboard moves to is scrolled into view, a little of its neighbours with it. Set once the
// list has its model.
void keepCurrentRowInView(QAbstractItemView *list, QScrollArea *scroll);

// Removes and deletes every item of a layout, nested layouts and widgets included, at once.
void clearLayout(QLayout *layout);
// Empties a layout whose widgets may be running the very click that rebuilds it: they leave
// the view at once and are deleted once control is back in the event loop.
void clearLayoutLater(QLayout *layout);
// Orders Tab through the widgets of `root` that take it as its layouts place them, top to bottom
// and left to right, into scrolled pages too: a part built later (a result that came in) would
// otherwise come last, wherever it shows.
// Tab goes through `stops` in their order.
void chainTabOrder(const QList<QWidget *> &stops);
void tabOrderAsLaidOut(QWidget *root);

}
