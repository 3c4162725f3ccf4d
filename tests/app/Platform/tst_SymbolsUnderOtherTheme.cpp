// Symbols and application icons when the desktop's icon theme is not the one the set-up
// installs: a theme of its own (a few plain images, and vector images this build cannot draw)
// that inherits only hicolor and is its own fallback, as some desktops set it. The theme is
// chosen before any symbol is asked for.
#include "Platform/BundleIcon.h"
#include "Platform/IconThemeLookup.h"
#include "Platform/SymbolIcons.h"
#include "TestHome.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QIcon>
#include <QImage>
#include <QtTest>

using namespace AppPlatform;

namespace {

// The width of the painted part of a picture (alpha over half).
int paintedWidth(const QImage &image)
{
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 128) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

}

class tst_SymbolsUnderOtherTheme : public QObject
{
    Q_OBJECT

    TestHome m_home;

private slots:
    void initTestCase()
    {
        const QString theme = m_home.dataHome() + "/icons/Plainline";
        QVERIFY(TestFiles::write(
            theme + "/index.theme",
            "[Icon Theme]\nName=Plainline\nInherits=hicolor\n"
            "Directories=16x16/places,16x16/apps,scalable/mimetypes\n\n"
            "[16x16/places]\nContext=Places\nSize=16\nType=Fixed\n\n"
            "[16x16/apps]\nContext=Applications\nSize=16\nType=Fixed\n\n"
            "[scalable/mimetypes]\nContext=MimeTypes\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n"));
        // The theme's own folder symbol: a full square, unlike any symbol of the fallback.
        QImage square(16, 16, QImage::Format_ARGB32);
        square.fill(Qt::black);
        QVERIFY(TestFiles::makeDir(theme + "/16x16/places"));
        QVERIFY(square.save(theme + "/16x16/places/folder-symbolic.png"));
        // The application icon in a small size only, checkered so that it shows when blown up.
        QImage checkered(16, 16, QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                checkered.setPixelColor(x, y, (x + y) % 2 ? Qt::black : Qt::white);
        QVERIFY(TestFiles::makeDir(theme + "/16x16/apps"));
        QVERIFY(checkered.save(theme + "/16x16/apps/application-x-executable.png"));
        QVERIFY(TestFiles::write(theme + "/scalable/mimetypes/application-x-executable.svg",
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>\n"));
        QIcon::setThemeName("Plainline");
        QIcon::setFallbackThemeName("Plainline");
        IconThemeLookup::ensureIconTheme();
        QCOMPARE(QIcon::themeName(), QString("Plainline"));
    }

    // A symbol asked for large is drawn large, from the fallback theme where the desktop's
    // lacks the size; at the sizes the desktop's theme has, its own image is drawn.
    void symbolsKeepTheirSize_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("minimumWidth");
        QTest::addColumn<bool>("theDesktopThemesOwn");
        QTest::newRow("drive, small") << "externaldrive.fill" << 16 << 10 << false;
        QTest::newRow("drive, large") << "externaldrive.fill" << 64 << 40 << false;
        QTest::newRow("shield, large") << "shield.fill" << 48 << 30 << false;
        QTest::newRow("folder, the desktop theme's size") << "folder.fill" << 16 << 16 << true;
        QTest::newRow("folder, larger than the desktop theme has") << "folder.fill" << 64 << 40 << false;
    }
    void symbolsKeepTheirSize()
    {
        QFETCH(QString, symbol);
        QFETCH(int, size);
        QFETCH(int, minimumWidth);
        QFETCH(bool, theDesktopThemesOwn);
        const QImage image = Symbols::pixmap(symbol, size, Qt::black).toImage();
        QVERIFY2(paintedWidth(image) >= minimumWidth, qPrintable(QString::number(paintedWidth(image))));
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += image.pixelColor(x, y).alpha() > 128;
        QCOMPARE(painted == size * size, theDesktopThemesOwn);
    }

    // A bundle without an icon of its own shows the application icon, never a folder, even
    // where the desktop's theme has that icon only as an image this build cannot draw.
    void bundleWithoutIconShowsAnApplication()
    {
        const QString bundle = m_home.filePath("Applications/Tool.app");
        QVERIFY(TestFiles::makeDir(bundle + "/Contents"));
        const QIcon icon = bundleIcon(bundle);
        QVERIFY(!icon.isNull());
        const QImage shown = icon.pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!shown.isNull());
        QVERIFY(paintedWidth(shown) > 24);
        QFileIconProvider provider;
        const QImage folder =
            provider.icon(QFileIconProvider::Folder).pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(shown != folder);
    }

    // A bundle without an icon of its own, shown large (the detail panel's heading), is drawn
    // from an image of that size, not from the desktop theme's small image blown up; small, it
    // is still the desktop theme's own.
    void bundleIconKeepsItsSize()
    {
        const QString bundle = m_home.filePath("Applications/Large.app");
        QVERIFY(TestFiles::makeDir(bundle + "/Contents"));
        const QIcon icon = bundleIcon(bundle);
        QVERIFY2(icon.actualSize(QSize(64, 64)).width() >= 64,
                 qPrintable(QString::number(icon.actualSize(QSize(64, 64)).width())));
        const QImage small = icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(small.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(small.pixelColor(1, 0), QColor(Qt::black));
    }
};

QTEST_MAIN(tst_SymbolsUnderOtherTheme)
#include "tst_SymbolsUnderOtherTheme.moc"
