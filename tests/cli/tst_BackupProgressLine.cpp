#include "BackupProgressLine.h"
#include "StdoutCapture.h"

#include <QTest>

namespace {
BackupProgress progress(qint64 copied, qint64 skipped, qint64 estimate, qint64 bytes, const QString &file)
{
    BackupProgress p;
    p.filesCopied = copied;
    p.filesSkipped = skipped;
    p.totalFilesEstimate = estimate;
    p.bytesCopied = bytes;
    p.currentFile = file;
    return p;
}
}

class tst_BackupProgressLine : public QObject
{
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void redrawsAreLimited();
    void holdsNoShareOfTheErrorList();
    void drawsTheFinishing();
};

void tst_BackupProgressLine::line_data()
{
    QTest::addColumn<BackupProgress>("progress");
    QTest::addColumn<QString>("expected");
    const QString pad37(37, u' ');
    QTest::newRow("nothing known yet") << BackupProgress() << "\r[ 0/0 ] 0.0% | Zero KB | " + QString(40, u' ');
    QTest::newRow("skipped files count toward the percentage")
        << progress(1, 1, 3, 1500, "a.txt") << "\r[ 1/3 ] 66.7% | 2 KB | a.txt" + QString(35, u' ');
    QTest::newRow("short name padded") << progress(4, 0, 8, 0, "abc") << "\r[ 4/8 ] 50.0% | Zero KB | abc" + pad37;
    QTest::newRow("beyond the estimate stops at 100")
        << progress(9, 3, 10, 2500000, "x") << "\r[ 9/10 ] 100.0% | 2.5 MB | x" + QString(39, u' ');
    QTest::newRow("long name cut to 40") << progress(1, 0, 1, 1, QString(50, u'n'))
                                         << "\r[ 1/1 ] 100.0% | 1 byte | " + QString(40, u'n');
    QTest::newRow("control characters in a name")
        << progress(0, 0, 2, 0, "bad\x1b[2Jname") << "\r[ 0/2 ] 0.0% | Zero KB | bad?[2Jname" + QString(29, u' ');
    // Once every file is copied, a long wait for the drive must not look like a hang.
    BackupProgress finishing = progress(2, 0, 2, 2500000, "last.mov");
    finishing.finishing = true;
    finishing.bytesLeftToWrite = 1500000;
    QTest::newRow("finishing, with what is left to write")
        << finishing << "\r[ 2/2 ] 100.0% | 2.5 MB | Finishing\u2026 1.5 MB left to write" + QString(9, u' ');
    finishing.bytesLeftToWrite = -1;
    QTest::newRow("finishing, with nothing known of what is left")
        << finishing << "\r[ 2/2 ] 100.0% | 2.5 MB | Finishing\u2026" + QString(30, u' ');
}

void tst_BackupProgressLine::line()
{
    QFETCH(BackupProgress, progress);
    QFETCH(QString, expected);
    QCOMPARE(backupProgressLine(progress), expected);
}

void tst_BackupProgressLine::redrawsAreLimited()
{
    StdoutCapture captured;
    ProgressLinePrinter printer;
    QElapsedTimer clock;
    clock.start();
    printer.update(progress(0, 0, 1000, 0, "first"));
    for (int i = 1; i <= 1000; ++i)
        printer.update(progress(i, 0, 1000, i, QStringLiteral("file%1").arg(i)));
    if (clock.elapsed() < ProgressLinePrinter::kMinimumIntervalMs)
        QCOMPARE(printer.drawCount(), 1); // the burst is held back...
    // ...and its newest value still reaches the screen shortly after.
    QTRY_VERIFY(printer.drawCount() >= 2);
    QVERIFY(captured.written().endsWith(backupProgressLine(progress(1000, 0, 1000, 1000, "file1000")).toUtf8()));

    const int before = printer.drawCount();
    printer.finish(progress(1000, 5, 1000, 2000, "done"));
    printer.update(progress(1, 1, 1, 1, "late"));
    QCOMPARE(printer.drawCount(), before + 1);
    QVERIFY(captured.written().endsWith(backupProgressLine(progress(1000, 5, 1000, 2000, "done")).toUtf8()));
}

// The engine appends to its error list after every failing file: a printer holding a share of
// that list would make each append copy all of it, and a run over many unreadable files would
// slow down with the square of their number.
void tst_BackupProgressLine::holdsNoShareOfTheErrorList()
{
    StdoutCapture captured;
    ProgressLinePrinter printer;
    BackupProgress engineSide = progress(0, 1, 10, 0, "");
    engineSide.errors << "Skip a: Not a regular file";
    printer.update(engineSide);
    engineSide.errors << "Skip b: Not a regular file";
    printer.update(engineSide);
    QVERIFY(engineSide.errors.isDetached());
    printer.finish(engineSide);
    QVERIFY(engineSide.errors.isDetached());
}

// The printer keeps only some fields of each value: the finishing must be among them, or a long
// wait for the drive at the end would leave the last file's line standing as if it hung.
void tst_BackupProgressLine::drawsTheFinishing()
{
    StdoutCapture captured;
    ProgressLinePrinter printer;
    BackupProgress finishing = progress(3, 0, 3, 3000, "last.txt");
    finishing.finishing = true;
    finishing.bytesLeftToWrite = 2500000;
    printer.finish(finishing);
    QVERIFY(captured.written().endsWith(QString("Finishing\u2026 2.5 MB left to write" + QString(9, u' ')).toUtf8()));
}

QTEST_GUILESS_MAIN(tst_BackupProgressLine)
#include "tst_BackupProgressLine.moc"
