/*
 * Tests that FullScanService turns a junk scan, a health score, an app list and a backup time into
 * one report of findings. The scan's inputs come through a Sources struct of callables, so these
 * tests feed fixed values and record which sources run and in what order. Thresholds are checked
 * row by row for backup age, junk size and disk use. The report's ordering, by severity, then
 * size, then order of creation, is checked both through scanSync and through the asynchronous
 * scan.
 */
#include "Services/FullScanService.h"

#include "Platform/Text/ByteCountFormatter.h"

#include "FixedClock.h"

#include <QTest>

namespace {

// A fixed "now", passed both as the scan time and through Sources::now, keeps every age and date
// in the tests exact.
const QDateTime kNow = QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
// GiB is 2^30 bytes and MiB100 is 100 * 2^20 bytes: the two junk-size thresholds the rows probe
// one byte either side of.
constexpr qint64 GiB = 1073741824;
constexpr qint64 MiB100 = 104857600;
// The smallest qint64 marks "no backup" in data rows, so backupAgo can tell it apart from a real
// age.
constexpr qint64 kNone = std::numeric_limits<qint64>::min();

// Each size becomes one item whose path is made unique by the item count so far, and the
// category's id is the lower-cased title.
JunkCategory category(const QString &title, QList<qint64> sizes)
{
    QList<JunkItem> items;
    for (qint64 s : sizes)
        items << JunkItem(QUrl::fromLocalFile("/junk/" + title + QString::number(items.size())), s);
    return JunkCategory(title.toLower(), title, "icon", items);
}

// Only used and total vary; the grade and the other scores are fixed values.
HealthScore disk(qint64 used, qint64 total)
{
    return HealthScore(HealthScore::Grade::c, 60, "detail", used, total, 0, 20, 20, 20);
}

// With no lastUsed given, the app's last use is unknown, which appFindings relies on.
AppInfo app(const QString &name, qint64 useCount, std::optional<QDateTime> lastUsed = std::nullopt)
{
    return AppInfo(QUuid::createUuid(), name, "com.example." + name,
                   QUrl::fromLocalFile("/Applications/" + name + ".app"), "1.0", lastUsed, useCount, std::nullopt,
                   kNow);
}

// Each lambda captures its data and the calls pointer by value, so the returned Sources stays
// usable after this function returns. When calls is given, it receives the name of each source in
// the order the scan invokes it.
FullScanService::Sources sources(QList<JunkCategory> junk, HealthScore health, QList<AppInfo> scanned = {},
                                 QStringList *calls = nullptr)
{
    FullScanService::Sources s;
    s.junkScan = [=] {
        if (calls)
            *calls << "junk";
        return junk;
    };
    s.healthScore = [=](const std::optional<QDateTime> &) {
        if (calls)
            *calls << "health";
        return health;
    };
    s.appScan = [=] {
        if (calls)
            *calls << "apps";
        return scanned;
    };
    s.now = [] { return kNow; };
    return s;
}

QString severityText(ScanFinding::Severity s)
{
    // Indexes by the enum's integer value, so low, medium and high must be 0, 1 and 2.
    return QStringList{"low", "medium", "high"}.at(int(s));
}

// "category|title|detail|size|severity|screen" per finding, in report order.
QStringList describe(const FullScanReport &report)
{
    QStringList out;
    for (const ScanFinding &f : report.findings()) {
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(ScanFinding::rawValue(f.category()), f.title(), f.detail())
                   .arg(f.sizeBytes())
                   .arg(severityText(f.severity()), f.action().screen());
    }
    return out;
}

std::optional<QDateTime> backupAgo(qint64 seconds)
{
    // kNone gives no date, and a negative age gives a date after kNow.
    return seconds == kNone ? std::nullopt : std::optional<QDateTime>(kNow.addSecs(-seconds));
}

}

class tst_FullScanService : public QObject
{
    Q_OBJECT
private slots:
    void backupFinding_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<QString>("expected"); // title|detail|severity
        // Rows show the bands: under a day is today, 1 to 3 days is recent, 4 to 14 days is
        // overdue at medium, and 15 or more is overdue at high. Because 3 days plus 100 seconds
        // still reads 3 days, ages are whole days rounded down, and a date after kNow reads as
        // today.
        const qint64 day = 86400;
        QTest::newRow("none") << kNone << "No backup on record|Your files have never been backed up.|high";
        QTest::newRow("23 hours") << qint64(23 * 3600) << "Backup is current|Last backed up today.|low";
        QTest::newRow("1 day") << day << "Backup is recent|Last backed up 1 day ago.|low";
        QTest::newRow("2 days") << 2 * day << "Backup is recent|Last backed up 2 days ago.|low";
        QTest::newRow("3 days") << 3 * day + 100 << "Backup is recent|Last backed up 3 days ago.|low";
        QTest::newRow("4 days") << 4 * day
                                << "Backup overdue|Last backed up 4 days ago. Consider backing up soon.|medium";
        QTest::newRow("14 days") << 14 * day
                                 << "Backup overdue|Last backed up 14 days ago. Consider backing up soon.|medium";
        QTest::newRow("15 days") << 15 * day
                                 << "Backup overdue|Last backed up 15 days ago. Consider backing up soon.|high";
        QTest::newRow("in the future") << -2 * day << "Backup is current|Last backed up today.|low";
    }
    void backupFinding()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(QString, expected);
        const ScanFinding f = FullScanService::backupFinding(backupAgo(ageSeconds), kNow);
        QCOMPARE(f.title() + '|' + f.detail() + '|' + severityText(f.severity()), expected);
        QCOMPARE(f.category(), ScanFinding::Category::backup);
        QCOMPARE(f.sizeBytes(), qint64(0));
        QCOMPARE(f.action(), ScanFinding::Action::navigateTo("Dashboard"));
    }

    void junkFindings_data()
    {
        QTest::addColumn<QList<qint64>>("totals"); // one single-item category per total, in scanner order
        QTest::addColumn<QStringList>("severities");
        // Exactly 1 GiB is the top of medium and exactly 100 MiB the top of low; one byte more
        // moves a category up.
        QTest::newRow("exactly 1 GiB is medium, one byte more is high")
            << QList<qint64>{GiB + 1, GiB} << QStringList{"high", "medium"};
        QTest::newRow("exactly 100 MiB is low, one byte more is medium")
            << QList<qint64>{MiB100 + 1, MiB100} << QStringList{"medium", "low"};
        // Seven categories give only five findings, yet totalReclaimableBytes still sums all
        // seven, 280 bytes.
        QTest::newRow("only the first five become findings")
            << QList<qint64>{70, 60, 50, 40, 30, 20, 10} << QStringList{"low", "low", "low", "low", "low"};
    }
    void junkFindings()
    {
        QFETCH(QList<qint64>, totals);
        QFETCH(QStringList, severities);
        QList<JunkCategory> junk;
        qint64 sum = 0;
        for (qint64 t : totals) {
            junk << category(QStringLiteral("C%1").arg(junk.size()), {t});
            sum += t;
        }
        // A freshly used app and a disk of unknown size keep the app and storage parts from adding
        // findings, and the loop still filters by category.
        const FullScanReport report =
            FullScanService::scanSync(kNow, {app("Busy", 100, kNow)}, sources(junk, disk(0, 0)));
        QStringList got;
        for (const ScanFinding &f : report.findings()) {
            if (f.category() != ScanFinding::Category::junk)
                continue;
            got << severityText(f.severity());
            QCOMPARE(f.action(), ScanFinding::Action::navigateTo("Junk Cleaner"));
        }
        QCOMPARE(got, severities);
        QCOMPARE(report.totalReclaimableBytes(), sum);
    }

    void junkDetailHasNoSingular()
    {
        const auto junk = QList<JunkCategory>{category("Log Files", {10})};
        const FullScanReport report =
            FullScanService::scanSync(kNow, {app("Busy", 100, kNow)}, sources(junk, disk(0, 0)));
        QCOMPARE(report.findings().first().title(), "Log Files");
        // The detail keeps "items" even for one item, and a category's size is the sum of its
        // items, 10 + 5 = 15.
        QCOMPARE(report.findings().first().detail(), "1 items taking up " + Platform::formatByteCount(10));
        const auto two = QList<JunkCategory>{category("Trash", {10, 5})};
        const FullScanReport r2 = FullScanService::scanSync(kNow, {app("Busy", 100, kNow)}, sources(two, disk(0, 0)));
        QCOMPARE(r2.findings().first().detail(), "2 items taking up " + Platform::formatByteCount(15));
        QCOMPARE(r2.findings().first().sizeBytes(), qint64(15));
    }

    void appFindings()
    {
        QList<AppInfo> apps;
        // Busy was used at kNow. Counted has 3 uses and no date and gives no finding, while Old4's
        // 2 uses with no date still leave it forgotten.
        apps << app("Busy", 100, kNow) << app("Counted", 3); // unknown timing, used: no finding
        for (int i = 1; i <= 8; ++i)
            apps << app(QStringLiteral("Old%1").arg(i), i == 4 ? 2 : 0); // all forgotten
        const FullScanReport report = FullScanService::scanSync(kNow, apps, sources({}, disk(0, 0)));
        QStringList names;
        for (const ScanFinding &f : report.findings()) {
            if (f.category() != ScanFinding::Category::apps)
                continue;
            names << f.title();
            QCOMPARE(f.severity(), ScanFinding::Severity::low);
            QCOMPARE(f.sizeBytes(), qint64(0));
            QCOMPARE(f.action(), ScanFinding::Action::navigateTo("App Manager"));
            QVERIFY(!f.detail().isEmpty());
        }
        // Eight forgotten apps give only five findings, in list order.
        QCOMPARE(names, (QStringList{"Old1", "Old2", "Old3", "Old4", "Old5"}));
        // At kNow the backup finding is low and size 0, like the app findings, and such findings
        // keep their creation order with apps first, so finding 0 is Old1, which is apps.at(2).
        QCOMPARE(report.findings().at(0).detail(), apps.at(2).usageDescription());
    }

    void appListSource()
    {
        QStringList calls;
        // With an empty app list, the scan calls appScan after junk and health.
        FullScanService::scanSync(std::nullopt, {}, sources({}, disk(0, 0), {app("Old", 0)}, &calls));
        QCOMPARE(calls, (QStringList{"junk", "health", "apps"}));
        calls.clear();
        // A non-empty app list is used as given and appScan is not called. Cached comes last
        // because the missing backup makes the backup finding high.
        const FullScanReport report = FullScanService::scanSync(std::nullopt, {app("Cached", 0)},
                                                                sources({}, disk(0, 0), {app("Scanned", 0)}, &calls));
        QCOMPARE(calls, (QStringList{"junk", "health"}));
        QCOMPARE(report.findings().last().title(), "Cached");
    }

    void storageFinding_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("expected"); // empty: no finding
        // T is 10^12 bytes, so each used value reads directly as a percentage. Above 70% is medium
        // up to 85%, and above 85% is high. The title's percentage is truncated, so 70.5 gives 70
        // and 99.9 gives 99.
        const qint64 T = 1'000'000'000'000;
        // A total of 0 means the size is unknown and gives no finding.
        QTest::newRow("size unknown") << qint64(900) << qint64(0) << "";
        QTest::newRow("exactly 70%") << qint64(700'000'000'000) << T << "";
        QTest::newRow("70.5%") << qint64(705'000'000'000) << T << "Disk is 70% full|medium";
        QTest::newRow("exactly 85%") << qint64(850'000'000'000) << T << "Disk is 85% full|medium";
        QTest::newRow("85.1%") << qint64(851'000'000'000) << T << "Disk is 85% full|high";
        QTest::newRow("99.9%") << qint64(999'000'000'000) << T << "Disk is 99% full|high";
    }
    void storageFinding()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, total);
        QFETCH(QString, expected);
        const FullScanReport report =
            FullScanService::scanSync(kNow, {app("Busy", 100, kNow)}, sources({}, disk(used, total)));
        QString got;
        for (const ScanFinding &f : report.findings()) {
            if (f.category() != ScanFinding::Category::storage)
                continue;
            got = f.title() + '|' + severityText(f.severity());
            QCOMPARE(f.detail(), Platform::formatByteCount(used) + " used of " + Platform::formatByteCount(total));
            QCOMPARE(f.sizeBytes(), used);
            QCOMPARE(f.action(), ScanFinding::Action::navigateTo("Storage Browser"));
        }
        QCOMPARE(got, expected);
        // The health score from the source is kept in the report along with its used bytes.
        QCOMPARE(report.healthScore()->diskUsedBytes(), used);
    }

    void findingsOrder()
    {
        const auto junk = QList<JunkCategory>{category("Caches", {2 * GiB}), category("Logs", {200 * 1048576}),
                                              category("Trash", {10})};
        const QList<AppInfo> apps{app("OldA", 0), app("OldB", 0)};
        const FullScanReport report =
            FullScanService::scanSync(std::nullopt, apps, sources(junk, disk(900 * GiB, 1000 * GiB)));
        QStringList order;
        for (const ScanFinding &f : report.findings())
            order << f.title();
        // high: storage (900 GiB) > junk (2 GiB) > no backup (0); medium: logs; low: trash, then the
        // size-0 apps in list order.
        QCOMPARE(order,
                 (QStringList{"Disk is 90% full", "Caches", "No backup on record", "Logs", "Trash", "OldA", "OldB"}));
        // Only junk counts as reclaimable: 2 GiB + 200 MiB + 10 bytes, while the disk's 900 GiB in
        // use does not.
        QCOMPARE(report.totalReclaimableBytes(), 2 * GiB + 200 * 1048576 + 10);
        QCOMPARE(report.scannedAt(), kNow);

        // Size-0 findings of one severity keep the order they were made in: apps, then backup.
        const FullScanReport recent = FullScanService::scanSync(kNow.addSecs(-3600), apps, sources({}, disk(0, 0)));
        QStringList lows;
        for (const ScanFinding &f : recent.findings())
            lows << f.title();
        QCOMPARE(lows, (QStringList{"OldA", "OldB", "Backup is current"}));
    }

    void nothingFound()
    {
        const FullScanReport report =
            FullScanService::scanSync(kNow, {app("Busy", 100, kNow)}, sources({}, disk(0, 0)));
        QCOMPARE(describe(report), QStringList{"Backup|Backup is current|Last backed up today.|0|low|Dashboard"});
        QCOMPARE(report.totalReclaimableBytes(), qint64(0));
        QVERIFY(report.healthScore().has_value());

        // Without a time of its own, the scan goes by the one clock.
        FullScanService::Sources clockless = sources({}, disk(0, 0));
        // With now cleared, scannedAt must still come out as kNow, from the FixedClock kept alive
        // across the call.
        clockless.now = nullptr;
        const FixedClock clock(kNow);
        const FullScanReport byClock = FullScanService::scanSync(kNow, {app("Busy", 100, kNow)}, clockless);
        QCOMPARE(byClock.scannedAt(), kNow);
        QCOMPARE(describe(byClock), describe(report));
    }

    void asyncScan()
    {
        QFuture<FullScanReport> f =
            FullScanService::scan(std::nullopt, {app("Old", 0)}, sources({category("Logs", {5})}, disk(1, 10)));
        f.waitForFinished();
        // Disk use of 1 in 10 makes no storage finding. The high backup finding leads, and the
        // 5-byte junk finding comes before the size-0 app finding among the lows.
        QCOMPARE(describe(f.result()),
                 (QStringList{"Backup|No backup on record|Your files have never been backed up.|0|high|Dashboard",
                              "Junk|Logs|1 items taking up " + Platform::formatByteCount(5) + "|5|low|Junk Cleaner",
                              "Apps|Old|Never opened.|0|low|App Manager"}));
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application, and the .moc include serves the
// Q_OBJECT class declared here.
QTEST_GUILESS_MAIN(tst_FullScanService)
#include "tst_FullScanService.moc"
