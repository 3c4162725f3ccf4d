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
    auto over = [](const QColor &top, const QColor &under) {
        const double a = top.alphaF();
        return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                                top.blueF() * a + under.blueF() * (1 - a));
    };
    QColor fills[2];
    for (bool dark : {false, true}) {
        const ViewTesting::ScopedAppearance appearance(dark);
        fills[dark] = Theme::color(fill);
        const double t = ViewTesting::luminance(over(Theme::color(text), fills[dark]));
        const double f = ViewTesting::luminance(fills[dark]);
        const double contrast = (std::max(t, f) + 0.05) / (std::min(t, f) + 0.05);
        QVERIFY2(contrast >= 3.0, qPrintable(QString("%1 in the %2 appearance").arg(contrast).arg(dark ? "dark" : "light")));
    }
    if (fill != Theme::Color::accent)
        QVERIFY(fills[0] != fills[1]);
}

QTEST_MAIN(tst_Theme)
#include "tst_Theme.moc"
