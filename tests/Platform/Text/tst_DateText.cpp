/*
 * Checks the DateText formatting functions across locales and time zones. setZone sets TZ and
 * calls tzset; the zone is UTC at the start and after every test, so only showsLocalTimeZone runs
 * in another zone. Rows give one instant with its expected medium and long dates, short and medium
 * times, and the combined text. Other locales are checked for their own long date and short time,
 * and invalid input for an empty text.
 */
#include "Platform/Text/DateText.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace Platform::DateText;

namespace {
void setZone(const char *zone)
{
    qputenv("TZ", zone);
    // tzset makes the C library reread TZ, so later local-time conversion sees the new zone.
    tzset();
}
}

class tst_DateText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { setZone("UTC"); }
    void cleanup() { setZone("UTC"); }

    void americanTexts_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<QString>("shortT");
        QTest::addColumn<QString>("mediumT");
        QTest::addColumn<QString>("combined");
        // This day is a Monday, which lets the weekday check further down mean something.
        const QDate day(2026, 12, 14);
        QTest::newRow("afternoon") << QDateTime(day, QTime(16, 53, 5), Qt::UTC) << "Dec 14, 2026"
                                   << "December 14, 2026"
                                   << "4:53 PM"
                                   << "4:53:05 PM"
                                   << "Dec 14, 2026 at 4:53 PM";
        // Hour zero shows as 12 AM; only the medium time shows the seconds.
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 2), QTime(0, 0, 9), Qt::UTC) << "Jan 2, 2026"
                                  << "January 2, 2026"
                                  << "12:00 AM"
                                  << "12:00:09 AM"
                                  << "Jan 2, 2026 at 12:00 AM";
        // Hour twelve counts as PM, and a May date reads the same in medium and long form.
        QTest::newRow("noon") << QDateTime(QDate(2026, 5, 31), QTime(12, 7), Qt::UTC) << "May 31, 2026"
                              << "May 31, 2026"
                              << "12:07 PM"
                              << "12:07:00 PM"
                              << "May 31, 2026 at 12:07 PM";
    }
    void americanTexts()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, medium);
        QFETCH(QString, longText);
        QFETCH(QString, shortT);
        QFETCH(QString, mediumT);
        QFETCH(QString, combined);
        // The neutral C locale (what CI runs under) reads like American English.
        for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
            QCOMPARE(mediumDate(date, locale), medium);
            QCOMPARE(longDate(date, locale), longText);
            QCOMPARE(shortTime(date, locale), shortT);
            QCOMPARE(mediumTime(date, locale), mediumT);
            QCOMPARE(mediumDateShortTime(date, locale), combined);
        }
    }

    void showsLocalTimeZone()
    {
        setZone("America/New_York");
        // 02:30 UTC is 21:30 the evening before in New York in December, so the date moves back a
        // day.
        const QDateTime utc(QDate(2026, 12, 15), QTime(2, 30), Qt::UTC);
        QCOMPARE(mediumDateShortTime(utc, QLocale::c()), QStringLiteral("Dec 14, 2026 at 9:30 PM"));
        QCOMPARE(iso8601(utc), QStringLiteral("2026-12-15T02:30:00Z")); // the file form stays UTC
    }

    void otherLocalesUseTheirOwnWords_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<QString>("shortT");
        QTest::newRow("british") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "14 December 2026"
                                 << "16:53";
        // The British and German long dates put the day first, and both short times use a 24-hour
        // clock.
        QTest::newRow("german") << QLocale(QLocale::German, QLocale::Germany) << "14. Dezember 2026"
                                << "16:53";
    }
    void otherLocalesUseTheirOwnWords()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, longText);
        QFETCH(QString, shortT);
        const QDateTime date(QDate(2026, 12, 14), QTime(16, 53, 5), Qt::UTC);
        QCOMPARE(longDate(date, locale), longText);
        QCOMPARE(shortTime(date, locale), shortT);
        QVERIFY(mediumDate(date, locale).contains("2026"));
        // The medium date leaves out the weekday in both English and German.
        QVERIFY(!mediumDate(date, locale).contains("Monday") && !mediumDate(date, locale).contains("Montag"));
    }

    // A default-constructed QDateTime is invalid; this call relies on the default locale argument.
    void invalidDateGivesEmptyText() { QCOMPARE(mediumDateShortTime(QDateTime()), QString()); }
};

QTEST_GUILESS_MAIN(tst_DateText)
#include "tst_DateText.moc"
