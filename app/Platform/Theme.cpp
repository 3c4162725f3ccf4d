/*
 * Supplies the application's colours, palette and fonts, choosing light or dark values through
 * isDark(). isDark() uses an override when one is set and otherwise reads the current palette's
 * window lightness. Text sizes are fixed pixel sizes per style multiplied by a scale taken from
 * the desktop font relative to 12 pixels. That scale is computed once and cached until
 * setDesktopFont() resets it. applyToApplication() pins the dark choice, installs the Fusion style
 * and the palette, then sets the application font to the scaled body size.
 */
#include "Platform/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>

#include <cmath>
#include <optional>

namespace Theme {

namespace {
// An empty value means no override, so isDark() falls back to reading the palette.
std::optional<bool> &darkOverride()
{
    static std::optional<bool> value;
    return value;
}

// The desktop font that stands in for the theme's, and the scale worked out from the font in
// use: the font is read once, as a theme's font stays what it was when the application started.
std::optional<QFont> &desktopFontOverride()
{
    static std::optional<QFont> value;
    return value;
}

std::optional<qreal> &knownTextScale()
{
    static std::optional<qreal> value;
    return value;
}

// Qt's own default font, 9 points at 96 dots per inch.
constexpr qreal kUsualDesktopPixels = 12.0;

qreal pixelsOf(const QFont &font)
{
    // An explicit pixel size wins. Otherwise points are converted, so 10 points at 96 dots per
    // inch gives 13.33 pixels.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // A font with neither size set counts as the usual 12 pixels, which gives a scale of 1.
    if (font.pointSizeF() <= 0)
        return kUsualDesktopPixels;
    // Points become pixels as Qt turns them: by the logical dots per inch of the main screen,
    // which a scaled screen leaves at 96 and a font setting (QT_FONT_DPI) raises.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return font.pointSizeF() * dpi / 72.0;
}

qreal desktopTextScale()
{
    // Without a GUI application there is no screen or desktop font to read, so text keeps its
    // usual size.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 1.0;
    // The theme's font, not the application's: the application's is set from the text styles.
    const QFont desktop = desktopFontOverride() ? *desktopFontOverride()
                                                : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // For example, an 11-point desktop font at 96 dots per inch is 14.67 pixels, a scale of 1.22
    // before it is bounded.
    const qreal scale = pixelsOf(desktop) / kUsualDesktopPixels;
    // A non-finite ratio falls back to 1 rather than being passed to qBound.
    if (!std::isfinite(scale))
        return 1.0;
    return qBound(kMinTextScale, scale, kMaxTextScale);
}

QColor rgb(int r, int g, int b, qreal a = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(a);
    return c;
}
}

bool isDark()
{
    if (darkOverride())
        return *darkOverride();
    // Without a GUI application there is no palette to read, so light is assumed.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // A window lightness of 128 or more counts as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void setDark(bool dark)
{
    darkOverride() = dark;
}

QColor color(Color c)
{
    const bool dark = isDark();
    switch (c) {
    case Color::red:
        return dark ? rgb(255, 69, 58) : rgb(255, 59, 48);
    case Color::orange:
        return dark ? rgb(255, 159, 10) : rgb(255, 149, 0);
    case Color::green:
        return dark ? rgb(48, 209, 88) : rgb(40, 190, 80);
    case Color::blue:
        return dark ? rgb(10, 132, 255) : rgb(0, 122, 255);
    case Color::purple:
        return dark ? rgb(191, 90, 242) : rgb(175, 82, 222);
    case Color::teal:
        return dark ? rgb(64, 200, 224) : rgb(48, 176, 199);
    case Color::mint:
        // The same in both modes, and given as fractions rather than 0–255 values.
        return QColor::fromRgbF(0.1f, 0.7f, 0.6f, 1.0f);
    case Color::accent:
        return dark ? rgb(10, 132, 255) : rgb(0, 122, 255);
    case Color::label:
        return dark ? rgb(255, 255, 255, 0.88) : rgb(0, 0, 0, 0.86);
    case Color::secondaryLabel:
        return dark ? rgb(235, 235, 245, 0.6) : rgb(60, 60, 67, 0.65);
    case Color::controlBackground:
        return dark ? rgb(40, 40, 42) : rgb(255, 255, 255);
    case Color::windowBackground:
        return dark ? rgb(30, 30, 32) : rgb(243, 243, 245);
    case Color::sidebarBackground:
        return dark ? rgb(38, 38, 40) : rgb(232, 232, 236);
    case Color::separator:
        return dark ? rgb(255, 255, 255, 0.1) : rgb(0, 0, 0, 0.1);
    case Color::disabledFill:
        return dark ? rgb(58, 58, 60) : rgb(224, 224, 228);
    case Color::disabledLabel:
        return dark ? rgb(152, 152, 157) : rgb(110, 110, 115);
    case Color::focusRing:
        return dark ? rgb(110, 175, 255) : rgb(0, 95, 204);
    case Color::focusRingOnAccent:
        return dark ? rgb(255, 255, 255) : rgb(0, 38, 92);
    case Color::labelOnAccent:
        return rgb(255, 255, 255);
    case Color::buttonFill:
        return dark ? rgb(58, 58, 60) : rgb(255, 255, 255);
    case Color::buttonBorder:
        return dark ? rgb(74, 74, 77) : rgb(201, 201, 206);
    case Color::buttonHoverFill:
        return dark ? rgb(68, 68, 71) : rgb(244, 244, 246);
    case Color::switchKnob:
        return rgb(255, 255, 255);
    case Color::switchKnobOutline:
        return rgb(0, 0, 0, 40 / 255.0);
    case Color::shadow:
        return rgb(0, 0, 0, 13 / 255.0);
    }
    // Reached only for a value outside the listed enumerators, and returns an invalid colour.
    return {};
}

QColor withOpacity(QColor c, qreal opacity)
{
    // Scales the existing alpha rather than replacing it: label at 0.86 with opacity 0.5 gives
    // 0.43.
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

QColor color(Color c, qreal opacity)
{
    return withOpacity(color(c), opacity);
}

namespace {
int usualPixelSize(TextStyle style)
{
    // The original's text styles in points, taken as pixels: the layouts' spacing was drawn
    // for them.
    switch (style) {
    case TextStyle::largeTitle:
        return 26;
    case TextStyle::title:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
        return 13;
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::footnote:
        return 10;
    case TextStyle::caption:
        return 10;
    case TextStyle::caption2:
        return 10;
    }
    return 13;
}
}

qreal textScale()
{
    // Worked out on the first call and cached. setDesktopFont() clears the cache so the next call
    // measures again.
    if (!knownTextScale())
        knownTextScale() = desktopTextScale();
    return *knownTextScale();
}

void setDesktopFont(const std::optional<QFont> &font)
{
    desktopFontOverride() = font;
    knownTextScale().reset();
}

int scaled(int pixels)
{
    // Never below 1, so a small scale cannot give a zero-pixel font. For example, 10 pixels at
    // scale 1.22 becomes 12.
    return qMax(1, qRound(pixels * textScale()));
}

int pixelSize(TextStyle style)
{
    return scaled(usualPixelSize(style));
}

QFont font(TextStyle style, int weight)
{
    // Starts from the application font to keep its family and other attributes, changing only size
    // and weight.
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize(style));
    int w = QFont::Normal;
    if (style == TextStyle::headline)
        w = QFont::DemiBold;
    // A non-negative weight replaces the style's own weight, while a negative one keeps it, which
    // is DemiBold for headline and Normal otherwise.
    if (weight >= 0)
        w = weight;
    f.setWeight(static_cast<QFont::Weight>(w));
    return f;
}

QPalette palette()
{
    QPalette p;
    const QColor text = color(Color::label);
    const QColor window = color(Color::windowBackground);
    const QColor base = color(Color::controlBackground);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    // These roles use fixed values that are not in the Color set, each chosen by the same dark
    // test.
    p.setColor(QPalette::AlternateBase, isDark() ? QColor(48, 48, 50) : QColor(245, 245, 247));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, color(Color::buttonFill));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, color(Color::labelOnAccent));
    p.setColor(QPalette::Highlight, color(Color::accent));
    p.setColor(QPalette::HighlightedText, color(Color::labelOnAccent));
    p.setColor(QPalette::Link, color(Color::accent));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, color(Color::secondaryLabel));
    p.setColor(QPalette::Mid, isDark() ? QColor(70, 70, 72) : QColor(200, 200, 204));
    p.setColor(QPalette::Midlight, isDark() ? QColor(80, 80, 82) : QColor(225, 225, 228));
    p.setColor(QPalette::Dark, isDark() ? QColor(20, 20, 22) : QColor(160, 160, 165));
    p.setColor(QPalette::Light, isDark() ? QColor(90, 90, 92) : QColor(255, 255, 255));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 80));
    // Only these three roles get a disabled colour, at 35% of the label's alpha.
    const QColor disabled = withOpacity(text, 0.35);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

void applyToApplication()
{
    // Freezes the mode detected now, so later isDark() calls no longer read the palette that this
    // function installs below.
    if (!darkOverride())
        darkOverride() = isDark();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(palette());
    applyFontToApplication();
}

void applyFontToApplication()
{
    QFont base = QApplication::font();
    // Only the pixel size changes, so running this again after a new desktop font just resizes the
    // current font.
    base.setPixelSize(pixelSize(TextStyle::body));
    QApplication::setFont(base);
}

}
