/*
 * Checks how HealthScoreService turns a last-backup time, disk figures and a junk estimate into a
 * score of backup, disk and junk points, a letter grade and a detail sentence. Each case builds a
 * Sources value whose callbacks return fixed figures and a fixed "now", passes it with the backup
 * time to computeSync, and compares each share, the sum, the grade and the text. Other slots test
 * the disk, junk and grade tables on their own, and the junk walk over a fixture home, including
 * links, hard links and folders the guard keeps. The last two cover the asynchronous compute and
 * the default clock.
 */
#include "Services/HealthScoreService.h"

#include "Platform/Folders/KeptFolders.h"
#include "Platform/Text/ByteCountFormatter.h"

#include "FixedClock.h"
#include "FixtureTree.h"
#include "TestHome.h"

#include <QTest>

namespace {

// A fixed instant, so backup ages and the "today" or "yesterday" wording never depend on when the
// test runs.
const QDateTime kNow = QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
// Marker in the backupAgeSeconds column for "no backup"; backupAgo maps it to an empty optional
// rather than an age.
constexpr qint64 kNoBackup = std::numeric_limits<qint64>::min();
// 2^30 bytes; the junk table's steps are fractions and multiples of it.
constexpr qint64 GiB = 1073741824;

// Builds sources that answer fixed figures: each callback captures its value by copy, and now()
// always returns kNow, so computeSync reads no real disk, home folder or clock.
HealthScoreService::Sources fixed(qint64 total, qint64 free, qint64 junk)
{
    HealthScoreService::Sources s;
    s.diskFigures = [=] { return HealthScoreService::DiskFigures{total, free}; };
    s.junkEstimate = [=] { return junk; };
    s.now = [] { return kNow; };
    return s;
}

// Turns an age in seconds into the backup time computeSync takes; a negative age gives a time
// after kNow, which the "future" row expects to score as today.
std::optional<QDateTime> backupAgo(qint64 seconds)
{
    if (seconds == kNoBackup)
        return std::nullopt;
    return kNow.addSecs(-seconds);
}

}

class tst_HealthScoreService : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the inputs and the expected share for each part, with the grade and detail
    // text. The backup share falls from 40 (today) to 35 (up to 2 days) to 25 (6.9 days), 15 at 7
    // days, 8 at 29.9 days and 0 from 30 days or with no backup.
    void score_data()
    {
        QTest::addColumn<qint64>("backupAgeSeconds");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<qint64>("junk");
        QTest::addColumn<qint64>("backupPoints");
        QTest::addColumn<qint64>("diskPoints");
        QTest::addColumn<qint64>("junkPoints");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("detail");
        // T is 10^12 bytes; free equal to T means an empty disk and the full 30 disk points.
        const qint64 day = 86400, T = 1'000'000'000'000;
        // 40 + 30 + 30 = 100 points, grade A.
        QTest::newRow("best case") << qint64(3600) << T << T << qint64(0) << qint64(40) << qint64(30) << qint64(30)
                                   << "A"
                                   << "Backed up today.";
        // 0 + 30 + 30 = 60 points falls in the 55 to 69 band, grade C.
        QTest::newRow("no backup on record")
            << kNoBackup << T << T << qint64(0) << qint64(0) << qint64(30) << qint64(30) << "C"
            << "No backup on record.";
        // 36 hours is still worded "yesterday" and keeps 35 points.
        QTest::newRow("36 hours") << qint64(36 * 3600) << T << T << qint64(0) << qint64(35) << qint64(30) << qint64(30)
                                  << "A"
                                  << "Backed up yesterday.";
        // 6.9 days truncates to 596160 seconds; the text shows whole days (6), and 25 + 60 = 85 is
        // just enough for A.
        QTest::newRow("6.9 days") << qint64(6.9 * day) << T << T << qint64(0) << qint64(25) << qint64(30) << qint64(30)
                                  << "A"
                                  << "Last backup 6 days ago.";
        QTest::newRow("2 days") << qint64(2 * day) << T << T << qint64(0) << qint64(35) << qint64(30) << qint64(30)
                                << "A"
                                << "Last backup 2 days ago.";
        // At exactly 7 days the wording switches to the warning, and 15 + 60 = 75 drops the grade
        // to B.
        QTest::newRow("exactly 7 days") << qint64(7 * day) << T << T << qint64(0) << qint64(15) << qint64(30)
                                        << qint64(30) << "B"
                                        << "No backup in 7 days \u2014 consider backing up soon.";
        QTest::newRow("29.9 days") << qint64(29.9 * day) << T << T << qint64(0) << qint64(8) << qint64(30) << qint64(30)
                                   << "C"
                                   << "No backup in 29 days \u2014 consider backing up soon.";
        QTest::newRow("30 days") << qint64(30 * day) << T << T << qint64(0) << qint64(0) << qint64(30) << qint64(30)
                                 << "C"
                                 << "No backup in 30 days \u2014 consider backing up soon.";
        // A backup time after now is treated as an age of zero.
        QTest::newRow("backup in the future counts as today")
            << qint64(-3 * day) << T << T << qint64(0) << qint64(40) << qint64(30) << qint64(30) << "A"
            << "Backed up today.";
        // 150 GB free of 10^12 is 85% used: 4 disk points and the disk warning; 40 + 4 + 30 = 74
        // is B.
        QTest::newRow("85 percent full") << qint64(3600) << T << qint64(150'000'000'000) << qint64(0) << qint64(40)
                                         << qint64(4) << qint64(30) << "B"
                                         << "Backed up today. Disk is 85% full \u2014 freeing space is recommended.";
        // 849 GB used is 84.9%, below the 85% step: 10 points and no disk sentence.
        QTest::newRow("84.9 percent full") << qint64(3600) << T << qint64(151'000'000'000) << qint64(0) << qint64(40)
                                           << qint64(10) << qint64(30) << "B"
                                           << "Backed up today.";
        // A total of zero means the size could not be read; the disk share is a middle 15 points
        // rather than 0 or 30.
        QTest::newRow("volume size unreadable")
            << qint64(3600) << qint64(0) << qint64(0) << qint64(0) << qint64(40) << qint64(15) << qint64(30) << "A"
            << "Backed up today.";
        QTest::newRow("half full") << qint64(3600) << T << T / 2 << qint64(0) << qint64(40) << qint64(24) << qint64(30)
                                   << "A"
                                   << "Backed up today.";
        // GiB / 10 is 107374182.4, so 107374182 bytes is not above a tenth of a GiB and adds no
        // junk sentence; one byte more does.
        QTest::newRow("just under 0.1 GiB of junk")
            << qint64(3600) << T << T << qint64(107'374'182) << qint64(40) << qint64(30) << qint64(30) << "A"
            << "Backed up today.";
        QTest::newRow("just over 0.1 GiB of junk")
            << qint64(3600) << T << T << qint64(107'374'183) << qint64(40) << qint64(30) << qint64(30) << "A"
            << "Backed up today. " + Platform::formatByteCount(107'374'183) + " of cached junk found.";
        QTest::newRow("a quarter GiB of junk")
            << qint64(3600) << T << T << GiB / 4 << qint64(40) << qint64(30) << qint64(25) << "A"
            << "Backed up today. " + Platform::formatByteCount(GiB / 4) + " of cached junk found.";
        // 0 + 24 + 20 = 44 points, grade D; the junk sentence follows the backup sentence.
        QTest::newRow("no backup, disk half full, some junk")
            << kNoBackup << T << T / 2 << GiB / 2 << qint64(0) << qint64(24) << qint64(20) << "D"
            << "No backup on record. " + Platform::formatByteCount(GiB / 2) + " of cached junk found.";
        // 990 GB used is 99% full and 12 GiB of junk scores 0, so every share is 0 and the grade
        // is F. The sentences run backup, junk, disk.
        QTest::newRow("everything bad") << qint64(45 * day) << T << qint64(10'000'000'000) << 12 * GiB << qint64(0)
                                        << qint64(0) << qint64(0) << "F"
                                        << "No backup in 45 days \u2014 consider backing up soon. "
                                               + Platform::formatByteCount(12 * GiB)
                                               + " of cached junk found. "
                                                 "Disk is 99% full \u2014 freeing space is recommended.";
        // Free above total would give a negative used figure; it is clamped to 0, so the disk
        // counts as empty and scores 30.
        QTest::newRow("free above total clamps used to zero")
            << qint64(3600) << qint64(100) << qint64(500) << qint64(0) << qint64(40) << qint64(30) << qint64(30) << "A"
            << "Backed up today.";
    }
    void score()
    {
        QFETCH(qint64, backupAgeSeconds);
        QFETCH(qint64, total);
        QFETCH(qint64, free);
        QFETCH(qint64, junk);
        QFETCH(qint64, backupPoints);
        QFETCH(qint64, diskPoints);
        QFETCH(qint64, junkPoints);
        QFETCH(QString, grade);
        QFETCH(QString, detail);
        // Uses the synchronous path so the result can be checked at once.
        const HealthScore s = HealthScoreService::computeSync(backupAgo(backupAgeSeconds), fixed(total, free, junk));
        QCOMPARE(s.backupPoints(), backupPoints);
        QCOMPARE(s.diskPoints(), diskPoints);
        QCOMPARE(s.junkPoints(), junkPoints);
        // The total is exactly the sum of the three shares, with no weighting or cap.
        QCOMPARE(s.points(), backupPoints + diskPoints + junkPoints);
        QCOMPARE(HealthScore::rawValue(s.grade()), grade);
        QCOMPARE(s.detail(), detail);
        QCOMPARE(s.diskTotalBytes(), total);
        // Used bytes are total minus free, never below zero, as in the clamp row.
        QCOMPARE(s.diskUsedBytes(), std::max<qint64>(0, total - free));
        QCOMPARE(s.junkEstimateBytes(), junk);
    }

    // What the volume answers decides the disk share: a size without a free space counts the
    // whole volume as used rather than as unreadable.
    void diskShareFromTheVolumesAnswers_data()
    {
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<std::optional<qint64>>("free");
        QTest::addColumn<qint64>("usedBytes");
        QTest::addColumn<qint64>("totalBytes");
        QTest::addColumn<qint64>("diskPoints");
        const qint64 T = 1'000'000'000'000;
        using Answer = std::optional<qint64>;
        // A quarter free of T is 75% used, which falls in the 10-point band.
        QTest::newRow("both answered") << Answer(T) << Answer(T / 4) << T * 3 / 4 << T << qint64(10);
        // A size with no free-space answer counts as fully used: used equals total and the share
        // is 0.
        QTest::newRow("free space unanswered") << Answer(T) << Answer() << T << T << qint64(0);
        // Without a size the free figure is ignored; both byte counts are 0 and the share is the
        // unreadable 15.
        QTest::newRow("size unanswered") << Answer() << Answer(T / 4) << qint64(0) << qint64(0) << qint64(15);
        QTest::newRow("nothing answered") << Answer() << Answer() << qint64(0) << qint64(0) << qint64(15);
    }
    void diskShareFromTheVolumesAnswers()
    {
        QFETCH(std::optional<qint64>, total);
        QFETCH(std::optional<qint64>, free);
        QFETCH(qint64, usedBytes);
        QFETCH(qint64, totalBytes);
        QFETCH(qint64, diskPoints);
        HealthScoreService::Sources sources = fixed(0, 0, 0);
        // Replaces only the disk callback, so the test exercises how diskFigures combines optional
        // answers, with backup and junk held fixed.
        sources.diskFigures = [=] { return HealthScoreService::diskFigures(total, free); };
        const HealthScore s = HealthScoreService::computeSync(backupAgo(3600), sources);
        QCOMPARE(s.diskUsedBytes(), usedBytes);
        QCOMPARE(s.diskTotalBytes(), totalBytes);
        QCOMPARE(s.diskPoints(), diskPoints);
    }

    // Boundary rows for the three tables. Disk uses a total of 10^6, so each used value reads as a
    // fraction: below 0.5 gives 30, then 24, 18, 10 and 4, and from 0.92 on it gives 0.
    void tables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("input");
        QTest::addColumn<qint64>("expected");
        const qint64 T = 1'000'000;
        for (auto [used, pts] : std::initializer_list<std::pair<qint64, qint64>>{{0, 30},
                                                                                 {499'999, 30},
                                                                                 {500'000, 24},
                                                                                 {649'999, 24},
                                                                                 {650'000, 18},
                                                                                 {749'999, 18},
                                                                                 {750'000, 10},
                                                                                 {849'999, 10},
                                                                                 {850'000, 4},
                                                                                 {919'999, 4},
                                                                                 {920'000, 0},
                                                                                 {T, 0}})
            QTest::addRow("disk %lld of %lld", used, T) << "disk" << used << pts;
        // Junk steps at a quarter, half and one GiB, then 5 and 10 GiB; 2 GiB already scores 8,
        // like the values up to 5 GiB.
        for (auto [junk, pts] : std::initializer_list<std::pair<qint64, qint64>>{{0, 30},
                                                                                 {GiB / 4 - 1, 30},
                                                                                 {GiB / 4, 25},
                                                                                 {GiB / 2 - 1, 25},
                                                                                 {GiB / 2, 20},
                                                                                 {GiB - 1, 20},
                                                                                 {GiB, 14},
                                                                                 {2 * GiB, 8},
                                                                                 {5 * GiB - 1, 8},
                                                                                 {5 * GiB, 3},
                                                                                 {10 * GiB - 1, 3},
                                                                                 {10 * GiB, 0}})
            QTest::addRow("junk %lld", junk) << "junk" << junk << pts;
        // Grades are compared by their integer value, 0 to 4: 85 and up, 70 and up, 55 and up, 40
        // and up, and below 40.
        for (auto [points, grade] : std::initializer_list<std::pair<qint64, qint64>>{
                 {100, 0}, {85, 0}, {84, 1}, {70, 1}, {69, 2}, {55, 2}, {54, 3}, {40, 3}, {39, 4}, {0, 4}})
            QTest::addRow("grade for %lld", points) << "grade" << points << grade;
    }
    void tables()
    {
        QFETCH(QString, table);
        QFETCH(qint64, input);
        QFETCH(qint64, expected);
        // The table column picks which function the input goes to.
        if (table == "disk")
            QCOMPARE(HealthScoreService::diskScore(input, 1'000'000), expected);
        else if (table == "junk")
            QCOMPARE(HealthScoreService::junkScore(input), expected);
        else
            QCOMPARE(qint64(HealthScoreService::gradeFor(input)), expected);
    }

    // The junk estimate walks the four Library folders of the home, by the shared walk's rules.
    void junkEstimate()
    {
        // Fixture entries read "path:size" for a file of that many bytes.
        TestHome home;
        QVERIFY(FixtureTree::build(home.path(),
                                   {"Library/Caches/com.a/blob:100", "Library/Caches/.hidden:5000",
                                    "Library/Caches/x/Old.app/bin:5000", "Library/Logs/a.log:20",
                                    "Library/Developer/Xcode/DerivedData/P/b:3", "Library/Developer/Xcode/Archives/c:4",
                                    "Library/Developer/Xcode/iOS DeviceSupport/d:9000",
                                    "Library/Application Support/e:9000"}));
        // Only 100 + 20 + 3 + 4 = 127 counts. The hidden cache file, the file inside the .app
        // folder, iOS DeviceSupport and Application Support are all left out.
        QCOMPARE(HealthScoreService::estimateJunk(home.path()), qint64(127));
        HealthScoreService::Sources s = fixed(1000, 1000, 0);
        s.junkEstimate = nullptr; // the real estimate, of the test's home
        QCOMPARE(HealthScoreService::computeSync(std::nullopt, s).junkEstimateBytes(), qint64(127));
        // A home that does not exist estimates 0 rather than failing.
        QCOMPARE(HealthScoreService::estimateJunk(home.path() + "/nowhere"), qint64(0));
    }

    // A junk folder behind a symbolic link, at itself or on the way from the home folder, is
    // none of the user's junk and counts nothing.
    void junkEstimateNeverCountsThroughLinks_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<qint64>("expected");
        // A "->" entry makes a symbolic link; with Library itself a link, nothing below it counts.
        QTest::newRow("Library leads elsewhere")
            << QStringList{"outside/Caches/c:100", "outside/Logs/l:20", "Library->%1/outside"} << qint64(0);
        // Logs links to the home folder, so only the 7-byte cache file counts, not the report the
        // link reaches.
        QTest::newRow("Logs leads back to the home folder")
            << QStringList{"Documents/report.pdf:500", "Library/Logs->..", "Library/Caches/c:7"} << qint64(7);
        QTest::newRow("the developer folder leads elsewhere")
            << QStringList{"outside/Xcode/DerivedData/d:30", "Library/Developer->%1/outside", "Library/Logs/l:2"}
            << qint64(2);
        // Hard links are no way out, but a file with several names is one file.
        QTest::newRow("a file with names in two junk folders counts once")
            << QStringList{"Library/Caches/c:100", "Library/Logs/l=>Library/Caches/c", "Library/Logs/m:2",
                           "Library/Developer/Xcode/Archives/a=>Library/Caches/c"}
            << qint64(102);
    }
    void junkEstimateNeverCountsThroughLinks()
    {
        QFETCH(QStringList, entries);
        QFETCH(qint64, expected);
        TestHome home;
        QVERIFY(FixtureTree::build(home.path(), entries));
        QCOMPARE(HealthScoreService::estimateJunk(home.path()), expected);
    }

    // What the guard keeps (a folder backed up, the destination, or a folder holding one) frees
    // nothing, so the estimate leaves it out as a clean's totals do.
    void junkEstimateLeavesOutWhatTheGuardKeeps_data()
    {
        QTest::addColumn<QString>("backedUp");    // below the home folder; empty: none
        QTest::addColumn<QString>("destination"); // below the home folder; empty: none
        QTest::addColumn<qint64>("expected");
        // All four fixture files count: 100 + 1000 + 1 + 10 = 1111.
        QTest::newRow("nothing kept") << ""
                                      << "" << qint64(1111);
        // Backing up Keep leaves out its 100 bytes.
        QTest::newRow("a cache folder backed up") << "Library/Caches/Keep"
                                                  << "" << qint64(1011);
        // A backed-up folder inside Holder keeps the whole Holder item, so its 1000 bytes drop
        // out.
        QTest::newRow("a folder inside a cache folder backed up") << "Library/Caches/Holder/Inner"
                                                                  << "" << qint64(111);
        // The destination being Archives leaves out its 10 bytes.
        QTest::newRow("the destination is Xcode's Archives") << ""
                                                             << "Library/Developer/Xcode/Archives" << qint64(1101);
    }
    void junkEstimateLeavesOutWhatTheGuardKeeps()
    {
        QFETCH(QString, backedUp);
        QFETCH(QString, destination);
        QFETCH(qint64, expected);
        TestHome home;
        QVERIFY(
            FixtureTree::build(home.path(), {"Library/Caches/Keep/save.dat:100", "Library/Caches/Holder/Inner/x:1000",
                                             "Library/Logs/a.log:1", "Library/Developer/Xcode/Archives/a:10"}));
        // An empty column means no kept folder or destination; the others are made absolute below
        // the test home.
        const Platform::KeptFolders keep(backedUp.isEmpty() ? QStringList() : QStringList{home.filePath(backedUp)},
                                         destination.isEmpty() ? QString() : home.filePath(destination));
        QCOMPARE(HealthScoreService::estimateJunk(home.path(), &keep), expected);
    }

    void asyncCompute()
    {
        // A backup one minute old, 10% used and no junk score 40 + 30 + 30 = 100; waitForFinished
        // blocks until the result is ready.
        QFuture<HealthScore> f = HealthScoreService::compute(kNow.addSecs(-60), fixed(1000, 900, 0));
        f.waitForFinished();
        QCOMPARE(f.result().points(), qint64(100));
        QCOMPARE(f.result().grade(), HealthScore::Grade::a);
    }

    // Creating a FixedClock at kNow makes the default sources' now() answer kNow, so the default
    // time comes from that clock.
    void defaultTimeIsTheOneClocks()
    {
        const FixedClock clock(kNow);
        QCOMPARE(HealthScoreService::defaultSources().now(), kNow);
    }
};

// Runs the slots under a non-GUI application object.
QTEST_GUILESS_MAIN(tst_HealthScoreService)
#include "tst_HealthScoreService.moc"
