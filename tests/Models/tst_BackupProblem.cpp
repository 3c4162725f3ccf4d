#include "Models/BackupProblem.h"

#include <QTest>

#include <cerrno>

using Kind = BackupProblem::Kind;
Q_DECLARE_METATYPE(BackupProblem::Kind)

class tst_BackupProblem : public QObject
{
    Q_OBJECT

private slots:
    void failureWordsBlameWhatFailed_data();
    void failureWordsBlameWhatFailed();
};

void tst_BackupProblem::failureWordsBlameWhatFailed_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("words");
    // A drive that fails while the run writes its own record (the copy taken, then the drive
    // gives up) is the drive's fault, as it is when a file of the copy meets it.
    QTest::newRow("manifest, the drive fails")
        << Kind::manifestNotWritten << EIO << "The backup drive could not be written: Input/output error.";
    QTest::newRow("report, the drive turned read-only")
        << Kind::reportNotWritten << EROFS << "The backup drive could not be written: Read-only file system.";
    QTest::newRow("summary, the drive is full") << Kind::summaryNotWritten << ENOSPC << "The backup drive is full.";
    // A record refused by a drive that works names the record.
    QTest::newRow("manifest, refused") << Kind::manifestNotWritten << EACCES
                                       << "The recovery manifest could not be written: Permission denied.";
    QTest::newRow("report, refused") << Kind::jsonReportNotWritten << EPERM
                                     << "The backup's report could not be written: Operation not permitted.";
    QTest::newRow("the copy not stored") << Kind::notStored << EIO
                                         << "The backup drive did not store the copy: Input/output error.";
}

void tst_BackupProblem::failureWordsBlameWhatFailed()
{
    QFETCH(Kind, kind);
    QFETCH(int, errorNumber);
    QFETCH(QString, words);
    QCOMPARE(BackupProblem::failureWords(kind, errorNumber), words);
}

QTEST_GUILESS_MAIN(tst_BackupProblem)
#include "tst_BackupProblem.moc"
