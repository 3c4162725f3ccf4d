/*
 * Tests the value types behind the health score and full-scan report. They cover HealthScore's
 * disk figures and grade table; ScanFinding's raw values, severity order, sizes, ids and actions;
 * and an empty FullScanReport. Formatted byte texts are compared with Platform::formatByteCount
 * rather than with literal strings, so the tests check which number gets formatted, not the
 * wording.
 */
#include "Models/HealthScore.h"
#include "Models/ScanResult.h"

#include "Platform/Text/ByteCountFormatter.h"

#include <QTest>

#include <algorithm>

using Severity = ScanFinding::Severity;

class tst_HealthScoreRecords : public QObject
{
    Q_OBJECT
private slots:
    void diskFigures_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<double>("fraction");
        // Free space is total minus used even when that goes negative: 0 − 1000 gives −1000. The
        // used fraction is 0 when the total is zero or negative, and it may pass 1, as 600 GB of
        // 500 GB gives 1.2.
        QTest::newRow("unknown volume size") << qint64(1000) << qint64(0) << qint64(-1000) << 0.0;
        QTest::newRow("negative total") << qint64(10) << qint64(-5) << qint64(-15) << 0.0;
        QTest::newRow("more used than the volume holds")
            << qint64(600'000'000'000) << qint64(500'000'000'000) << qint64(-100'000'000'000) << 1.2;
        QTest::newRow("a quarter used") << qint64(250) << qint64(1000) << qint64(750) << 0.25;
    }
    void diskFigures()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, total);
        QFETCH(qint64, free);
        QFETCH(double, fraction);
        // Only used and total vary between rows; the 123 is the junk figure that junkFormatted
        // must format.
        const HealthScore s(HealthScore::Grade::b, 70, "d", used, total, 123, 35, 20, 15);
        QCOMPARE(s.diskFreeBytes(), free);
        QCOMPARE(s.diskUsedFraction(), fraction);
        QCOMPARE(s.diskUsedFormatted(), Platform::formatByteCount(used));
        QCOMPARE(s.diskTotalFormatted(), Platform::formatByteCount(total));
        // Negative free space is passed to the formatter as it is, not clamped.
        QCOMPARE(s.diskFreeFormatted(), Platform::formatByteCount(free));
        QCOMPARE(s.junkFormatted(), Platform::formatByteCount(123));
    }

    void grades_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("grade"); // -1: none
        QTest::addColumn<QString>("headline");
        QTest::newRow("A") << "A" << int(HealthScore::Grade::a) << "Your Mac is in great shape.";
        QTest::newRow("B") << "B" << int(HealthScore::Grade::b) << "Your Mac is in good shape.";
        QTest::newRow("C") << "C" << int(HealthScore::Grade::c) << "Your Mac could use some attention.";
        QTest::newRow("D") << "D" << int(HealthScore::Grade::d) << "Your Mac needs a cleanup.";
        QTest::newRow("F") << "F" << int(HealthScore::Grade::f) << "Your Mac needs immediate attention.";
        // Grade parsing is case-sensitive, has no "E" and refuses empty text.
        QTest::newRow("lower case") << "a" << -1 << "";
        QTest::newRow("no grade E") << "E" << -1 << "";
        QTest::newRow("empty") << "" << -1 << "";
    }
    void grades()
    {
        QFETCH(QString, text);
        QFETCH(int, grade);
        QFETCH(QString, headline);
        const auto parsed = HealthScore::gradeFromRawValue(text);
        if (grade < 0) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(int(*parsed), grade);
        QCOMPARE(HealthScore::rawValue(*parsed), text);
        QCOMPARE(HealthScore::headline(*parsed), headline);
        // allCases lists the grades in the order of their numeric values, so each grade's index
        // equals its value.
        QCOMPARE(HealthScore::allCases().indexOf(*parsed), grade);
    }

    void findingRawValues()
    {
        const QStringList texts{"Junk", "Apps", "Storage", "Backup"};
        QCOMPARE(ScanFinding::allCategories().size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(ScanFinding::rawValue(ScanFinding::allCategories().at(i)), texts.at(i));
            QCOMPARE(ScanFinding::categoryFromRawValue(texts.at(i)), ScanFinding::allCategories().at(i));
        }
        // Category texts are case-sensitive, and severities exist only for the raw values 0, 1 and
        // 2; -1 and 3 are refused.
        QVERIFY(!ScanFinding::categoryFromRawValue(u"junk"));
        for (int v : {-1, 3})
            QVERIFY(!ScanFinding::severityFromRawValue(v));
        for (int v : {0, 1, 2})
            QCOMPARE(ScanFinding::rawValue(*ScanFinding::severityFromRawValue(v)), v);
    }

    void severityOrder()
    {
        QList<Severity> list{Severity::high, Severity::low, Severity::medium, Severity::low};
        // Sorting uses the enum order low < medium < high and keeps duplicates.
        std::sort(list.begin(), list.end());
        QCOMPARE(list, (QList<Severity>{Severity::low, Severity::low, Severity::medium, Severity::high}));
    }

    void findingSizesAndIds()
    {
        const auto action = ScanFinding::Action::navigateTo("Junk Cleaner");
        const ScanFinding none(ScanFinding::Category::junk, "t", "d", 0, action, Severity::low);
        const ScanFinding negative(ScanFinding::Category::junk, "t", "d", -5, action, Severity::low);
        const ScanFinding some(ScanFinding::Category::junk, "t", "d", 1'500'000, action, Severity::low);
        // Zero and negative sizes both give empty text rather than "0 bytes".
        QVERIFY(none.formattedSize().isEmpty());
        QVERIFY(negative.formattedSize().isEmpty());
        QCOMPARE(some.formattedSize(), Platform::formatByteCount(1'500'000));
        const ScanFinding twin(ScanFinding::Category::junk, "t", "d", 0, action, Severity::low);
        // Each finding gets a fresh non-null id, so twins with equal fields still differ.
        QVERIFY(!none.id().isNull());
        QVERIFY(none.id() != twin.id());
        QCOMPARE(none.action().kind(), ScanFinding::Action::Kind::navigateTo);
        QCOMPARE(none.action().screen(), "Junk Cleaner");
        // An openURL action carries a URL, while a navigateTo action carries a screen name.
        const auto open = ScanFinding::Action::openURL(QUrl("https://example.org/"));
        QCOMPARE(open.kind(), ScanFinding::Action::Kind::openURL);
        QCOMPARE(open.url(), QUrl("https://example.org/"));
    }

    void reportReclaimableText()
    {
        // A report with no findings, zero reclaimable bytes and no health score still gives a
        // formatted zero rather than empty text.
        const FullScanReport empty(QDateTime::currentDateTimeUtc(), {}, 0, std::nullopt);
        QVERIFY(!empty.formattedReclaimable().isEmpty());
        QCOMPARE(empty.formattedReclaimable(), Platform::formatByteCount(0));
        QVERIFY(!empty.healthScore());
    }
};

// A test runner that needs no GUI application.
QTEST_GUILESS_MAIN(tst_HealthScoreRecords)
#include "tst_HealthScoreRecords.moc"
