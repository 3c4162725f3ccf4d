/*
 * Checks the report writer: the Markdown text it builds from a report, the stamp that names its
 * files, writing the JSON and Markdown pair into a folder, and what it does when names are taken
 * or the disk fails. Every test builds its report with sampleReport and varies only the start,
 * duration, sources and errors. LocalZone holds a time zone for one test's scope, and
 * ScopedFileSystemCalls swaps in a failing sync call for the scope it lives in. Failures are
 * checked two ways: through the error text from write, and through the report that
 * writeTellingFailures hands back.
 */
#include "Models/BackupOutcome.h"
#include "ScopedFileSystemCalls.h"
#include "Services/BackupReportWriter.h"
#include "TestHome.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The counts stay fixed at 12 copied, 3 skipped and 1500000 bytes. The end is the start plus the
// seconds cut to whole milliseconds, so 83.25 gives 83250 ms.
BackupReport sampleReport(const QDateTime &start, double seconds, const QStringList &sources, const QStringList &errors)
{
    return BackupReport(QUuid::createUuid(), start, start.addMSecs(qint64(seconds * 1000)), sources, "/Volumes/Backup",
                        "/Volumes/Backup/Sorvane/Mac/Latest/Personal Files", 12, 3, 1500000, errors,
                        "/Volumes/Backup/Sorvane/Mac/Latest/recovery-manifest.json");
}

// Switches the process's local time zone for one test.
class LocalZone
{
public:
    // TZ is saved before it is overwritten, and tzset makes the C library read the new zone before
    // any local time is taken.
    explicit LocalZone(const QByteArray &zone) : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    // Putting the saved TZ back at the end of the scope lets later tests run in the zone the
    // process began with.
    ~LocalZone()
    {
        qputenv("TZ", m_saved);
        ::tzset();
    }

private:
    QByteArray m_saved;
};

}

class tst_BackupReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void markdownLayout();
    void markdownEdges_data();
    void markdownEdges();
    void markdownTellsNotesApart();
    void stampAcrossAYearBoundaryInAnotherZone();
    void writesBothFilesAndKeepsAnEarlierReportOfTheSameSecond();
    void takesTheNextFreePairOfNames_data();
    void takesTheNextFreePairOfNames();
    void failures();
    void tellsWhichFileWasWritten_data();
    void tellsWhichFileWasWritten();
};

void tst_BackupReportWriter::markdownLayout()
{
    // The Date line shows the end, not the start: 14:05:06 plus 83.25 s is 14:06:29.25, printed to
    // the second. The Duration line keeps one decimal, so 83.25 prints as 83.2. The 1500000 bytes
    // show as 1.5 MB, counted in steps of 1000.
    const QDateTime start = QDateTime(QDate(2026, 3, 4), QTime(14, 5, 6), Qt::UTC);
    const QString md = BackupReportWriter::generateMarkdown(
        sampleReport(start, 83.25, {"/Users/me/Documents", "/Users/me/My Pictures"},
                     {"Skip a.txt: Permission denied"}));
    const QString expected = "# Sorvane Backup Report\n"
                             "\n"
                             "**Date:** March 4, 2026 at 2:06:29 PM\n"
                             "**Duration:** 83.2s\n"
                             "\n"
                             "## Sources\n"
                             "- `/Users/me/Documents`\n"
                             "- `/Users/me/My Pictures`\n"
                             "\n"
                             "## Destination\n"
                             "`/Volumes/Backup`\n"
                             "\n"
                             "## Summary\n"
                             "\n"
                             "| Metric | Value |\n"
                             "|--------|-------|\n"
                             "| Files Copied | 12 |\n"
                             "| Files Skipped | 3 |\n"
                             "| Data Copied | 1.5 MB |\n"
                             "| Errors | 1 |\n"
                             "\n"
                             "## Recovery Manifest\n"
                             "`/Volumes/Backup/Sorvane/Mac/Latest/recovery-manifest.json`\n"
                             "\n"
                             "## Skipped / Errors\n"
                             "- Skip a.txt: Permission denied";
    // The whole text is compared, so any change to a heading, blank line or table row fails this
    // test.
    QCOMPARE(md, expected);
}

void tst_BackupReportWriter::markdownEdges_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("errorCount");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("mustContain");
    QTest::addColumn<QString>("tail");
    // With no sources the Sources heading stands over empty lines. The tail is "- _None_" because
    // the Skipped / Errors list is empty.
    QTest::newRow("no sources") << QStringList() << 0 << 1.0 << "## Sources\n\n\n## Destination\n"
                                << "- _None_";
    QTest::newRow("no errors") << QStringList{"/a"} << 0 << 1.0 << "| Errors | 0 |"
                               << "## Skipped / Errors\n- _None_";
    // The Errors row counts all 25, but the list stops at the twentieth; the check at the end of
    // markdownEdges proves "error 21" is not listed.
    QTest::newRow("25 errors, 20 listed") << QStringList{"/a"} << 25 << 1.0 << "| Errors | 25 |"
                                          << "- error 19\n- error 20";
    // 0.04 s rounds to one decimal as 0.0s, so a very short run never shows as blank.
    QTest::newRow("tiny duration") << QStringList{"/a"} << 0 << 0.04 << "**Duration:** 0.0s\n"
                                   << "- _None_";
}

void tst_BackupReportWriter::markdownEdges()
{
    QFETCH(QStringList, sources);
    QFETCH(int, errorCount);
    QFETCH(double, seconds);
    QFETCH(QString, mustContain);
    QFETCH(QString, tail);
    QStringList errors;
    // Errors are numbered from 1, so "error 20" is the twentieth entry and the last one the list
    // may show.
    for (int i = 1; i <= errorCount; ++i)
        errors << QString("error %1").arg(i);
    const QString md = BackupReportWriter::generateMarkdown(
        sampleReport(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), seconds, sources, errors));
    QVERIFY2(md.contains(mustContain), qPrintable(md));
    QVERIFY2(md.endsWith(tail), qPrintable(md));
    QVERIFY(!md.contains("error 21"));
}

// The run's housekeeping is no error: the count and the list leave it out, and it is told after
// them, as the tool's report tells it.
void tst_BackupReportWriter::markdownTellsNotesApart()
{
    // The Errors row must read 1, not 2, and the note must come last under Notes, after the list.
    const QString note = "Removed 2 leftover temporary files of interrupted copies from /v/Latest";
    const QString md = BackupReportWriter::generateMarkdown(
        sampleReport(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), 1, {"/a"}, {note, "Skip a.txt: denied"}));
    QVERIFY2(md.contains("| Errors | 1 |\n"), qPrintable(md));
    QVERIFY2(md.endsWith("## Skipped / Errors\n- Skip a.txt: denied\n\n## Notes\n- " + note), qPrintable(md));
}

void tst_BackupReportWriter::stampAcrossAYearBoundaryInAnotherZone()
{
    LocalZone zone("Asia/Tokyo");
    // The stamp drops the 700 ms and uses the UTC date whether it is given UTC or local time. The
    // end, one second later, is 00:00:00.7 UTC on January 1, which is 9:00 AM in Tokyo (UTC+9).
    const QDateTime start = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 700), Qt::UTC);
    QCOMPARE(BackupReportWriter::stamp(start), QString("20261231-235959"));
    QCOMPARE(BackupReportWriter::stamp(start.toLocalTime()), QString("20261231-235959"));
    // The Markdown names the run by its end, where the user is: already the next year in Tokyo,
    // a second later in UTC too, while the stamp keeps the start.
    const QString md = BackupReportWriter::generateMarkdown(sampleReport(start, 1, {}, {}));
    QVERIFY2(md.contains("**Date:** January 1, 2027 at 9:00:00 AM\n"), qPrintable(md));
}

void tst_BackupReportWriter::writesBothFilesAndKeepsAnEarlierReportOfTheSameSecond()
{
    QTemporaryDir dir;
    const QDateTime start = QDateTime(QDate(2026, 7, 8), QTime(9, 10, 11, 250), Qt::UTC);
    const BackupReport first = sampleReport(start, 2.5, {"/a/b"}, {});
    QString error;
    // write hands back the two file URLs, or nothing with the reason in error. The names come from
    // the stamp of the start.
    const auto files = BackupReportWriter::write(first, dir.path(), &error);
    QVERIFY2(files, qPrintable(error));
    QCOMPARE(files->json.toLocalFile(), dir.path() + "/backup-report-20260708-091011.json");
    QCOMPARE(files->md.toLocalFile(), dir.path() + "/backup-report-20260708-091011.md");

    const QByteArray json = TestFiles::read(files->json.toLocalFile());
    // These order checks only hold if the keys come out in alphabetical order.
    QVERIFY(json.indexOf("\"bytesCopied\"") < json.indexOf("\"completedAt\""));
    QVERIFY(json.indexOf("\"sourcePaths\"") < json.indexOf("\"startedAt\""));
    // The slashes in a path are written escaped as \/ in the JSON text.
    QVERIFY(json.contains("\"\\/a\\/b\""));
    const auto decoded = BackupReport::fromJson(QJsonDocument::fromJson(json).object());
    QVERIFY(decoded);
    QCOMPARE(decoded->id, first.id);
    // The milliseconds are lost on the way back: 11.250 is read as 11 and the end, 13.750, as 13,
    // which makes a duration of 2.0.
    QCOMPARE(decoded->startedAt, QDateTime(QDate(2026, 7, 8), QTime(9, 10, 11), Qt::UTC));
    QCOMPARE(decoded->durationSeconds(), 2.0); // whole seconds after the round trip (11 to 13)

    // A second run in the same second: the first report stays whole, the second takes the next
    // pair of names.
    const QByteArray firstMd = TestFiles::read(files->md.toLocalFile());
    const BackupReport second = sampleReport(start.addMSecs(500), 1, {"/later"}, {});
    // A trailing slash on the folder makes no difference to the names chosen.
    const auto secondFiles = BackupReportWriter::write(second, dir.path() + "/");
    QVERIFY(secondFiles);
    QCOMPARE(secondFiles->json.toLocalFile(), dir.path() + "/backup-report-20260708-091011-2.json");
    QCOMPARE(secondFiles->md.toLocalFile(), dir.path() + "/backup-report-20260708-091011-2.md");
    // Counting hidden files too proves no temporary file stays behind after the two writes.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    QCOMPARE(TestFiles::read(files->json.toLocalFile()), json);
    QCOMPARE(TestFiles::read(files->md.toLocalFile()), firstMd);
    QVERIFY(TestFiles::read(secondFiles->md.toLocalFile()).contains("`/later`"));
}

void tst_BackupReportWriter::takesTheNextFreePairOfNames_data()
{
    QTest::addColumn<QStringList>("present"); // suffixes after "backup-report-20260708-091011"
    QTest::addColumn<QString>("taken");
    QTest::newRow("an earlier pair") << QStringList{".json", ".md"} << "-2";
    // The pair shares one name, so a file left alone takes its partner's name too.
    QTest::newRow("only an earlier Markdown file") << QStringList{".md"} << "-2";
    QTest::newRow("only an earlier JSON file") << QStringList{".json"} << "-2";
    QTest::newRow("two earlier pairs") << QStringList{".json", ".md", "-2.json", "-2.md"} << "-3";
    // The writer takes the lowest free suffix, -2, even though -3 is already taken; it does not
    // count on from the highest.
    QTest::newRow("a free pair between taken ones") << QStringList{".json", ".md", "-3.json"} << "-2";
    // A trailing '>' marks a symbolic link to a file that does not exist. The link still takes the
    // name, and it is not followed: "nowhere" is never created.
    QTest::newRow("a link to nothing at the name") << QStringList{".json>"} << "-2";
}

void tst_BackupReportWriter::takesTheNextFreePairOfNames()
{
    QFETCH(QStringList, present);
    QFETCH(QString, taken);
    QTemporaryDir dir;
    const QString base = dir.path() + "/backup-report-20260708-091011";
    QHash<QString, QByteArray> before;
    for (const QString &suffix : present) {
        // For a link, chopped(1) drops the '>'. The link goes into no before entry, because there
        // is no content to compare later.
        if (suffix.endsWith('>')) {
            QVERIFY(QFile::link(dir.path() + "/nowhere", base + suffix.chopped(1)));
            continue;
        }
        QVERIFY(TestFiles::write(base + suffix, "earlier " + suffix.toUtf8()));
        before.insert(base + suffix, "earlier " + suffix.toUtf8());
    }
    const BackupReport report = sampleReport(QDateTime(QDate(2026, 7, 8), QTime(9, 10, 11), Qt::UTC), 1, {"/new"}, {});
    const auto files = BackupReportWriter::write(report, dir.path());
    QVERIFY(files);
    QCOMPARE(files->json.toLocalFile(), base + taken + ".json");
    QCOMPARE(files->md.toLocalFile(), base + taken + ".md");
    QVERIFY(TestFiles::read(files->md.toLocalFile()).contains("`/new`"));
    // Every earlier file must still hold exactly what it held before the write.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(TestFiles::read(it.key()), it.value());
    QVERIFY(!QFileInfo::exists(dir.path() + "/nowhere"));
}

void tst_BackupReportWriter::failures()
{
    QTemporaryDir dir;
    const BackupReport report = sampleReport(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC), 1, {}, {});
    QString error;
    // A folder that does not exist makes the write fail with a reason, and the writer does not
    // create it.
    QVERIFY(!BackupReportWriter::write(report, dir.path() + "/missing", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.path() + "/missing"));

    // A folder in the Markdown file's place is an earlier report's name taken: it stays, and
    // the pair takes the next names.
    QVERIFY(TestFiles::makeDir(dir.path() + "/r/backup-report-20260203-040506.md/inside"));
    error.clear();
    QVERIFY(BackupReportWriter::write(report, dir.path() + "/r", &error));
    QVERIFY(QFileInfo(dir.path() + "/r/backup-report-20260203-040506.md/inside").isDir());
    QVERIFY(!QFileInfo::exists(dir.path() + "/r/backup-report-20260203-040506.json"));
    QVERIFY(QFileInfo(dir.path() + "/r/backup-report-20260203-040506-2.json").isFile());
    QVERIFY(QFileInfo(dir.path() + "/r/backup-report-20260203-040506-2.md").isFile());

    // A disk that cannot confirm the data: an error, and nothing left behind.
    QVERIFY(TestFiles::makeDir(dir.path() + "/s"));
    Platform::FileSystemCalls unconfirmed;
    // Each sync fails with EIO, so the data can never be confirmed as on the disk.
    unconfirmed.sync = [](int) {
        errno = EIO;
        return -1;
    };
    error.clear();
    bool written = false;
    {
        ScopedFileSystemCalls calls(unconfirmed);
        written = BackupReportWriter::write(report, dir.path() + "/s", &error).has_value();
    }
    QVERIFY(!written);
    // The error names the JSON file, the first one written, followed by the system's text for EIO.
    QCOMPARE(error, "Cannot write \"" + dir.path() + "/s/backup-report-20260203-040506.json\": Input/output error");
    // Hidden entries are listed too, so this proves no temporary or partial file is left behind.
    QCOMPARE(QDir(dir.path() + "/s").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void tst_BackupReportWriter::tellsWhichFileWasWritten_data()
{
    QTest::addColumn<int>("failing"); // which file's write fails: 1 the JSON report, 2 its summary
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<int>("failure");    // the system's error of the failing write
    QTest::addColumn<QString>("reason"); // the run's failure told from it
    const QString failing = QStringLiteral("The backup drive could not be written: Input/output error.");
    const QString full = QStringLiteral("The backup drive is full.");
    QTest::newRow("the JSON report fails") << 1 << false << true << EIO << failing;
    QTest::newRow("the summary fails") << 2 << true << false << EIO << failing;
    QTest::newRow("the JSON report meets a full drive") << 1 << false << true << ENOSPC << full;
    QTest::newRow("the summary meets a full drive") << 2 << true << false << ENOSPC << full;
}

// The kept report tells which of its two files is on the drive, so that no screen calls the
// other one missing.
void tst_BackupReportWriter::tellsWhichFileWasWritten()
{
    QFETCH(int, failing);
    QFETCH(bool, json);
    QFETCH(bool, summary);
    QFETCH(int, failure);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const BackupReport report = sampleReport(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC), 1, {}, {});
    Platform::FileSystemCalls failingFile;
    int files = 0;
    // Only regular files are counted, so syncs of folders go through. The nth file's sync fails: 1
    // is the JSON report and 2 the Markdown, which shows the JSON is synced first.
    failingFile.sync = [&](int fd) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ++files == failing) {
            errno = failure;
            return -1;
        }
        return 0;
    };
    // writeTellingFailures takes an open descriptor of the folder as well as its path. This test
    // owns the descriptor and closes it after the call.
    const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    BackupReportWriter::Written written;
    {
        ScopedFileSystemCalls calls(failingFile);
        written = BackupReportWriter::writeTellingFailures(report, fd, dir.path());
    }
    ::close(fd);
    // files stays empty when either write fails, even when one of the two files is left on the
    // drive.
    QVERIFY(!written.files);
    const BackupOutcome::ReportFiles told = BackupOutcome::reportFilesWritten(written.report);
    QCOMPARE(told.json, json);
    QCOMPARE(told.summary, summary);
    QCOMPARE(BackupOutcome::of(written.report), BackupOutcome::Kind::failed);
    // ENOSPC reads as a full drive, while EIO is told as a write failure along with the system's
    // text.
    QCOMPARE(written.report.failureReason, reason);
    QCOMPARE(QFileInfo::exists(dir.path() + "/backup-report-20260203-040506.json"), json);
    QCOMPARE(QFileInfo::exists(dir.path() + "/backup-report-20260203-040506.md"), summary);
}

QTEST_GUILESS_MAIN(tst_BackupReportWriter)
#include "tst_BackupReportWriter.moc"
