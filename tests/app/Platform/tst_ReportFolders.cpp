/*
 * Checks how a path from a report becomes a folder to open. folderToOpen is run against a small
 * tree built fresh for each row in a temporary folder, with "@" in both columns replaced by that
 * folder's path. folderPart is a string case with no files behind it. In the table, a file gives
 * its folder, a missing path climbs to the nearest folder that exists, and relative or empty input
 * gives an empty string.
 */
#include "Platform/ReportFolders.h"

#include "TestHome.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_ReportFolders : public QObject
{
    Q_OBJECT

private slots:
    void folderToOpen_data();
    void folderToOpen();
    void folderPart_data();
    void folderPart();
};

// Paths are given relative to a fixture root ("@" stands for it) so the table reads plainly.
void tst_ReportFolders::folderToOpen_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("existing folder") << "@/backup/Latest"
                                     << "@/backup/Latest";
    QTest::newRow("final slash") << "@/backup/Latest/"
                                 << "@/backup/Latest";
    QTest::newRow("file opens its folder") << "@/backup/Latest/recovery-manifest.json"
                                           << "@/backup/Latest";
    QTest::newRow("script is never launched") << "@/backup/run.sh"
                                              << "@/backup";
    QTest::newRow("missing opens parent") << "@/backup/Gone"
                                          << "@/backup";
    // Gone, deeper and still do not exist, so the answer climbs three levels to backup, the
    // nearest folder that does.
    QTest::newRow("missing several levels") << "@/backup/Gone/deeper/still"
                                            << "@/backup";
    QTest::newRow("dot segments cleaned") << "@/backup/Latest/../Latest/./"
                                          << "@/backup/Latest";
    QTest::newRow("empty") << ""
                           << "";
    // A relative path gives an empty result, as does a bare word such as the text a failed
    // manifest leaves.
    QTest::newRow("relative") << "backup/Latest"
                              << "";
    QTest::newRow("manifest failure text") << "Failed"
                                           << "";
    // The root has no parent to climb to and is returned as it is.
    QTest::newRow("root") << "/"
                          << "/";
}

void tst_ReportFolders::folderToOpen()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // A new temporary folder for each row, so no row sees another's files.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(TestFiles::makeDir(dir.path() + "/backup/Latest"));
    QVERIFY(TestFiles::write(dir.path() + "/backup/Latest/recovery-manifest.json", "{}"));
    QVERIFY(TestFiles::write(dir.path() + "/backup/run.sh", "#!/bin/sh\n"));
    // The placeholder is swapped in both columns, so the expected paths match the real temporary
    // location; rows without "@" are unchanged.
    path.replace("@", dir.path());
    expected.replace("@", dir.path());
    QCOMPARE(ReportFolders::folderToOpen(path), expected);
}

void tst_ReportFolders::folderPart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("manifest") << "/Volumes/B/Sorvane/Mac/Latest/recovery-manifest.json"
                              << "/Volumes/B/Sorvane/Mac/Latest";
    QTest::newRow("no slash") << "Failed"
                              << "";
    // A single slash at the start keeps the root rather than giving an empty string.
    QTest::newRow("top level") << "/x"
                               << "/";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_ReportFolders::folderPart()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ReportFolders::folderPart(path), expected);
}

QTEST_GUILESS_MAIN(tst_ReportFolders)
#include "tst_ReportFolders.moc"
