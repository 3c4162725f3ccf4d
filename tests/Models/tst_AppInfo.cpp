/*
 * Tests how AppInfo sorts an application into a usage category and phrases it, how it formats
 * last-use and install dates, its category table, its identity-based equality, and AppLeftover's
 * kind table. Times are seconds before a fixed kNow, passed as QVariant so that a null value can
 * mean no date on record. makeApp turns them into optional dates and builds the application with
 * kNow as the time it is judged at. classifies and formatsLastUse check each answer twice, once
 * with kNow given and once through the shared clock stopped by a FixedClock.
 */
#include "Models/AppInfo.h"

#include "FixedClock.h"

#include <QTest>

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;

// A null QVariant stands for "not on record"; otherwise the number of seconds before kNow.
std::optional<QDateTime> ago(const QVariant &seconds)
{
    if (seconds.isNull())
        return std::nullopt;
    // Negative seconds give dates after kNow, which the rows with days(-3) use.
    return kNow.addSecs(-seconds.toLongLong());
}

AppInfo makeApp(const QVariant &addedAgo, const QVariant &lastUsedAgo, qint64 uses)
{
    // The order here differs from makeApp's: last use and use count come before the date added,
    // and kNow, the judging time, comes last. createUuid gives each application a fresh id.
    return AppInfo(QUuid::createUuid(), "Pixel Editor", "com.example.pixel",
                   QUrl::fromLocalFile("/Applications/Pixel Editor.app"), "1.0", ago(lastUsedAgo), uses, ago(addedAgo),
                   kNow);
}

QVariant days(qint64 n)
{
    // Whole days as seconds, so days(30) is 2,592,000.
    return n * kDay;
}
// A default QVariant is null, which ago reads as no date on record.
const QVariant none;

} // namespace

class tst_AppInfo : public QObject
{
    Q_OBJECT
private slots:
    void classifies_data()
    {
        QTest::addColumn<QVariant>("addedAgo");
        QTest::addColumn<QVariant>("lastUsedAgo");
        QTest::addColumn<qint64>("uses");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("description");

        // An em dash with spaces on each side, as it appears in several expected descriptions.
        const QString dash = QStringLiteral(" \u2014 ");
        // Under 30 days since install, the answer is "New" whatever the use count; the day count
        // is truncated, so 47 hours reads as 1 day and 2 hours as 0 days.
        QTest::newRow("installed 29 days ago is new") << days(29) << days(1) << qint64(50) << "New"
                                                      << "Installed 29 days ago" + dash + "too early to judge.";
        QTest::newRow("installed 47 hours ago is one day, singular")
            << QVariant(47 * kHour) << none << qint64(0) << "New"
            << "Installed 1 day ago" + dash + "too early to judge.";
        QTest::newRow("installed today says 0 days") << QVariant(2 * kHour) << none << qint64(0) << "New"
                                                     << "Installed 0 days ago" + dash + "too early to judge.";
        // At exactly 30 days the application is judged by its use instead.
        QTest::newRow("installed 30 days ago is judged further") << days(30) << none << qint64(0) << "Rarely Used"
                                                                 << "Never opened.";
        // Zero uses gives "Never opened." even with a recent last use on record.
        QTest::newRow("no uses despite a recent last use") << days(100) << days(1) << qint64(0) << "Rarely Used"
                                                           << "Never opened.";
        // One or two uses read "once" or "twice", and "a while ago" stands in when no last use is
        // on record.
        QTest::newRow("once without a last use") << days(100) << none << qint64(1) << "Rarely Used"
                                                 << "Opened only once, last a while ago.";
        QTest::newRow("twice, last one day ago") << days(100) << days(1) << qint64(2) << "Rarely Used"
                                                 << "Opened only twice, last 1 day ago.";
        QTest::newRow("once, hours ago reads 0 days") << days(100) << QVariant(2 * kHour) << qint64(1) << "Rarely Used"
                                                      << "Opened only once, last 0 days ago.";
        // Three or more uses with no last use cannot be judged and give "Unknown".
        QTest::newRow("three uses without a last use is unknown") << days(31) << none << qint64(3) << "Unknown"
                                                                  << "Opened 3 times" + dash + "usage timing unknown.";
        // Idle under 14 days is "Active"; 0 days reads "today", and a future last use gives a
        // negative count.
        QTest::newRow("idle 0 days reads today") << days(100) << QVariant(5 * kHour) << qint64(20) << "Active"
                                                 << "Used 20 times" + dash + "last opened today.";
        QTest::newRow("idle 1 day, singular") << days(100) << days(1) << qint64(20) << "Active"
                                              << "Used 20 times" + dash + "last opened 1 day ago.";
        QTest::newRow("idle 13 days is still active") << days(100) << days(13) << qint64(20) << "Active"
                                                      << "Used 20 times" + dash + "last opened 13 days ago.";
        QTest::newRow("last use in the future counts negative") << days(100) << days(-3) << qint64(20) << "Active"
                                                                << "Used 20 times" + dash + "last opened -3 days ago.";
        // From 14 days idle the category is "Occasional"; the word "total" first appears at 31
        // days idle.
        QTest::newRow("idle 14 days goes on to the rate") << days(100) << days(14) << qint64(20) << "Occasional"
                                                          << "Opened 20 times. Last used 14 days ago.";
        QTest::newRow("idle 30 days, short text") << days(100) << days(30) << qint64(20) << "Occasional"
                                                  << "Opened 20 times. Last used 30 days ago.";
        QTest::newRow("idle 31 days, total text") << days(100) << days(31) << qint64(20) << "Occasional"
                                                  << "Opened 20 times total. Last used 31 days ago.";
        // Even 1000 uses stay "Occasional" at 60 days idle.
        QTest::newRow("idle 60 days never counts as heavy") << days(60) << days(60) << qint64(1000) << "Occasional"
                                                            << "Opened 1000 times total. Last used 60 days ago.";
        // As the row names state, the rate is uses per 30-day month since the app was added: 8
        // uses over 60 days is 4.0 a month, and 61 idle days read as 2 dormant months.
        QTest::newRow("idle 61, rate exactly 4.0 is heavy")
            << days(60) << days(61) << qint64(8) << "Was Important"
            << "Used heavily before (8 times, ~4/mo). Dormant for 2 months.";
        QTest::newRow("heavy rate is rounded half away from zero")
            << days(66) << days(70) << qint64(10) << "Was Important"
            << "Used heavily before (10 times, ~5/mo). Dormant for 2 months.";
        // 3 uses over 60 days is 1.5 a month, which counts as regular at 91 days idle, while 3.9
        // at 90 days idle is still occasional.
        QTest::newRow("idle 91, rate exactly 1.5 is regular")
            << days(60) << days(91) << qint64(3) << "Was Important"
            << "Used regularly (3 times total). Dormant for 3 months.";
        QTest::newRow("idle 90, rate 3.9 is occasional") << days(300) << days(90) << qint64(39) << "Occasional"
                                                         << "Opened 39 times total. Last used 90 days ago.";
        // Here 3 uses over 75 days is 1.2 a month. The time since install rounds, so 2.5 months
        // reads as 3, but the dormant months truncate, so 100 days reads as 3.
        QTest::newRow("idle 91, low rate is forgotten, months rounded")
            << days(75) << days(100) << qint64(3) << "Rarely Used"
            << "Opened 3 times in 3 months. Last used 3 months ago.";
        // A missing install date counts as 9999 days, which reads as 333 months. The 200 idle days
        // truncate to 6 months, not 7.
        QTest::newRow("no date added counts as 9999 days") << none << days(200) << qint64(5) << "Rarely Used"
                                                           << "Opened 5 times in 333 months. Last used 6 months ago.";
        // Because the install date is missing, a recent application is judged by its use instead
        // of being called "New".
        QTest::newRow("no date added is never new") << none << days(2) << qint64(5) << "Active"
                                                    << "Used 5 times" + dash + "last opened 2 days ago.";
    }
    void classifies()
    {
        QFETCH(QVariant, addedAgo);
        QFETCH(QVariant, lastUsedAgo);
        QFETCH(qint64, uses);
        QFETCH(QString, category);
        QFETCH(QString, description);
        const AppInfo app = makeApp(addedAgo, lastUsedAgo, uses);
        QCOMPARE(AppInfo::rawValue(app.usageCategory()), category);
        QCOMPARE(app.usageDescription(), description);
        // Made without a time, the application is judged by the one clock.
        const FixedClock clock(kNow);
        // Built without the judging time, so it reads the stopped clock; only the category is
        // compared again, not the description.
        const AppInfo judgedNow(app.id(), app.name(), app.bundleID(), app.url(), app.version(), app.lastUsedDate(),
                                app.useCount(), app.dateAdded());
        QCOMPARE(AppInfo::rawValue(judgedNow.usageCategory()), category);
    }

    void formatsLastUse_data()
    {
        QTest::addColumn<QVariant>("lastUsedAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("never") << none << "Never";
        // Under 24 hours reads "Today" and under 48 "Yesterday". From 30 days the text counts
        // 30-day months, so 364 days is 12 months, and from 365 days it counts years. A negative
        // age stays in days.
        QTest::newRow("23 hours") << QVariant(23 * kHour) << "Today";
        QTest::newRow("47 hours") << QVariant(47 * kHour) << "Yesterday";
        QTest::newRow("2 days") << days(2) << "2 days ago";
        QTest::newRow("29 days") << days(29) << "29 days ago";
        QTest::newRow("30 days") << days(30) << "1 month ago";
        QTest::newRow("59 days") << days(59) << "1 month ago";
        QTest::newRow("60 days") << days(60) << "2 months ago";
        QTest::newRow("364 days") << days(364) << "12 months ago";
        QTest::newRow("365 days") << days(365) << "1 year ago";
        QTest::newRow("729 days") << days(729) << "1 year ago";
        QTest::newRow("730 days") << days(730) << "2 years ago";
        QTest::newRow("3 days ahead") << days(-3) << "-3 days ago";
    }
    void formatsLastUse()
    {
        QFETCH(QVariant, lastUsedAgo);
        QFETCH(QString, text);
        // The install age and use count are fixed and do not enter the last-use text.
        QCOMPARE(makeApp(days(400), lastUsedAgo, 10).lastUsedFormatted(kNow), text);
        const FixedClock clock(kNow);
        QCOMPARE(makeApp(days(400), lastUsedAgo, 10).lastUsedFormatted(), text);
    }

    void formatsInstallDate()
    {
        // With no install date the text is "Unknown".
        QCOMPARE(makeApp(none, none, 0).installedFormatted(), QStringLiteral("Unknown"));
        // 400 days before kNow falls on 9 November 2025, so the year must appear.
        const QString text = makeApp(days(400), none, 0).installedFormatted();
        QVERIFY2(text.contains("2025"), qPrintable(text));
        QVERIFY2(!text.contains(":"), qPrintable(text)); // a date, no time of day
    }

    void categoryRawValues()
    {
        // The lists run in allCases order; Active has the largest priority and Rarely Used the
        // smallest.
        const QStringList expected = {"Active", "Was Important", "Occasional", "Rarely Used", "New", "Unknown"};
        const QList<int> priorities = {5, 2, 1, 0, 4, 3};
        const QList<AppInfo::UsageCategory> cases = AppInfo::allCases();
        QCOMPARE(cases.size(), expected.size());
        for (int i = 0; i < cases.size(); ++i) {
            QCOMPARE(AppInfo::rawValue(cases[i]), expected[i]);
            QCOMPARE(AppInfo::usageCategoryFromRawValue(expected[i]), cases[i]);
            QCOMPARE(AppInfo::sortPriority(cases[i]), priorities[i]);
        }
        // Lookup is exact: a change of case, an empty string or a trailing space is refused.
        for (const char *text : {"active", "Rarely used", "", "New "})
            QVERIFY(!AppInfo::usageCategoryFromRawValue(QString::fromUtf8(text)));
    }

    void equalityIsIdentity()
    {
        const QUuid id = QUuid::createUuid();
        // Same id, every other field different: equality and the hash depend on the id alone.
        const AppInfo a(id, "A", "com.example.a", QUrl::fromLocalFile("/Applications/A.app"), "1", std::nullopt, 0,
                        std::nullopt, kNow);
        const AppInfo b(id, "B", "com.example.b", QUrl::fromLocalFile("/Applications/B.app"), "2", kNow, 9, kNow, kNow);
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        // makeApp's fresh id makes it unequal even where other fields match.
        QVERIFY(!(a == makeApp(none, none, 0)));
    }

    void leftoverKinds()
    {
        const QStringList raw = {"Preferences", "Cache",        "App Support", "Container",
                                 "Saved State", "Launch Agent", "Other"};
        const QStringList icons = {"slider.horizontal.3", "arrow.clockwise.circle", "folder.fill", "shippingbox.fill",
                                   "clock.fill",          "gearshape.2.fill",       "doc.fill"};
        const QList<AppLeftover::Kind> kinds = AppLeftover::allCases();
        QCOMPARE(kinds.size(), raw.size());
        for (int i = 0; i < kinds.size(); ++i) {
            QCOMPARE(AppLeftover::rawValue(kinds[i]), raw[i]);
            QCOMPARE(AppLeftover::icon(kinds[i]), icons[i]);
            QCOMPARE(AppLeftover::kindFromRawValue(raw[i]), kinds[i]);
        }
        // Raw texts must match exactly, including the space in "App Support" and the capital in
        // "Cache".
        QVERIFY(!AppLeftover::kindFromRawValue(u"AppSupport"));
        QVERIFY(!AppLeftover::kindFromRawValue(u"cache"));

        const AppLeftover a(QUrl::fromLocalFile("/x"), 1'500'000, AppLeftover::Kind::cache);
        const AppLeftover b(QUrl::fromLocalFile("/x"), 1'500'000, AppLeftover::Kind::cache);
        QCOMPARE(a.formattedSize(), QStringLiteral("1.5 MB"));
        // Each leftover gets its own id, even when path, size and kind are the same.
        QVERIFY(a.id != b.id);
    }
};

QTEST_GUILESS_MAIN(tst_AppInfo)
#include "tst_AppInfo.moc"
