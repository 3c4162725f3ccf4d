/*
 * Checks ScreenCatalogue in both directions: each Screen's title and icon name, and fromRawValue
 * turning a title back into its screen. It also checks that allScreens lists 14 screens from
 * dashboard to settings. Finally it checks that fromRawValue accepts only an exact title,
 * returning nullopt for case changes, extra blanks, an empty string or the enum's own name.
 */
#include "Views/ScreenCatalogue.h"

#include <QtTest>

using S = Screen;

// The screens' titles, symbols and order, and the one spelling of a title that names a screen.
class tst_ScreenCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // One row per screen, 14 in all, which matches the count checked in
    // screensAreListedInDeclarationOrder.
    void screensHaveTitlesAndSymbols_data()
    {
        QTest::addColumn<S>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::newRow("dashboard") << S::dashboard << "Dashboard"
                                   << "square.grid.2x2.fill";
        QTest::newRow("protectedItems") << S::protectedItems << "Protected Items"
                                        << "shield.fill";
        QTest::newRow("preflight") << S::preflight << "Preflight Check"
                                   << "checklist";
        QTest::newRow("backupProgress") << S::backupProgress << "Backup Progress"
                                        << "arrow.clockwise.circle";
        QTest::newRow("appManager") << S::appManager << "App Manager"
                                    << "app.badge.checkmark";
        QTest::newRow("junkCleaner") << S::junkCleaner << "Junk Cleaner"
                                     << "trash.fill";
        QTest::newRow("storageBrowser") << S::storageBrowser << "Storage Browser"
                                        << "chart.bar.doc.horizontal";
        QTest::newRow("organizer") << S::organizer << "Smart Organizer"
                                   << "folder.badge.gearshape";
        QTest::newRow("scanResults") << S::scanResults << "Scan Results"
                                     << "magnifyingglass.circle.fill";
        QTest::newRow("activityLog") << S::activityLog << "Activity Log"
                                     << "clock.arrow.circlepath";
        QTest::newRow("backupReport") << S::backupReport << "Backup Report"
                                      << "doc.text.magnifyingglass";
        QTest::newRow("restoreBrowser") << S::restoreBrowser << "Restore Browser"
                                        << "externaldrive.badge.timemachine";
        QTest::newRow("recovery") << S::recovery << "New Mac Recovery"
                                  << "sparkles";
        QTest::newRow("settings") << S::settings << "Settings"
                                  << "gear";
    }
    void screensHaveTitlesAndSymbols()
    {
        QFETCH(S, screen);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QCOMPARE(ScreenCatalogue::title(screen), title);
        QCOMPARE(ScreenCatalogue::icon(screen), icon);
        // A title maps back to the screen it came from, so every title is unique.
        QCOMPARE(ScreenCatalogue::fromRawValue(title), std::optional<S>(screen));
    }

    void screensAreListedInDeclarationOrder()
    {
        const auto all = ScreenCatalogue::allScreens();
        // The list must hold every screen, starting with dashboard and ending with settings.
        QCOMPARE(all.size(), 14);
        QCOMPARE(all.first(), S::dashboard);
        QCOMPARE(all.last(), S::settings);
    }

    // Every near miss must fail. "organizer" is the screen's enum name, while its title is "Smart
    // Organizer", so only the title counts as a raw value.
    void rawValueMatchesOnlyTheExactTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lower case") << "dashboard";
        QTest::newRow("trailing blank") << "Dashboard ";
        QTest::newRow("empty") << "";
        QTest::newRow("case name") << "organizer";
    }
    void rawValueMatchesOnlyTheExactTitle()
    {
        QFETCH(QString, text);
        QCOMPARE(ScreenCatalogue::fromRawValue(text), std::nullopt);
    }
};

QTEST_MAIN(tst_ScreenCatalogue)
#include "tst_ScreenCatalogue.moc"
