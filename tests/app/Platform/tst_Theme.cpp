/*
 * Checks that Theme's colors and text sizes follow the desktop. Each text and fill pair is read in
 * the light and then the dark appearance, set through ViewTesting::ScopedAppearance. In each, the
 * text blended over its fill must reach a contrast ratio of at least 3. Text sizes are read after
 * Theme::setDesktopFont is given a font in points or pixels, or none, and a scope guard clears it
 * again so later rows start from the default.
 */
#include "Platform/Theme.h"

#include "../ViewTesting.h"

#include <QtTest>

#include <algorithm>

class tst_Theme : public QObject
{
    Q_OBJECT

private slots:
    void themeRolesFollowTheAppearance_data();
    void themeRolesFollowTheAppearance();
    void textStylesFollowTheDesktopFont_data();
    void textStylesFollowTheDesktopFont();
};

void tst_Theme::themeRolesFollowTheAppearance_data()
{
    QTest::addColumn<Theme::Color>("text");
    QTest::addColumn<Theme::Color>("fill");
    QTest::newRow("label on window") << Theme::Color::label << Theme::Color::windowBackground;
    QTest::newRow("label on control") << Theme::Color::label << Theme::Color::controlBackground;
    QTest::newRow("label on button") << Theme::Color::label << Theme::Color::buttonFill;
    QTest::newRow("secondary on control") << Theme::Color::secondaryLabel << Theme::Color::controlBackground;
    QTest::newRow("on accent") << Theme::Color::labelOnAccent << Theme::Color::accent;
    QTest::newRow("disabled") << Theme::Color::disabledLabel << Theme::Color::disabledFill;
}

// Each appearance has its own fills, and a text role reads on its fill in both.
void tst_Theme::themeRolesFollowTheAppearance()
{
    QFETCH(Theme::Color, text);
    QFETCH(Theme::Color, fill);
    // Alpha-blends the text over the fill, so a translucent text role is judged by the color it
    // shows; an opaque text comes back unchanged.
    auto over = [](const QColor &top, const QColor &under) {
        const double a = top.alphaF();
        return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                                top.blueF() * a + under.blueF() * (1 - a));
    };
    // Indexed by the bool: fills[0] is the light fill and fills[1] the dark one.
    QColor fills[2];
    for (bool dark : {false, true}) {
        const ViewTesting::ScopedAppearance appearance(dark);
        fills[dark] = Theme::color(fill);
        const double t = ViewTesting::luminance(over(Theme::color(text), fills[dark]));
        const double f = ViewTesting::luminance(fills[dark]);
        // Contrast ratio with 0.05 added to each luminance: luminances 0.2 and 0.0 give 0.25 /
        // 0.05 = 5, and black on white gives 1.05 / 0.05 = 21.
        const double contrast = (std::max(t, f) + 0.05) / (std::min(t, f) + 0.05);
        QVERIFY2(contrast >= 3.0,
                 qPrintable(QString("%1 in the %2 appearance").arg(contrast).arg(dark ? "dark" : "light")));
    }
    // Only the accent fill may be the same in both appearances; every other fill must change.
    if (fill != Theme::Color::accent)
        QVERIFY(fills[0] != fills[1]);
}

void tst_Theme::textStylesFollowTheDesktopFont_data()
{
    // A font stood in for the desktop's, in points or in pixels; neither: the test platform's
    // own, which is Qt's default.
    QTest::addColumn<qreal>("points");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("body");
    QTest::addColumn<int>("caption");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("bandCaption");
    QTest::newRow("platform default") << 0.0 << 0 << 13 << 10 << 22 << 9;
    QTest::newRow("9 pt") << 9.0 << 0 << 13 << 10 << 22 << 9;
    QTest::newRow("12 px") << 0.0 << 12 << 13 << 10 << 22 << 9;
    // The expected sizes are the 9 pt sizes scaled by the font's size: 13 × 10 / 9 ≈ 14.4 gives
    // 14, and for 18 px, 13 × 18 / 12 = 19.5 gives 20.
    QTest::newRow("10 pt") << 10.0 << 0 << 14 << 11 << 24 << 10;
    QTest::newRow("16 pt") << 16.0 << 0 << 23 << 18 << 39 << 16;
    QTest::newRow("18 px") << 0.0 << 18 << 20 << 15 << 33 << 14;
    QTest::newRow("7 pt") << 7.0 << 0 << 10 << 8 << 17 << 7;
    // Kept within bounds: a setting far off does not make the window unreadable or unusable.
    QTest::newRow("2 px") << 0.0 << 2 << 10 << 8 << 17 << 7;
    // Every size here is exactly three times its size at 9 pt, so even a huge setting stops there;
    // 2 px gives the same sizes as 7 pt.
    QTest::newRow("200 pt") << 200.0 << 0 << 39 << 30 << 66 << 27;
}

// The text styles keep their proportions and grow and shrink with the desktop's default font;
// at the usual size they are what they were drawn at.
void tst_Theme::textStylesFollowTheDesktopFont()
{
    QFETCH(qreal, points);
    QFETCH(int, pixels);
    QFETCH(int, body);
    QFETCH(int, caption);
    QFETCH(int, title);
    QFETCH(int, bandCaption);
    std::optional<QFont> desktop;
    if (points > 0 || pixels > 0) {
        desktop = QFont(QStringLiteral("Sans Serif"));
        if (points > 0)
            desktop->setPointSizeF(points);
        else
            desktop->setPixelSize(pixels);
    }
    Theme::setDesktopFont(desktop);
    // Set up right after the font is set, so a failing comparison below still clears it before the
    // next row.
    const auto restore = qScopeGuard([] { Theme::setDesktopFont(std::nullopt); });
    QCOMPARE(Theme::pixelSize(Theme::TextStyle::body), body);
    QCOMPARE(Theme::pixelSize(Theme::TextStyle::caption), caption);
    QCOMPARE(Theme::pixelSize(Theme::TextStyle::title), title);
    // Theme::scaled applies the same factor to a bare size: 9 becomes 16 at 16 pt and 27 at 200
    // pt.
    QCOMPARE(Theme::scaled(9), bandCaption);
    QCOMPARE(Theme::font(Theme::TextStyle::title).pixelSize(), title);
    // The headline's weight does not change with the font given: it is DemiBold in every row.
    QCOMPARE(Theme::font(Theme::TextStyle::headline).weight(), QFont::DemiBold);
}

QTEST_MAIN(tst_Theme)
#include "tst_Theme.moc"
