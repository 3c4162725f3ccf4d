/*
 * Checks the status, report and preflight commands, and backup when nothing is configured, against
 * configurations written into a test home: their texts byte for byte, the keys and values of their
 * JSON, and their exit statuses. Most tests run the tool as a separate process through runSorvane;
 * two call SorvaneCLI::printStatus in this process under a StdoutCapture. init removes the
 * configuration before every test function, so each one starts unconfigured and writes what it
 * needs with writeConfig, while initTestCase builds the fixture folders once. report() fixes the
 * numbers that the expected texts rely on, lastRun wraps such a report with the destination, and
 * fill puts the fixture root in place of each '@'.
 */
#include "CliFixtures.h"
#include "CliRunner.h"
#include "HostileFile.h"
#include "SorvaneCLI.h"
#include "StdoutCapture.h"
#include "TestHome.h"
#include "UnreadableSettings.h"

#include "Platform/Json/JsonPrettyEncoder.h"

#include "Platform/Text/DateText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {
// On bad input the bytes are logged and document.object() still returns, empty for a non-object,
// so the comparisons that follow fail with the offending output in the log.
QJsonObject parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning("not a JSON object: %s", bytes.constData());
    return document.object();
}
}

// status, report and preflight: their texts byte for byte, their JSON and their exit statuses.
class tst_StatusCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void nothingConfigured_data();
    void nothingConfigured();
    void statusText();
    void statusDateWithoutReport();
    void statusJson();
    void reportText();
    void reportWarnings_data();
    void reportWarnings();
    void reportJson();
    void outcomeOfTheLastRun_data();
    void outcomeOfTheLastRun();
    void lastBackupAndLastRun_data();
    void lastBackupAndLastRun();
    void preflight_data();
    void preflight();
    void foreignConfigIsRefused_data();
    void foreignConfigIsRefused();
    void unreadableConfigIsTold_data();
    void unreadableConfigIsTold();
    void jsonAnswersAreJsonOnly_data();
    void jsonAnswersAreJsonOnly();
    void reportKeepsNotesApart_data();
    void reportKeepsNotesApart();
    void reportLineOfARunWithoutReportFiles_data();
    void reportLineOfARunWithoutReportFiles();

private:
    BackupReport report(const QStringList &errors, double durationSeconds = 12) const;
    // A configuration whose last report, of a run to the test's destination, holds `errors`.
    AppConfiguration lastRun(const QStringList &errors) const;
    // Every '@' is replaced, so an expected text cannot hold a literal '@'; m_root must be set
    // first, which initTestCase does.
    QString fill(QString text) const { return text.replace(u'@', m_root); }

    TestHome m_home;
    QString m_root;
};

void tst_StatusCommands::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The fixture root holds an empty destination folder and one source file; Documents gets a
    // file in the home itself, where recommended folders are resolved.
    m_root = m_home.path() + "/fixture";
    QVERIFY(TestFiles::makeDir(m_root + "/dest"));
    QVERIFY(TestFiles::write(m_root + "/src/a.txt", "hello"));
    QVERIFY(TestFiles::write(m_home.path() + "/Documents/b.txt", "world"));
}

void tst_StatusCommands::init()
{
    removeConfig(m_home);
}

BackupReport tst_StatusCommands::report(const QStringList &errors, double durationSeconds) const
{
    const QDateTime started = utc(2026, 12, 14, 9, 30, 0);
    const QString machine = m_root + "/dest/Sorvane/host";
    // Start is fixed at 09:30:00 UTC and the end is start plus the duration in whole milliseconds:
    // the default 12 s ends at 09:30:12, 7200 s at 11:30:00 and -3 s before the start. The report
    // claims 42 files copied, 3 skipped and 1500000 bytes, shown as "1.5 MB" in the texts.
    return BackupReport(QUuid::createUuid(), started, started.addMSecs(qint64(durationSeconds * 1000)),
                        {m_root + "/src"}, m_root + "/dest", machine + "/Latest/Personal Files", 42, 3, 1500000, errors,
                        machine + "/Latest/recovery-manifest.json");
}

void tst_StatusCommands::nothingConfigured_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("exitCode");
    // Unconfigured status, preflight and backup end with status 3; report with no report ends with
    // 1, and its JSON form still prints an empty object.
    QTest::newRow("status") << QStringList{"status"}
                            << "Sorvane is not configured yet. Run 'sorvane help' for config commands.\n"
                            << 3;
    QTest::newRow("report") << QStringList{"report"} << "No reports available. Run a backup first.\n" << 1;
    QTest::newRow("report --json") << QStringList{"report", "--json"} << "{}\n" << 1;
    QTest::newRow("preflight") << QStringList{"preflight"}
                               << "Error: Destination not configured. Run 'sorvane help' for config commands.\n"
                               << 3;
    // A fixed text, byte for byte, not the pretty form of the other answers: scripts match it.
    QTest::newRow("preflight --json") << QStringList{"preflight", "--json"} << "{\"error\": \"Not configured\"}\n" << 3;
    QTest::newRow("backup") << QStringList{"backup", "--yes"}
                            << "Error: Destination not configured. Run 'sorvane help' for config commands.\n"
                            << 3;
}

void tst_StatusCommands::nothingConfigured()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QFETCH(int, exitCode);
    const CliRun run = runSorvane(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.text(), expected);
    QCOMPARE(run.exitCode, exitCode);
}

AppConfiguration tst_StatusCommands::lastRun(const QStringList &errors) const
{
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.lastReport = report(errors);
    return config;
}

void tst_StatusCommands::statusText()
{
    // Three protected folders: the custom one listed by its folder name, then the two named ones,
    // Photos Library under its library bundle's name. One error makes the run "Completed with
    // Warnings", and the date is built with the same formatter so the comparison holds in any
    // locale.
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.customSources = {sourceAt(m_root + "/src")};
    config.enabledRecommendedFolders = {"Documents", "Photos Library"};
    config.lastReport = report({"Skip x: denied"});
    config.lastBackupTime = config.lastReport->completedAt;
    QVERIFY(writeConfig(m_home, config));

    const CliRun run = runSorvane({"status"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.text(), fill("\n=== Sorvane Status ===\n"
                              "Destination: @/dest\n"
                              "\nProtected Folders (3):\n"
                              " - src\n"
                              " - Documents\n"
                              " - Photos Library.photoslibrary\n"
                              "\nLatest Backup:\n"
                              " Date:   ")
                             + Platform::DateText::mediumDateShortTime(*config.lastBackupTime)
                             + fill("\n Status: Completed with Warnings\n"
                                    " Size:   1.5 MB\n"
                                    " Report: @/dest/Sorvane/host/Reports\n"
                                    "\n"));
}

void tst_StatusCommands::statusDateWithoutReport()
{
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    // A last backup time with no report: the date is shown, the status says there are no backups,
    // and the Protected Folders count is 0.
    config.lastBackupTime = utc(2026, 3, 1, 8, 0, 0);
    QVERIFY(writeConfig(m_home, config));

    const CliRun run = runSorvane({"status"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.text().contains("\nProtected Folders (0):\n\nLatest Backup:\n"));
    QVERIFY(run.text().endsWith(" Date:   " + Platform::DateText::mediumDateShortTime(*config.lastBackupTime)
                                + "\n Status: No backups yet\n\n"));

    // Without a report there is no last backup to tell of in JSON either.
    const CliRun json = runSorvane({"status", "--json"});
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(sortedKeys(parseObject(json.output)), (QStringList{"destination", "isConfigured", "sources"}));
}

void tst_StatusCommands::statusJson()
{
    // Not configured: still an answer, and still success.
    CliRun run = runSorvane({"status", "--json"});
    QCOMPARE(run.exitCode, 0);
    QJsonObject status = parseObject(run.output);
    QCOMPARE(sortedKeys(status), (QStringList{"isConfigured", "sources"}));
    QCOMPARE(status.value("isConfigured"), QJsonValue(false));
    QCOMPARE(status.value("sources").toArray(), QJsonArray());

    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    // The custom source is made with false as its second argument and is still listed first in
    // sources, before the Documents folder.
    config.customSources = {sourceAt(m_root + "/src", false)};
    config.enabledRecommendedFolders = {"Documents"};
    config.lastReport = report({});
    QVERIFY(writeConfig(m_home, config));

    run = runSorvane({"status", "--json"});
    QCOMPARE(run.exitCode, 0);
    status = parseObject(run.output);
    QCOMPARE(sortedKeys(status), (QStringList{"destination", "isConfigured", "lastBackup", "sources"}));
    QCOMPARE(status.value("destination").toString(), m_root + "/dest");
    QCOMPARE(status.value("sources").toArray(), (QJsonArray{m_root + "/src", m_home.path() + "/Documents"}));
    const QJsonObject last = status.value("lastBackup").toObject();
    QCOMPARE(sortedKeys(last), (QStringList{"bytesCopied", "date", "filesCopied", "status"}));
    QCOMPARE(last.value("status").toString(), QStringLiteral("completed"));
    QCOMPARE(last.value("filesCopied").toInteger(), 42);
    QCOMPARE(last.value("bytesCopied").toInteger(), 1500000);
    // The date is completedAt in whole seconds since the epoch, read back as a JSON number.
    QCOMPARE(last.value("date").toDouble(), double(config.lastReport->completedAt.toSecsSinceEpoch()));

    // One error in the same report turns the status key to completed_with_warnings.
    config.lastReport = report({"one"});
    QVERIFY(writeConfig(m_home, config));
    run = runSorvane({"status", "--json"});
    QCOMPARE(parseObject(run.output).value("lastBackup").toObject().value("status").toString(),
             QStringLiteral("completed_with_warnings"));
}

void tst_StatusCommands::reportText()
{
    AppConfiguration config;
    config.lastReport = report({});
    QVERIFY(writeConfig(m_home, config));
    const CliRun run = runSorvane({"report"});
    QCOMPARE(run.exitCode, 0);
    // The duration is printed with one decimal, the date is taken from completedAt, and the
    // manifest and personal files paths come straight from the report.
    QCOMPARE(run.text(), "\n=== Latest Backup Report ===\n"
                         "Date:      "
                             + Platform::DateText::mediumDateShortTime(config.lastReport->completedAt)
                             + fill("\nDuration:  12.0s\n"
                                    "Dest:      @/dest\n"
                                    "Status:    Completed\n"
                                    "\nStats:\n"
                                    " - Copied:  42 files (1.5 MB)\n"
                                    " - Skipped: 3 files\n"
                                    "\nPaths:\n"
                                    " Manifest: @/dest/Sorvane/host/Latest/recovery-manifest.json\n"
                                    " Files:    @/dest/Sorvane/host/Latest/Personal Files\n\n"));
}

void tst_StatusCommands::reportWarnings_data()
{
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("expectedPart");
    // With seven errors only the first five are numbered and the rest are counted in one line: 7 -
    // 5 = 2 more.
    QTest::newRow("seven errors: five shown, two more")
        << QStringList{"e1", "e2", "e3", "e4", "e5", "e6", "e7"} << 12.0
        << "\nWarnings/Errors (7):\n 1. e1\n 2. e2\n 3. e3\n 4. e4\n 5. e5\n ... and 2 more.\n\nPaths:\n";
    QTest::newRow("five errors: no more line")
        << QStringList{"e1", "e2", "e3", "e4", "e5"} << 12.0
        << "\nWarnings/Errors (5):\n 1. e1\n 2. e2\n 3. e3\n 4. e4\n 5. e5\n\nPaths:\n";
    // ESC and BEL are each printed as '?', so an error text cannot send terminal control
    // sequences.
    QTest::newRow("control characters in an error")
        << QStringList{"Skip \x1b]0;x\x07: denied"} << 1.0 << "\nWarnings/Errors (1):\n 1. Skip ?]0;x?: denied\n";
    QTest::newRow("negative duration") << QStringList{} << -3.0 << "Duration:  -3.0s\n";
    // A run is named by its end, as status, the window and the report files name it.
    QTest::newRow("date of a long run") << QStringList{} << 7200.0
                                        << "Date:      "
                                               + Platform::DateText::mediumDateShortTime(utc(2026, 12, 14, 11, 30, 0))
                                               + "\nDuration:  7200.0s\n";
}

void tst_StatusCommands::reportWarnings()
{
    QFETCH(QStringList, errors);
    QFETCH(double, duration);
    QFETCH(QString, expectedPart);
    AppConfiguration config;
    config.lastReport = report(errors, duration);
    QVERIFY(writeConfig(m_home, config));
    const CliRun run = runSorvane({"report"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.text().contains(expectedPart), qPrintable(run.text()));
}

void tst_StatusCommands::reportJson()
{
    AppConfiguration config;
    config.lastReport = report({"w1", "w2"});
    QVERIFY(writeConfig(m_home, config));
    const CliRun run = runSorvane({"report", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject object = parseObject(run.output);
    // Ten keys, with the errors listed under warnings in their stored order and the duration kept
    // as the double 12.0.
    QCOMPARE(sortedKeys(object),
             (QStringList{"bytesCopied", "date", "destination", "durationSeconds", "filesCopied", "filesSkipped",
                          "manifestPath", "personalFilesPath", "status", "warnings"}));
    QCOMPARE(object.value("durationSeconds").toDouble(), 12.0);
    QCOMPARE(object.value("destination").toString(), m_root + "/dest");
    QCOMPARE(object.value("filesSkipped").toInteger(), 3);
    QCOMPARE(object.value("warnings").toArray(), (QJsonArray{"w1", "w2"}));
    QVERIFY(object.value("manifestPath").toString().endsWith("/Latest/recovery-manifest.json"));
}

void tst_StatusCommands::outcomeOfTheLastRun_data()
{
    // Rows of errors and copied counts with the text and JSON status each should give. A
    // cancellation message gives Cancelled, even with no file copied, unless the manifest also
    // failed; a report write failure gives Failed; with nothing copied, an enumeration failure
    // gives Failed while a skipped non-regular file gives Completed with Warnings.
    const QString stopped = "Backup cancelled: not every file was copied.";
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("copied");
    QTest::newRow("clean") << QStringList{} << "Completed"
                           << "completed" << qint64(42);
    QTest::newRow("skipped files") << QStringList{"Skip a: denied"} << "Completed with Warnings"
                                   << "completed_with_warnings" << qint64(42);
    QTest::newRow("report files not written")
        << QStringList{"Report write failed: Cannot write \"/d/r.json\": Operation not permitted"} << "Failed"
        << "failed" << qint64(42);
    QTest::newRow("cancelled") << QStringList{stopped} << "Cancelled"
                               << "cancelled" << qint64(42);
    QTest::newRow("cancelled after problems") << QStringList{"Skip a: denied", stopped} << "Cancelled"
                                              << "cancelled" << qint64(42);
    // A drive that did not take the manifest holds no whole backup, stopped or not.
    QTest::newRow("cancelled, and the manifest not written")
        << QStringList{"Skip a: denied", stopped, "Manifest write failed: full"} << "Failed"
        << "failed" << qint64(42);
    QTest::newRow("nothing copied") << QStringList{"Skip a: denied", "Cannot enumerate: /src/b"} << "Failed"
                                    << "failed" << qint64(0);
    QTest::newRow("nothing to copy") << QStringList{"Skip fifo: Not a regular file"} << "Completed with Warnings"
                                     << "completed_with_warnings" << qint64(0);
    QTest::newRow("cancelled before the first file") << QStringList{"Skip a: denied", stopped} << "Cancelled"
                                                     << "cancelled" << qint64(0);
}

// One rule for how a run ended, the window's: a stopped run is never "Completed with Warnings".
void tst_StatusCommands::outcomeOfTheLastRun()
{
    QFETCH(QStringList, errors);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(qint64, copied);
    AppConfiguration config = lastRun(errors);
    // The copied count is set per row over the report's 42, and lastBackupTime is set to the run's
    // end as a finished backup would record it.
    config.lastReport->filesCopied = copied;
    config.lastBackupTime = config.lastReport->completedAt;
    QVERIFY(writeConfig(m_home, config));

    CliRun run = runSorvane({"status"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.text().contains("\n Status: " + text + "\n"), qPrintable(run.text()));
    run = runSorvane({"status", "--json"});
    // A run that backed up is the last backup; one that did not is the last run beside it.
    const QString runKey = key == "cancelled" || key == "failed" ? "lastRun" : "lastBackup";
    QCOMPARE(parseObject(run.output).value(runKey).toObject().value("status").toString(), key);
    run = runSorvane({"report"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.text().contains(fill("\nDest:      @/dest\nStatus:    ") + text + "\n"), qPrintable(run.text()));
    run = runSorvane({"report", "--json"});
    QCOMPARE(parseObject(run.output).value("status").toString(), key);
}

void tst_StatusCommands::lastBackupAndLastRun_data()
{
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("backedUpBefore"); // a backup completed before the last run
    QTest::addColumn<QString>("status");
    QTest::newRow("cancelled after a backup")
        << QStringList{"Backup cancelled: not every file was copied."} << true << "Cancelled";
    QTest::newRow("failed, never backed up")
        << QStringList{"Manifest write failed: Cannot write \"/m\": Read-only file system"} << false << "Failed";
}

// After a run that did not back up, both forms give the date of the last backup, and tell the
// run itself apart with its own date, status and size.
void tst_StatusCommands::lastBackupAndLastRun()
{
    QFETCH(QStringList, errors);
    QFETCH(bool, backedUpBefore);
    QFETCH(QString, status);
    AppConfiguration config = lastRun(errors);
    // Only the Failed row carries a failure kind and reason; the expected texts below show a
    // Reason line for it alone.
    if (status == "Failed") {
        config.lastReport->errorKinds = {BackupProblem::Kind::manifestNotWritten};
        config.lastReport->failureReason = "The recovery manifest could not be written: Read-only file system.";
    }
    const QDateTime before = utc(2026, 12, 1, 8, 0, 0);
    // Without an earlier backup the Latest Backup date reads "Never" and status JSON has no
    // lastBackup key.
    if (backedUpBefore)
        config.lastBackupTime = before;
    QVERIFY(writeConfig(m_home, config));

    CliRun run = runSorvane({"status"});
    QCOMPARE(run.exitCode, 0);
    const QString backupDate = backedUpBefore ? Platform::DateText::mediumDateShortTime(before) : QString("Never");
    QVERIFY2(run.text().endsWith(
                 fill("\nLatest Backup:\n Date:   ") + backupDate
                 + "\n\nLast Run:\n Date:   " + Platform::DateText::mediumDateShortTime(config.lastReport->completedAt)
                 + "\n Status: " + status + "\n"
                 + (status == "Failed" ? " Reason: The recovery manifest could not be written: Read-only file system.\n"
                                       : QString())
                 + fill(" Size:   1.5 MB\n Report: @/dest/Sorvane/host/Reports\n\n")),
             qPrintable(run.text()));

    run = runSorvane({"status", "--json"});
    const QJsonObject object = parseObject(run.output);
    if (backedUpBefore) {
        const QJsonObject last = object.value("lastBackup").toObject();
        // A last backup known only from its time carries nothing but its date; the run's figures
        // sit under lastRun.
        QCOMPARE(sortedKeys(last), QStringList{"date"});
        QCOMPARE(last.value("date").toDouble(), double(before.toSecsSinceEpoch()));
    } else {
        QVERIFY(!object.contains("lastBackup"));
    }
    const QJsonObject lastRun = object.value("lastRun").toObject();
    QCOMPARE(lastRun.value("date").toDouble(), double(config.lastReport->completedAt.toSecsSinceEpoch()));
    // The JSON status key is the text status lowered, "Cancelled" to "cancelled" and "Failed" to
    // "failed".
    QCOMPARE(lastRun.value("status").toString(), status.toLower());
    QCOMPARE(lastRun.value("filesCopied").toInteger(), 42);

    // The report says why a run failed, in both forms.
    const QString reason = status == "Failed" ? "The recovery manifest could not be written: Read-only file system."
                                              : QString();
    run = runSorvane({"report"});
    // The Reason line is expected only for the failed row; for the cancelled row reason is empty
    // and the line must be absent.
    QCOMPARE(run.text().contains("\nReason:    " + reason + "\n"), !reason.isEmpty());
    run = runSorvane({"report", "--json"});
    // value().toString() gives an empty string when the key is missing, so the cancelled row
    // passes whether or not a "reason" key is written.
    QCOMPARE(parseObject(run.output).value("reason").toString(), reason);
}

void tst_StatusCommands::preflight_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QStringList>("custom");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("jsonErrors");
    QTest::addColumn<int>("jsonWarnings");

    // '@' is filled with the fixture root. In the JSON columns -1 marks the fixed error answer in
    // place of an object, and a negative warning count marks warnings that must be present though
    // hidden in the text.
    QTest::newRow("ready") << "@/dest" << QStringList{"@/src"} << QStringList{"Documents"} << 0
                           << "Preflight passed. System is ready for backup.\n"
                           << 0 << 0;
    QTest::newRow("no protected folder")
        << "@/dest" << QStringList{} << QStringList{} << 3
        << "Error: No protected folders selected. Run 'sorvane help' for config commands.\n"
        << -1 << -1;
    // A custom folder that does not exist is one warning: status 0, and a text ending "completed
    // with warnings".
    QTest::newRow("a missing folder is a warning")
        << "@/dest" << QStringList{"@/src", "@/gone"} << QStringList{} << 0
        << "\n[!] Preflight warnings:\n  - *\n\nPreflight completed with warnings.\n"
        << 0 << 1;
    // A missing destination is fatal: status 4, the text lists only the error, while JSON still
    // counts one error and a non-empty warnings list.
    QTest::newRow("errors hide the warnings") << "@/missing-dest" << QStringList{"@/src", "@/gone"} << QStringList{}
                                              << 4 << "\n[!] Preflight failed with fatal errors:\n  - *\n"
                                              << 1 << -2;
}

void tst_StatusCommands::preflight()
{
    QFETCH(QString, destination);
    QFETCH(QStringList, custom);
    QFETCH(QStringList, enabled);
    QFETCH(int, exitCode);
    QFETCH(QString, expectedText);
    QFETCH(int, jsonErrors);
    QFETCH(int, jsonWarnings);

    AppConfiguration config;
    config.selectedDestination = destinationAt(fill(destination));
    for (const QString &path : custom)
        config.customSources << sourceAt(fill(path));
    config.enabledRecommendedFolders = enabled;
    QVERIFY(writeConfig(m_home, config));

    CliRun run = runSorvane({"preflight"});
    QCOMPARE(run.exitCode, exitCode);
    // "*" stands for one message of the check itself, whose wording is the check's own.
    const QStringList expectedLines = expectedText.split(u'\n');
    const QStringList lines = run.text().split(u'\n');
    // Line counts are compared first so a missing or extra line fails before the per-line checks;
    // both texts end in '\n', so both splits end in the same empty element.
    QCOMPARE(lines.size(), expectedLines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (expectedLines.at(i) == u"  - *")
            QVERIFY2(lines.at(i).startsWith("  - ") && lines.at(i).size() > 4, qPrintable(lines.at(i)));
        else
            QCOMPARE(lines.at(i), expectedLines.at(i));
    }

    run = runSorvane({"preflight", "--json"});
    QCOMPARE(run.exitCode, exitCode);
    if (jsonErrors == -1) {
        QCOMPARE(run.output, QByteArray("{\"error\": \"No protected folders selected\"}\n"));
        return;
    }
    const QJsonObject object = parseObject(run.output);
    QCOMPARE(sortedKeys(object), (QStringList{"canProceed", "errors", "warnings"}));
    QCOMPARE(object.value("errors").toArray().size(), jsonErrors);
    if (jsonWarnings >= 0)
        QCOMPARE(object.value("warnings").toArray().size(), jsonWarnings);
    else
        QVERIFY(!object.value("warnings").toArray().isEmpty()); // listed in JSON although hidden in text
    // canProceed is true exactly when the errors array is empty, as in the ready and warning rows.
    QCOMPARE(object.value("canProceed").toBool(), jsonErrors == 0);
}

// A configuration file that is no file (a named pipe, a link to a device) is neither waited on
// nor read to the end: the tool says so and goes on as with no configuration.
void tst_StatusCommands::foreignConfigIsRefused_data()
{
    QTest::addColumn<QString>("what");
    // HostileFile kinds placed where the configuration file goes.
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("link to /dev/zero") << "link to /dev/zero";
}

void tst_StatusCommands::foreignConfigIsRefused()
{
    QFETCH(QString, what);
    QVERIFY(TestFiles::makeDir(m_home.sorvaneDataFolder()));
    QVERIFY(HostileFile::place(what, configPath(m_home)));
    // run.finished shows the tool ended by itself rather than waiting on the pipe or reading the
    // device without end.
    const CliRun run = runSorvane({"status"}, {}, {}, 20000);
    QVERIFY(run.finished);
    QCOMPARE(run.text(), QStringLiteral("Failed to read config: \"%1\" is not a regular file.\n"
                                        "Sorvane is not configured: its configuration could not be read. Run "
                                        "'sorvane help' for config commands.\n")
                             .arg(configPath(m_home)));
    // The same status 3 as with no configuration, after one line naming the path that is not a
    // regular file.
    QCOMPARE(run.exitCode, 3);
}

// A configuration that is there but cannot be read leaves the tool unconfigured; status says
// why, in its text and in its JSON, rather than "not configured yet".
void tst_StatusCommands::unreadableConfigIsTold_data()
{
    // Rows carry the kind of damage in "what" and the expected first line in "reason", which may
    // hold "%1" for the configuration's path.
    UnreadableSettings::addRows({"unreadable", "dangling link", "cut short"});
}

void tst_StatusCommands::unreadableConfigIsTold()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    // In this process: a tool started as root would read an unreadable file all the same.
    QVERIFY(TestFiles::makeDir(m_home.sorvaneDataFolder()));
    std::unique_ptr<PermissionsEnforced> enforced;
    QVERIFY(UnreadableSettings::place(what, configPath(m_home), enforced));
    // A non-null guard that is not active means permissions cannot be enforced here, and the row
    // is skipped.
    if (enforced && !enforced->isActive())
        QSKIP("permissions cannot be enforced here");

    StdoutCapture text;
    // The text form ends with status 3, as when unconfigured; the JSON form below ends with 0.
    QCOMPARE(SorvaneCLI::printStatus({}), 3);
    const QString told = text.finish();
    QVERIFY2(told.startsWith(reason.contains("%1") ? reason.arg(configPath(m_home)) : reason), qPrintable(told));
    // The first line is the reason as the tool told it; JSON must carry the same text under
    // configurationError.
    const QString line = told.section('\n', 0, 0);
    QCOMPARE(told.section('\n', 1), QStringLiteral("Sorvane is not configured: its configuration could not be read. "
                                                   "Run 'sorvane help' for config commands.\n"));

    // Asked for JSON, the answer is one JSON document and nothing else: the reason is in it.
    StdoutCapture json;
    QCOMPARE(SorvaneCLI::printStatus({.isJSON = true}), 0);
    const QString answer = json.finish();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), qPrintable(answer));
    const QJsonObject status = document.object();
    QCOMPARE(status.value("configurationError").toString(), line);
    QCOMPARE(status.value("isConfigured"), QJsonValue(false));
    // An unreadable configuration yields no destination at all, not a stale or partial one.
    QVERIFY(!status.contains("destination"));
}

// A command asked for JSON answers with one JSON document on standard output, whatever the
// configuration is like: why it could not be read goes to standard error.
void tst_StatusCommands::jsonAnswersAreJsonOnly_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("status") << "status";
    QTest::newRow("report") << "report";
    QTest::newRow("preflight") << "preflight";
}

void tst_StatusCommands::jsonAnswersAreJsonOnly()
{
    QFETCH(QString, command);
    QVERIFY(TestFiles::makeDir(m_home.sorvaneDataFolder()));
    // A named pipe at the configuration's path is refused for every command, so each one answers
    // from no configuration.
    QVERIFY(HostileFile::place("pipe", configPath(m_home)));
    const CliRun run = runSorvane({command, "--json"}, {}, {}, 20000);
    QVERIFY(run.finished);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.output, &error);
    QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), run.output.constData());
    // Standard error holds exactly the one failure line, and standard output must parse whole as
    // one JSON object.
    QCOMPARE(QString::fromUtf8(run.errors),
             QStringLiteral("Failed to read config: \"%1\" is not a regular file.\n").arg(configPath(m_home)));
    // The answer says why there is nothing to show, as the store told it.
    QCOMPARE(document.object().value("configurationError").toString(), QString::fromUtf8(run.errors).trimmed());
}

// The run's own housekeeping is told apart from its warnings, in text and in JSON.
void tst_StatusCommands::reportKeepsNotesApart_data()
{
    using BackupProblem::Kind;
    // The housekeeping message each row uses; it must land under Notes, never among
    // Warnings/Errors.
    const QString removed = "Removed 1 leftover temporary file of an interrupted copy from /d/Latest";
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QList<Kind>>("kinds");
    QTest::addColumn<QString>("expectedPart");
    QTest::addColumn<QString>("status");
    QTest::newRow("a note alone") << QStringList{removed} << QList<Kind>{Kind::housekeeping}
                                  << "\n - Skipped: 3 files\n\nNotes:\n - " + removed + "\n\nPaths:\n"
                                  << "completed";
    QTest::newRow("a warning and a note")
        << QStringList{removed, "Skip a: denied"} << QList<Kind>{Kind::housekeeping, Kind::sourceUnread}
        << "\nWarnings/Errors (1):\n 1. Skip a: denied\n\nNotes:\n - " + removed + "\n\nPaths:\n"
        << "completed_with_warnings";
    // With no kinds stored, the messages are sorted by their words alone: the "Removed" line is
    // still a note and the skip still a warning.
    QTest::newRow("kinds told by their words")
        << QStringList{"Skip a: denied", removed} << QList<Kind>{}
        << "\nWarnings/Errors (1):\n 1. Skip a: denied\n\nNotes:\n - " + removed + "\n\nPaths:\n"
        << "completed_with_warnings";
}

void tst_StatusCommands::reportKeepsNotesApart()
{
    QFETCH(QStringList, errors);
    QFETCH(QList<BackupProblem::Kind>, kinds);
    QFETCH(QString, expectedPart);
    QFETCH(QString, status);
    AppConfiguration config = lastRun(errors);
    config.lastReport->errorKinds = kinds;
    QVERIFY(writeConfig(m_home, config));

    CliRun run = runSorvane({"report"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.text().contains(expectedPart), qPrintable(run.text()));
    // A note alone leaves the run completed, and then no Warnings/Errors heading is printed at
    // all.
    QCOMPARE(run.text().contains("Warnings/Errors"), status != "completed");

    run = runSorvane({"report", "--json"});
    const QJsonObject object = parseObject(run.output);
    QCOMPARE(object.value("status").toString(), status);
    QStringList warnings = errors;
    // indexOf with a QRegularExpression matches the whole string, so exactly the one "Removed"
    // message is taken out, and the rest keep their order as the expected warnings.
    const QString note = warnings.takeAt(warnings.indexOf(QRegularExpression("Removed .*")));
    QCOMPARE(object.value("warnings").toArray(), QJsonArray::fromStringList(warnings));
    QCOMPARE(object.value("notes").toArray(), QJsonArray{note});
}

// The "Report:" line names the folder of the run's reports only when they were written there.
void tst_StatusCommands::reportLineOfARunWithoutReportFiles_data()
{
    using BackupProblem::Kind;
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QList<Kind>>("kinds");
    QTest::addColumn<QString>("reportLine");
    // Only the manifest failed, so the report files exist and the Reports folder is still named.
    QTest::newRow("the manifest not written")
        << QStringList{"Manifest write failed: Cannot write \"/m\": Read-only file system"}
        << QList<Kind>{Kind::manifestNotWritten} << "@/dest/Sorvane/host/Reports";
    // Both report files failed, so no folder is named and the line points to the report command; a
    // single reportNotWritten kind gives the same line.
    QTest::newRow("the report files not written")
        << QStringList{"Manifest write failed: Cannot write \"/m\": Read-only file system",
                       "Report write failed: Cannot write \"/r.json\": Read-only file system",
                       "Report write failed: Cannot write \"/r.md\": Read-only file system"}
        << QList<Kind>{Kind::manifestNotWritten, Kind::reportNotWritten, Kind::reportNotWritten}
        << "Not written; 'sorvane report' shows it";
    QTest::newRow("one report file not written")
        << QStringList{"Report write failed: Cannot write \"/r.md\": Permission denied"}
        << QList<Kind>{Kind::reportNotWritten} << "Not written; 'sorvane report' shows it";
    // A run that tells which file failed has the other named as written.
    QTest::newRow("the summary not written")
        << QStringList{"Report write failed: Cannot write \"/r.md\": Permission denied"}
        << QList<Kind>{Kind::summaryNotWritten}
        << "@/dest/Sorvane/host/Reports (the JSON report only: its Markdown summary could not be written)";
    QTest::newRow("the JSON report not written")
        << QStringList{"Report write failed: Cannot write \"/r.json\": Permission denied"}
        << QList<Kind>{Kind::jsonReportNotWritten}
        << "@/dest/Sorvane/host/Reports (the Markdown summary only: the JSON report could not be written; "
           "'sorvane report' shows it whole)";
}

void tst_StatusCommands::reportLineOfARunWithoutReportFiles()
{
    QFETCH(QStringList, errors);
    QFETCH(QList<BackupProblem::Kind>, kinds);
    QFETCH(QString, reportLine);
    AppConfiguration config = lastRun(errors);
    config.lastReport->errorKinds = kinds;
    QVERIFY(writeConfig(m_home, config));
    const CliRun run = runSorvane({"status"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.text().contains("\nLast Run:\n"), qPrintable(run.text()));
    // The Report line is the last before the closing blank line, after the Size line of the run.
    QVERIFY2(run.text().endsWith(" Size:   1.5 MB\n Report: " + fill(reportLine) + "\n\n"), qPrintable(run.text()));
}

QTEST_GUILESS_MAIN(tst_StatusCommands)
#include "tst_StatusCommands.moc"
