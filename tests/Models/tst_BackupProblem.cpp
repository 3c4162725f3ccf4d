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
    QTest::addColumn<QString>("item"); // of the sources, where the failure was one item's
    // A drive that fails while the run writes its own record (the copy taken, then the drive
    // gives up) is the drive's fault, as it is when a file of the copy meets it.
    QTest::newRow("manifest, the drive fails")
        << Kind::manifestNotWritten << EIO << "The backup drive could not be written: Input/output error." << QString();
    QTest::newRow("report, the drive turned read-only")
        << Kind::reportNotWritten << EROFS << "The backup drive could not be written: Read-only file system."
        << QString();
    QTest::newRow("summary, the drive is full")
        << Kind::summaryNotWritten << ENOSPC << "The backup drive is full." << QString();
    // A record refused by a drive that works names the record.
    QTest::newRow("manifest, refused") << Kind::manifestNotWritten << EACCES
                                       << "The recovery manifest could not be written: Permission denied." << QString();
    QTest::newRow("report, refused") << Kind::jsonReportNotWritten << EPERM
                                     << "The backup's report could not be written: Operation not permitted."
                                     << QString();
    QTest::newRow("the copy not stored") << Kind::notStored << EIO
                                         << "The backup drive did not store the copy: Input/output error." << QString();
    // The limit of open files is the program's or the system's, wherever the copy met it.
    QTest::newRow("a file, the program's limit of open files")
        << Kind::notWritten << EMFILE
        << "\"f.txt\" could not be backed up: Sorvane may not open more files at once (Too many open files); the "
           "backup drive is not at fault. Raise the limit of open files (ulimit -n) and back up again."
        << "f.txt";
    QTest::newRow("the manifest, the system's limit of open files")
        << Kind::manifestNotWritten << ENFILE
        << "The system may not open more files at once (Too many open files in system); the backup drive is not at "
           "fault. Close some programs and back up again."
        << QString();
}

void tst_BackupProblem::failureWordsBlameWhatFailed()
{
    QFETCH(Kind, kind);
    QFETCH(int, errorNumber);
    QFETCH(QString, words);
    QFETCH(QString, item);
    QCOMPARE(BackupProblem::failureWords(kind, errorNumber, item, item.isEmpty() ? QString() : "/Dest/" + item), words);
}

QTEST_GUILESS_MAIN(tst_BackupProblem)
#include "tst_BackupProblem.moc"
