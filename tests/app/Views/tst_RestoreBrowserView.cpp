#include "Views/Restore/SnapshotFolder.h"

#include "TestHome.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_RestoreBrowserView : public QObject
{
    Q_OBJECT

private slots:
    void snapshotNames_data();
    void snapshotNames();
    void readsFixtureBackup();
    void latestWithoutSnapshots_data();
    void latestWithoutSnapshots();
};

void tst_RestoreBrowserView::snapshotNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isSnapshot");
    QTest::newRow("pattern") << "2026-12-14-0930" << true;
    QTest::newRow("midnight") << "2026-01-01-0000" << true;
    QTest::newRow("last minute") << "2026-12-31-2359" << true;
    QTest::newRow("hour 24") << "2026-12-14-2400" << false;
    QTest::newRow("month 13") << "2026-13-14-0930" << false;
    QTest::newRow("day 32") << "2026-12-32-0930" << false;
    QTest::newRow("colon") << "2026-12-14-09:30" << false;
    QTest::newRow("trailing text") << "2026-12-14-0930 copy" << false;
    QTest::newRow("date only") << "2026-12-14" << false;
    QTest::newRow("single digits") << "2026-1-4-9300" << false;
    QTest::newRow("word") << "Latest" << false;
}

void tst_RestoreBrowserView::snapshotNames()
{
    QFETCH(QString, name);
    QFETCH(bool, isSnapshot);
    QCOMPARE(SnapshotFolder::dateFromName(name).isValid(), isSnapshot);
}

void tst_RestoreBrowserView::readsFixtureBackup()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/Sorvane/Mac";
    QVERIFY(TestFiles::makeDir(root + "/Latest/Personal Files/Documents"));
    QVERIFY(TestFiles::makeDir(root + "/Reports"));
    // Listing order on disk is arbitrary; the result must be newest first across years.
    for (const char *name : {"2025-12-31-2359", "2026-03-01-0800", "2026-01-15-1200", "2024-07-04-0000"})
        QVERIFY(TestFiles::makeDir(root + "/Snapshots/" + name));
    QVERIFY(TestFiles::write(root + "/Snapshots/2026-06-01-1000", "a file, not a folder"));
    QVERIFY(TestFiles::makeDir(root + "/Snapshots/.2026-07-01-1000"));
    QVERIFY(TestFiles::makeDir(root + "/Snapshots/old stuff"));
    QVERIFY(TestFiles::makeDir(root + "/Snapshots/2026-02-30-1000"));

    const SnapshotFolder::Contents c = SnapshotFolder::read(QUrl::fromLocalFile(root));
    QVERIFY(c.latestURL.has_value());
    QCOMPARE(c.latestURL->toLocalFile(), root + "/Latest");
    QStringList names;
    for (const auto &s : c.snapshots)
        names << QFileInfo(s.folderURL.toLocalFile()).fileName();
    QCOMPARE(names, QStringList({"2026-03-01-0800", "2026-01-15-1200", "2025-12-31-2359", "2024-07-04-0000"}));
    QCOMPARE(c.snapshots.first().date, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
}

void tst_RestoreBrowserView::latestWithoutSnapshots_data()
{
    QTest::addColumn<QString>("latestKind");
    QTest::addColumn<bool>("hasLatest");
    QTest::newRow("folder") << "folder" << true;
    QTest::newRow("file named Latest") << "file" << true;
    QTest::newRow("none") << "none" << false;
}

void tst_RestoreBrowserView::latestWithoutSnapshots()
{
    QFETCH(QString, latestKind);
    QFETCH(bool, hasLatest);
    QTemporaryDir dir;
    if (latestKind == "folder")
        QVERIFY(TestFiles::makeDir(dir.path() + "/Latest"));
    else if (latestKind == "file")
        QVERIFY(TestFiles::write(dir.path() + "/Latest", "x"));
    // A file where the snapshot folder should be is read as no snapshots, not as a failure.
    QVERIFY(TestFiles::write(dir.path() + "/Snapshots", "x"));
    const SnapshotFolder::Contents c = SnapshotFolder::read(QUrl::fromLocalFile(dir.path()));
    QCOMPARE(c.latestURL.has_value(), hasLatest);
    QVERIFY(c.snapshots.isEmpty());
}

QTEST_GUILESS_MAIN(tst_RestoreBrowserView)
#include "tst_RestoreBrowserView.moc"
