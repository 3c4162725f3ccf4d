#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <optional>

// The look of the windowed application: the system colours of the original design in their
// light and dark forms, and its text styles. Colours are read when a widget paints, so every
// view follows the appearance that is active.
namespace Theme {

enum class Color {
    red,
    orange,
    green,
    blue,
    purple,
    teal,
    // The grade between the best and the middling one: a green leaning to blue.
    mint,
    accent,
    label,
    secondaryLabel,
    controlBackground,
    windowBackground,
    sidebarBackground,
    separator,
    // A filled button that cannot be used: a quiet fill whose text still reads clearly.
    disabledFill,
    disabledLabel,
    // The keyboard focus mark: it stands out from a control's fill and its outline alike.
    focusRing,
    // The focus mark on a control filled with the accent colour.
    focusRingOnAccent,
    // A text or a symbol on a fill of the accent or another strong colour.
    labelOnAccent,
    // A bordered button: its fill, its outline and its fill under the pointer.
    buttonFill,
    buttonBorder,
    buttonHoverFill,
    // The round knob of a switch and its hairline edge.
    switchKnob,
    switchKnobOutline,
    // The soft shadow under a raised panel.
    shadow,
};

enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

// The sizes the list rows share, so that rows of one kind line up and read alike from screen to
// screen. A delegate takes its margins, gaps and the sizes of its check box and symbol from here;
// a value of its own stays only where its row is really another kind.
namespace RowMetrics {
// The room between a row's edge and its content, by where the list stands: a narrow side
// column, a list in a panel, a row drawn as a card, a list across a whole screen.
constexpr int sideColumnInset = 10;
constexpr int panelInset = 14;
constexpr int cardInset = 16;
constexpr int screenInset = 20;
// The room between the parts of a row (check box, symbol, texts, size), tighter where the
// column is narrow.
constexpr int narrowGap = 10;
constexpr int gap = 12;
constexpr int wideGap = 14;
// Above and below the texts of a compact row.
constexpr int verticalPadding = 6;
constexpr int checkBox = 16;
// A row's symbol beside its name; a large one stands for a whole item (a folder, an event).
constexpr int symbol = 18;
constexpr int largeSymbol = 36;
}

bool isDark();
// Chooses the appearance; by default it follows the lightness of the desktop's window colour.
void setDark(bool dark);

QColor color(Color c);
QColor color(Color c, qreal opacity);
// The colour with its alpha multiplied by opacity.
QColor withOpacity(QColor c, qreal opacity);

// The font of a text style; weight -1 keeps the style's own weight.
QFont font(TextStyle style, int weight = -1);
// The size of a text style in pixels: its size at the usual desktop font, scaled by textScale().
int pixelSize(TextStyle style);
// A size drawn for the usual desktop font (a text outside the styles, the room kept for a text),
// scaled as the text styles are.
int scaled(int pixels);

// How much larger the desktop's default font is than the usual one, to which the text styles
// were drawn: Qt's own default of 9 points, 12 pixels at 96 dots per inch, which is what a
// desktop that sets no font gives. The text styles keep their proportions and follow it, as the
// desktop's other applications do; 1 at the usual size, kept between kMinTextScale and
// kMaxTextScale so that no setting makes the window unreadable or unusable.
qreal textScale();
constexpr qreal kMinTextScale = 0.75;
constexpr qreal kMaxTextScale = 3.0;
// Stands a font in for the one the desktop's theme gives (nullopt: the desktop's own again).
void setDesktopFont(const std::optional<QFont> &font);

// The application palette for the active appearance.
QPalette palette();
// Applies the palette, the fusion style and the font to the running application.
void applyToApplication();
// Makes the body text style the font of the running application, for what sets none of its own.
void applyFontToApplication();

}
