/*
 * Tests the store that keeps the app's configuration as JSON in a data folder: saving, loading,
 * the reduced settings read for a run, read-modify-write updates and recording a finished run.
 * Each test builds a throwaway home with TestHome, points a BackupConfigStore at a folder inside
 * it, and captures stdout with StdoutCapture so the exact one-line messages the store prints can
 * be compared. Fixture helpers plant hostile entries (pipes, links, oversized or unreadable files,
 * a full disk, a held shared folder) at the config or lock names. The tests then check that loads
 * give the empty configuration, that saves move a bad file aside under a timestamped corrupt name,
 * and that failed writes leave the old file as it was. Two stores over one folder play two
 * programs sharing the file.
 */
#include "FixtureTree.h"
#include "FullDisk.h"
#include "HostileFile.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "Services/StoreFiles.h"
#include "SharedFolderHold.h"
#include "StdoutCapture.h"
#include "TestHome.h"
#include "UnreadableSettings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed id used for both the destination and the last report in fullConfiguration, and again for
// the replacement destination in the update test, so decoded ids can be compared directly.
const QUuid kId = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

// Builds a configuration with every optional part set. Both times carry milliseconds (300 and 999)
// so that tests can check the stored form drops fractions: 16:05:00.999 reads back as 16:05:00.
AppConfiguration fullConfiguration()
{
    // The report's single error text is what withReportErrors replaces and what the round-trip
    // test compares after loading.
    const BackupReport report(kId, QDateTime(QDate(2026, 12, 14), QTime(16, 0, 0, 300), Qt::UTC),
                              QDateTime(QDate(2026, 12, 14), QTime(16, 5, 0), Qt::UTC), {"/home/me/Documents"},
                              "/media/backup", "/media/backup/Sorvane/Box/Latest/Personal Files", 10, 1, 2048,
                              {"Skip x: denied"}, "/media/backup/Sorvane/Box/Latest/recovery-manifest.json");
    // One custom source with a fresh id on each call and two recommended folder names. The last
    // backup time is 999 ms past the report's completion time.
    return AppConfiguration(BackupDestination(kId, QUrl::fromLocalFile("/media/backup")),
                            {BackupSource(QUuid::createUuid(), QUrl::fromLocalFile("/home/me/Projects"), true)},
                            {"Documents", "Pictures"}, report,
                            QDateTime(QDate(2026, 12, 14), QTime(16, 5, 0, 999), Qt::UTC));
}

// The full configuration's text with the last report's error texts replaced by `errors`.
QByteArray withReportErrors(const QJsonArray &errors)
{
    // Goes through toJson and back to text, so the result matches the store's own encoding except
    // for the errors value. Rows then patch this text further with replace.
    QJsonObject top = fullConfiguration().toJson();
    QJsonObject report = top.value("lastReport").toObject();
    report.insert("errors", errors);
    top.insert("lastReport", report);
    // Indented output by default; the row 'error texts not a list' relies on the indented form
    // this gives an empty array.
    return QJsonDocument(top).toJson();
}

}

// QtTest runs each private slot as a test, and each _data slot feeds rows to the slot of the same
// name without the suffix. Every test makes its own TestHome, so no files carry over between
// tests.
class tst_BackupConfigStore : public QObject
{
    Q_OBJECT
private slots:
    // The shared store must sit in the home's data folder and create that folder.
    void sharedStoreUsesTheDataFolder()
    {
        TestHome home;
        QCOMPARE(BackupConfigStore::shared().configPath(), home.sorvaneDataFolder() + "/config.json");
        QVERIFY(QFileInfo(home.sorvaneDataFolder()).isDir());
    }

    // A missing file is not an error: load prints nothing, every optional part is absent and both
    // lists are empty.
    void missingFileGivesEmptyConfigurationSilently()
    {
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        StdoutCapture out;
        const AppConfiguration config = store.load();
        // An empty capture proves no failure line was printed.
        QCOMPARE(out.finish(), QString());
        QVERIFY(!config.selectedDestination && !config.lastReport && !config.lastBackupTime);
        QVERIFY(config.customSources.isEmpty() && config.enabledRecommendedFolders.isEmpty());
    }

    // Even an empty configuration writes both list keys, because the decoder refuses a file
    // missing either list (see the 'customSources missing' and 'names missing' rows). Optional
    // keys are left out.
    void emptyConfigurationFileText()
    {
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        QVERIFY(store.save(AppConfiguration()));
        // Exact bytes: two-space indent, the two lists in this order, no optional keys and no line
        // break after the closing brace.
        QCOMPARE(TestFiles::read(store.configPath()),
                 QByteArray("{\n  \"customSources\" : [],\n  \"enabledRecommendedFolders\" : []\n}"));
        QVERIFY(!store.load().selectedDestination);
    }

    // Round trip of every field; only the sub-second parts of times are lost.
    void saveAndLoadKeepEverythingButFractions()
    {
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        const AppConfiguration config = fullConfiguration();
        QVERIFY(store.save(config));
        const QByteArray text = TestFiles::read(store.configPath());
        // The file text escapes each slash in the URL as \/, and that escaped form is what is
        // matched here.
        QVERIFY2(text.contains("\"url\" : \"file:\\/\\/\\/media\\/backup\""), text.constData());
        // The 999 ms are dropped and the time is written with a Z suffix.
        QVERIFY(text.contains("\"lastBackupTime\" : \"2026-12-14T16:05:00Z\""));

        const AppConfiguration back = store.load();
        QCOMPARE(back.selectedDestination, config.selectedDestination);
        QCOMPARE(back.customSources, config.customSources);
        QCOMPARE(back.enabledRecommendedFolders, config.enabledRecommendedFolders);
        // Compared with the truncated time, not with config.lastBackupTime, which still carries
        // its 999 ms.
        QCOMPARE(back.lastBackupTime,
                 std::optional<QDateTime>(QDateTime(QDate(2026, 12, 14), QTime(16, 5, 0), Qt::UTC)));
        QVERIFY(back.lastReport);
        QCOMPARE(back.lastReport->id, config.lastReport->id);
        // startedAt loses its 300 ms in the same way.
        QCOMPARE(back.lastReport->startedAt, QDateTime(QDate(2026, 12, 14), QTime(16, 0, 0), Qt::UTC));
        QCOMPARE(back.lastReport->errors, config.lastReport->errors);
        // Saving a good file again never sets anything aside.
        QVERIFY(store.save(back));
        // Only config.json remains in the folder: no temporary file and no corrupt copy is left
        // behind.
        QCOMPARE(QDir(home.filePath("data")).entryList(QDir::Files), QStringList{"config.json"});
    }

    // Each row is text that the decoder must refuse. The rows cover an empty file, non-JSON text,
    // a missing required list, a time with fractions or without a zone, a top-level array, and
    // report errors of the wrong type.
    void undecodableFileIsReportedAndKeptOnSave_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not json") << QByteArray("destination = /media/backup");
        QTest::newRow("customSources missing") << QByteArray("{\"enabledRecommendedFolders\":[]}");
        QTest::newRow("names missing") << QByteArray("{\"customSources\":[]}");
        // A time with fractions is refused on read, even though save writes the same field without
        // fractions.
        QTest::newRow("time with fractions") << QByteArray(
            "{\"customSources\":[],\"enabledRecommendedFolders\":[],\"lastBackupTime\":\"2026-12-14T16:05:00.5Z\"}");
        QTest::newRow("time without zone") << QByteArray(
            "{\"customSources\":[],\"enabledRecommendedFolders\":[],\"lastBackupTime\":\"2026-12-14T16:05:00\"}");
        QTest::newRow("top-level array") << QByteArray("[]");
        QTest::newRow("error text not a text") << withReportErrors({"Skip x: denied", 7});
        // Turns the empty errors array into a string by replacing the indented empty-array form
        // that withReportErrors({}) produces.
        QTest::newRow("error texts not a list") << withReportErrors({}).replace("[\n        ]", "\"none\"");
    }
    void undecodableFileIsReportedAndKeptOnSave()
    {
        QFETCH(QByteArray, contents);
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        QVERIFY(TestFiles::write(store.configPath(), contents));

        StdoutCapture loadOut;
        const AppConfiguration loaded = store.load();
        const QString loadText = loadOut.finish();
        // Exactly one line, and it starts with the decode prefix.
        QVERIFY2(loadText.startsWith("Failed to decode config: ") && loadText.count('\n') == 1, qPrintable(loadText));
        QVERIFY(loaded.enabledRecommendedFolders.isEmpty() && !loaded.lastBackupTime);
        // The settings alone, without the report, do not decode either.
        StdoutCapture settingsOut;
        // loadSettings decodes the file on its own and prints the same line. An empty stamp marks
        // that nothing was decoded.
        const BackupConfigStore::Settings settings = store.loadSettings();
        QCOMPARE(settingsOut.finish(), loadText);
        QVERIFY(!settings.stamp && settings.configuration.enabledRecommendedFolders.isEmpty());
        QCOMPARE(TestFiles::read(store.configPath()), contents); // loading never touches the file

        StdoutCapture saveOut;
        // Saving over an undecodable file moves it aside before the new text is written.
        QVERIFY(store.save(fullConfiguration()));
        const QString saveText = saveOut.finish();
        const QStringList kept = QDir(home.filePath("data")).entryList({"config.json.corrupt-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // The kept name is config.json.corrupt- followed by eight date digits and six time digits,
        // as in corrupt-20261214-170001.
        QVERIFY(QRegularExpression("^config\\.json\\.corrupt-\\d{8}-\\d{6}$").match(kept.first()).hasMatch());
        // The kept copy holds exactly the original bytes.
        QCOMPARE(TestFiles::read(home.filePath("data/" + kept.first())), contents);
        // Why it was kept aside comes first, as the load said it.
        QCOMPARE(saveText, loadText
                               + QStringLiteral("Kept the undecodable configuration as %1\n")
                                     .arg(home.filePath("data/" + kept.first())));
        // The newly saved configuration is what now reads back.
        QCOMPARE(store.load().enabledRecommendedFolders, (QStringList{"Documents", "Pictures"}));
    }

    // The settings read for a run leave the last report out however its error texts are
    // written, and everything else reads as it does with them.
    void settingsLeaveOutTheReportHoweverWritten_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("plain texts") << withReportErrors({"Skip a: denied", "Skip b: denied"});
        // A non-ASCII text with quotes and a line break checks the escaped forms inside an error
        // text.
        QTest::newRow("escapes and beyond ASCII") << withReportErrors({QString::fromUtf8("Caf\u00e9 \"x\"\n\u2713/")});
        // The literal is split after \x01 so the B is not taken as part of the hex escape. The
        // result is a raw control byte inside a JSON string.
        QTest::newRow("raw control character") << withReportErrors({"error text"})
                                                      .replace("error text", "A\x01"
                                                                             "B");
        // An escaped lone surrogate; the test requires both load and loadSettings to accept it
        // without printing.
        QTest::newRow("escaped lone surrogate") << withReportErrors({"error text"}).replace("error text", "\\ud800");
        QTest::newRow("no errors") << withReportErrors({});
        QJsonArray many;
        for (int i = 0; i < 5000; ++i)
            many.append(QString::fromUtf8("Skip caf\u00e9 \u2713 %1: Not a regular file").arg(i));
        // 5000 texts mixing ASCII and multibyte characters make the errors array long. The
        // settings must still match the full load.
        QTest::newRow("many texts, read in pieces") << withReportErrors(many);
    }
    void settingsLeaveOutTheReportHoweverWritten()
    {
        QFETCH(QByteArray, contents);
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        QVERIFY(TestFiles::write(store.configPath(), contents));

        StdoutCapture out;
        AppConfiguration whole = store.load();
        const BackupConfigStore::Settings settings = store.loadSettings();
        // Neither read may print anything for these files.
        QCOMPARE(out.finish(), QString());
        QVERIFY(whole.lastReport && !settings.configuration.lastReport && settings.stamp);
        // With the report dropped from the full load, the two JSON forms must be equal, so
        // loadSettings loses nothing but the report.
        whole.lastReport.reset();
        QCOMPARE(settings.configuration.toJson(), whole.toJson());
    }

    // keepAside is called twice with the same time. The second name gets a -2 suffix instead of
    // replacing the first copy.
    void keptNamesNeverCollide()
    {
        TestHome home;
        const QDateTime now(QDate(2026, 12, 14), QTime(17, 0, 1), Qt::UTC);
        const QString path = home.filePath("config.json");
        QVERIFY(TestFiles::write(path, "one"));
        QCOMPARE(StoreFiles::keepAside(path, now, nullptr), std::optional<QString>(path + ".corrupt-20261214-170001"));
        QVERIFY(TestFiles::write(path, "two"));
        QCOMPARE(StoreFiles::keepAside(path, now, nullptr),
                 std::optional<QString>(path + ".corrupt-20261214-170001-2"));
        // The first copy still holds "one", so the second move did not overwrite it.
        QCOMPARE(TestFiles::read(path + ".corrupt-20261214-170001"), QByteArray("one"));
    }

    // With the data folder deleted after construction, save fails instead of creating the folder
    // again.
    void removedFolderMakesSaveFailWithoutRecreatingIt()
    {
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        QVERIFY(QDir(home.filePath("data")).removeRecursively());
        StdoutCapture out;
        QVERIFY(!store.save(fullConfiguration()));
        const QString text = out.finish();
        // One line with the write-failure prefix, and lastSaveError is filled as well.
        QVERIFY2(text.startsWith("Failed to encode or write config: ") && text.count('\n') == 1, qPrintable(text));
        QVERIFY(!store.lastSaveError().isEmpty());
        // The folder must still be absent after the failed save.
        QVERIFY(!QFileInfo::exists(home.filePath("data")));
        StdoutCapture loadOut;
        // Loading with the folder gone stays silent, as for a missing file.
        QVERIFY(store.load().customSources.isEmpty());
        QCOMPARE(loadOut.finish(), QString());
        // Once the folder exists again, save succeeds and lastSaveError is cleared to an empty
        // string.
        QVERIFY(TestFiles::makeDir(home.filePath("data")));
        QVERIFY(store.save(fullConfiguration()));
        QCOMPARE(store.lastSaveError(), QString());
    }

    // A full disk: the change is refused as a whole, the file keeps what it held and the
    // caller hears why.
    void failedWriteKeepsTheFile_data()
    {
        QTest::addColumn<FullDisk::Kind>("kind");
        QTest::newRow("every write fails") << FullDisk::Kind::failingWrites;
        QTest::newRow("small disk filled") << FullDisk::Kind::smallDiskFilled;
    }
    void failedWriteKeepsTheFile()
    {
        QFETCH(FullDisk::Kind, kind);
        TestHome home;
        FullDisk disk(kind);
        // Skips on systems where FullDisk cannot set up this kind, printing its reason.
        if (!disk.isAvailable())
            QSKIP(qPrintable(disk.whyNot()));
        const QString folder = disk.folder(home.filePath("data"));
        BackupConfigStore store(folder);
        // A first save while space remains gives the bytes that the failed update must leave
        // unchanged.
        QVERIFY(store.save(fullConfiguration()));
        const QByteArray before = TestFiles::read(store.configPath());

        // From here on, writes into the folder meet a full device.
        QVERIFY(disk.fill());
        StdoutCapture out;
        // The change grows the file, and returning true asks update to save it.
        const bool saved = store.update([](AppConfiguration &config) {
            config.customSources.append(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile("/srv/more"), true));
            return true;
        });
        const QString text = out.finish();
        QVERIFY(!saved);
        // The message carries the system's text for a full device and stays on one line.
        QVERIFY2(text.startsWith("Failed to encode or write config: ") && text.contains("No space left on device")
                     && text.count('\n') == 1,
                 qPrintable(text));
        QVERIFY(store.lastSaveError().contains("No space left on device"));
        QCOMPARE(TestFiles::read(store.configPath()), before);
        // Hidden entries are listed too, so a dot-named temporary file left by the failed write
        // would fail this check.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"config.json"});
    }

    // Two stores over one folder stand for the two programs: a change is made to what the
    // other saved last, and a change that changes nothing writes nothing.
    void updateWorksOnWhatIsStoredNow()
    {
        // window and tool are two separate store objects over the same folder.
        TestHome home;
        BackupConfigStore window(home.filePath("data"));
        BackupConfigStore tool(home.filePath("data"));
        QVERIFY(window.save(fullConfiguration()));
        // tool appends to the file's current list, which holds what window saved.
        QVERIFY(tool.update([](AppConfiguration &config) {
            config.enabledRecommendedFolders.append("Music");
            return true;
        }));
        // window's update must start from the file, which now includes Music, and not from what
        // window itself last saved.
        QVERIFY(window.update([](AppConfiguration &config) {
            config.selectedDestination = BackupDestination(kId, QUrl::fromLocalFile("/media/other"));
            return true;
        }));
        const AppConfiguration both = tool.load();
        QCOMPARE(both.enabledRecommendedFolders, (QStringList{"Documents", "Pictures", "Music"}));
        QCOMPARE(both.selectedDestination->path(), QStringLiteral("/media/other"));
        // The custom source from the first save survives both updates.
        QCOMPARE(both.customSources.size(), 1);

        // With the file removed, an update whose function returns false still reports success and
        // does not create the file.
        QVERIFY(QFile::remove(window.configPath()));
        QVERIFY(window.update([](AppConfiguration &) { return false; }));
        QVERIFY(!QFileInfo::exists(window.configPath()));
    }

    // A run is recorded on what is stored when it ends. While the file still holds what was
    // read at the start that is the settings read then; whatever came to the file meanwhile
    // is kept like any update keeps it.
    void recordRunKeepsWhatIsStoredNow_data()
    {
        // meanwhile names what happens to the file between loadSettings and recordRun. folders is
        // the recommended list expected afterwards, and keptAside is the number of corrupt copies
        // expected.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<int>("keptAside");
        QTest::newRow("nothing") << "" << QStringList{"Documents", "Pictures"} << 0;
        QTest::newRow("a folder switched on") << "switch on" << QStringList{"Documents", "Pictures", "Music"} << 0;
        QTest::newRow("the same text written again") << "rewrite" << QStringList{"Documents", "Pictures"} << 0;
        // With the file gone, recordRun starts from the empty configuration, so only the report
        // and the time end up stored.
        QTest::newRow("file removed") << "remove" << QStringList() << 0;
        // A file garbled after loadSettings is kept aside once, and the run is written over an
        // empty configuration.
        QTest::newRow("file no longer decodes") << "garble" << QStringList() << 1;
        // Written over in place at once, the file keeps its size and maybe its times.
        QTest::newRow("changed in place") << "in place" << QStringList{"Documents", "Picturez"} << 0;
        // A file undecodable from the start gives settings without a stamp, and the save keeps it
        // aside.
        QTest::newRow("file never decoded") << "garbled before" << QStringList() << 1;
    }
    void recordRunKeepsWhatIsStoredNow()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, folders);
        QFETCH(int, keptAside);
        TestHome home;
        BackupConfigStore tool(home.filePath("data"));
        BackupConfigStore window(home.filePath("data"));
        QVERIFY(window.save(fullConfiguration()));
        // The bad text is written before loadSettings, so these settings never decode.
        if (meanwhile == "garbled before")
            QVERIFY(TestFiles::write(tool.configPath(), "{"));

        StdoutCapture out;
        const BackupConfigStore::Settings settings = tool.loadSettings();
        QVERIFY(!settings.configuration.lastReport);
        // A stamp is present exactly when the file decoded at loadSettings time.
        QCOMPARE(!settings.stamp, meanwhile == "garbled before");
        if (meanwhile == "switch on") {
            QVERIFY(window.update([](AppConfiguration &config) {
                config.enabledRecommendedFolders.append("Music");
                return true;
            }));
        } else if (meanwhile == "rewrite") {
            // Saves what is loaded: the file is written again with no setting changed.
            QVERIFY(window.save(window.load()));
        } else if (meanwhile == "remove") {
            QVERIFY(QFile::remove(tool.configPath()));
        } else if (meanwhile == "in place") {
            // Replacing Pictures with Picturez keeps the byte count the same. The row still
            // expects recordRun to pick up the new text.
            QByteArray text = TestFiles::read(tool.configPath());
            QVERIFY(text.contains("\"Pictures\""));
            QVERIFY(TestFiles::write(tool.configPath(), text.replace("\"Pictures\"", "\"Picturez\"")));
        } else if (meanwhile == "garble") {
            QVERIFY(TestFiles::write(tool.configPath(), "{"));
        }

        // Copies the full report but with a new id, two new errors and a later completion, so each
        // checked field differs from what was stored.
        BackupReport report = *fullConfiguration().lastReport;
        report.id = QUuid::createUuid();
        report.errors = QStringList{"Skip y: Not a regular file", "Skip z: Not a regular file"};
        report.completedAt = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0), Qt::UTC);
        // recordRun gets the settings read before the change, and the row expectations show that
        // it works on what is stored when it runs.
        QVERIFY(tool.recordRun(report, settings));
        // Output is captured only to keep it off the terminal; its content is not checked.
        out.finish();

        const AppConfiguration stored = window.load();
        QVERIFY(stored.lastReport);
        QCOMPARE(stored.lastReport->id, report.id);
        QCOMPARE(stored.lastReport->errors, report.errors);
        // lastBackupTime follows the report's completion time, which has no fraction to lose.
        QCOMPARE(stored.lastBackupTime, std::optional<QDateTime>(report.completedAt));
        QCOMPARE(stored.enabledRecommendedFolders, folders);
        // An empty expected list means the run was recorded over an empty configuration, so there
        // is neither a custom source nor a destination.
        QCOMPARE(stored.customSources.size(), folders.isEmpty() ? 0 : 1);
        QCOMPARE(stored.selectedDestination.has_value(), !folders.isEmpty());
        QCOMPARE(QDir(home.filePath("data")).entryList({"config.json.corrupt-*"}, QDir::Files).size(), keptAside);
    }

    // A configuration file that is there but cannot be read is said, as an undecodable one
    // is, and the caller is given the same line to tell the user; the next save keeps the file
    // aside and says where.
    void aFileThatCannotBeReadIsTold_data()
    {
        // Each row supplies the what and reason columns fetched below.
        UnreadableSettings::addRows({"unreadable", "dangling link", "pipe", "cut short"});
    }
    void aFileThatCannotBeReadIsTold()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        std::unique_ptr<PermissionsEnforced> enforced;
        // place may hand back a PermissionsEnforced object; when that object is not active,
        // permissions cannot deny the read and the row is skipped.
        QVERIFY(UnreadableSettings::place(what, store.configPath(), enforced));
        if (enforced && !enforced->isActive())
            QSKIP("permissions cannot be enforced here");

        StdoutCapture out;
        // problem starts with a stale value to show that load overwrites it.
        QString problem = "left from before";
        QVERIFY(!store.load(&problem).selectedDestination);
        QVERIFY(store.loadSettings().configuration.enabledRecommendedFolders.isEmpty());
        const QString printed = out.finish();
        // reason may contain %1, which stands for the config path.
        QVERIFY2(problem.startsWith(reason.contains("%1") ? reason.arg(store.configPath()) : reason),
                 qPrintable(problem));
        // load and loadSettings print the same problem line, once each.
        QCOMPARE(printed, (problem + '\n').repeated(2));

        StdoutCapture saveOut;
        QVERIFY(store.save(fullConfiguration()));
        saveOut.finish();
        const QStringList kept =
            QDir(home.filePath("data")).entryList({"config.json.corrupt-*"}, QDir::AllEntries | QDir::System);
        QCOMPARE(kept.size(), 1);
        // lastKeptAside names the moved entry after the save that moved it.
        QCOMPARE(store.lastKeptAside(), home.filePath("data/" + kept.first()));
        QVERIFY(store.save(fullConfiguration()));
        // A later save that moves nothing aside empties it.
        QCOMPARE(store.lastKeptAside(), QString());
        QCOMPARE(store.load(&problem).enabledRecommendedFolders, (QStringList{"Documents", "Pictures"}));
        // A successful load clears problem to an empty string.
        QCOMPARE(problem, QString());
    }

    // What stands at config.json or its lock's name and is no file of ours (a pipe, a device,
    // a file far too large) is neither waited on nor read: loading says so and gives the empty
    // configuration, a save keeps the thing aside (never writing through it) and goes on.
    // The store's lines name the file the settings point at, on one line whatever that name
    // holds: a line break or an escape in a folder's name never breaks the line or reaches the
    // terminal.
    void linesNameTheFileOnOneLine()
    {
        TestHome home;
        // The folder name holds an escape byte and a line break; in the printed line each shows as
        // ?, so the message stays on one line.
        const QString folder = home.filePath(QStringLiteral("data \x1b[31m\nnext line"));
        BackupConfigStore store(folder);
        // A pipe at the config name makes the read refuse the file as not a regular one.
        QVERIFY(HostileFile::place("pipe", store.configPath(), StoreFiles::kReadLimit));
        StdoutCapture out;
        QVERIFY(store.load().enabledRecommendedFolders.isEmpty());
        QCOMPARE(out.finish(), QStringLiteral("Failed to read config: \"%1/config.json\" is not a regular file.\n")
                                   .arg(home.filePath(QStringLiteral("data ?[31m?next line"))));
    }

    void foreignThingAtTheNamesIsNeverRead_data()
    {
        // Each row places a hostile entry at either the config name or the lock name, never at
        // both.
        QTest::addColumn<QString>("atConfig");
        QTest::addColumn<QString>("atLock");
        QTest::newRow("named pipe") << "pipe"
                                    << "";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero"
                                           << "";
        QTest::newRow("link to a named pipe") << "link to a pipe"
                                              << "";
        // A regular file larger than StoreFiles::kReadLimit.
        QTest::newRow("file past the bound") << "file past the bound"
                                             << "";
        QTest::newRow("named pipe as the lock") << ""
                                                << "pipe";
        QTest::newRow("link to /dev/zero as the lock") << ""
                                                       << "link to /dev/zero";
    }
    void foreignThingAtTheNamesIsNeverRead()
    {
        QFETCH(QString, atConfig);
        QFETCH(QString, atLock);
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        if (!atConfig.isEmpty())
            QVERIFY(HostileFile::place(atConfig, store.configPath(), StoreFiles::kReadLimit));
        if (!atLock.isEmpty())
            QVERIFY(HostileFile::place(atLock, store.configPath() + ".lock"));
        // lstat records the entry's inode before any store call; the entry exists only when
        // something was placed at the config name.
        struct stat before = {};
        QCOMPARE(::lstat(QFile::encodeName(store.configPath()).constData(), &before) == 0, !atConfig.isEmpty());

        StdoutCapture loadOut;
        QVERIFY(store.load().enabledRecommendedFolders.isEmpty());
        QVERIFY(store.loadSettings().configuration.enabledRecommendedFolders.isEmpty());
        const QString loadText = loadOut.finish();
        // Two identical lines, from load and loadSettings. The oversized file is reported by size,
        // every other entry as not a regular file.
        if (!atConfig.isEmpty())
            QCOMPARE(loadText, QStringLiteral("Failed to read config: \"%1\" is %2.\n")
                                   .arg(store.configPath(), atConfig == "file past the bound" ? "larger than 268.4 MB"
                                                                                              : "not a regular file")
                                   .repeated(2));
        else
            QCOMPARE(loadText, QString());

        StdoutCapture saveOut;
        // Without its lock nothing is saved: the thing at the lock's name is said, and left where
        // it is.
        QCOMPARE(store.save(fullConfiguration()), atLock.isEmpty());
        const QString saveText = saveOut.finish();
        // A later load returns the saved folders only if the save went through.
        QCOMPARE(store.load().enabledRecommendedFolders,
                 atLock.isEmpty() ? QStringList({"Documents", "Pictures"}) : QStringList());
        const QStringList kept =
            QDir(home.filePath("data")).entryList({"config.json.corrupt-*"}, QDir::AllEntries | QDir::System);
        QCOMPARE(kept.size(), atConfig.isEmpty() ? 0 : 1);
        if (!atConfig.isEmpty()) {
            // The very thing that stood there, moved aside whole.
            struct stat after = {};
            QCOMPARE(::lstat(QFile::encodeName(home.filePath("data/" + kept.first())).constData(), &after), 0);
            // The same inode shows the entry itself was renamed aside, not copied or read.
            QCOMPARE(after.st_ino, before.st_ino);
            // It was not read, so it is not called undecodable; why is said first.
            QCOMPARE(saveText, loadText.section('\n', 0, 0) + '\n'
                                   + QStringLiteral("Kept the unreadable configuration as %1\n")
                                         .arg(home.filePath("data/" + kept.first())));
        } else {
            // The refusal is one line naming the lock path.
            QCOMPARE(saveText, QStringLiteral("Failed to encode or write config: The lock cannot be used: \"%1.lock\" "
                                              "is not a regular file; nothing was changed.\n")
                                   .arg(store.configPath()));
            QCOMPARE(store.lastSaveOutcome(), StoreWriteOutcome::lockRefused);
            // No config file was created, because the save stopped at the lock.
            QVERIFY(!QFileInfo::exists(store.configPath()));
            struct stat lockAfter = {};
            QCOMPARE(::lstat(QFile::encodeName(store.configPath() + ".lock").constData(), &lockAfter), 0);
            // The pipe or link at the lock name is left in place and is still not a regular file.
            QVERIFY(!S_ISREG(lockAfter.st_mode));
        }
    }

    // A named pipe put at the lock's name and taken away again, over and over, while the
    // configuration is saved: whenever it is found there it is refused at once, never opened as
    // the lock, so no save waits for a writer that never comes; a save that found it is told as
    // not made, in words naming it, every other one is made, and the file holds the last made.
    void aPipeRacingInAtTheLockHoldsNoSave()
    {
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        const QString lock = store.configPath() + ".lock";
        // stop ends the swapper thread, pipes counts the pipes it made, and tried lets the swapper
        // wait for saves to end.
        std::atomic<bool> stop{false};
        std::atomic<int> pipes{0};
        std::atomic<int> tried{0}; // saves ended
        // Each pipe is taken away by a rename, so that a save caught opening the last one can
        // still be let go when the test fails. After each, the name stays free until a save has
        // begun and ended since: however the threads are scheduled, some saves meet no pipe.
        std::thread swapper([&] {
            while (!stop) {
                if (!HostileFile::makePipe(lock)) {
                    std::this_thread::yield();
                    continue;
                }
                ++pipes;
                struct stat st;
                // Renamed only while the entry is still a FIFO, so a regular lock file made by a
                // save is never moved.
                if (::lstat(QFile::encodeName(lock).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
                    ::rename(QFile::encodeName(lock).constData(), QFile::encodeName(lock + ".gone").constData());
                // Waits until two more saves have ended, or stop is set, before making the next
                // pipe.
                for (const int before = tried; !stop && tried < before + 2;)
                    std::this_thread::yield();
            }
        });
        // Each save writes its own index as the only recommended folder, so the file shows which
        // save landed last.
        constexpr int kSaves = 500;
        StdoutCapture out;
        struct Saves
        {
            int made = 0;
            int lastMade = -1;
            QStringList unexplained; // failures that do not name the lock
        };
        QFuture<Saves> saves = QtConcurrent::run([&] {
            Saves told;
            for (int i = 0; i < kSaves; ++i) {
                AppConfiguration configuration = fullConfiguration();
                configuration.enabledRecommendedFolders = {QString::number(i)};
                if (store.save(configuration)) {
                    ++told.made;
                    told.lastMade = i;
                } else if (!store.lastSaveError().contains("\"" + lock + "\" is not a regular file")
                           || store.lastSaveOutcome() != StoreWriteOutcome::lockRefused) {
                    told.unexplained << store.lastSaveError();
                }
                // Counted after every save, made or not; this is what lets the swapper go on.
                ++tried;
            }
            return told;
        });
        // Runs on any exit from the test, a failing QTRY included, so neither thread outlives the
        // locals it captures by reference.
        const auto letGo = qScopeGuard([&] {
            stop = true;
            swapper.join();
            // A save that opened a pipe as its lock waits there for a writer: one comes and goes.
            for (int tries = 0; tries < 100000 && !saves.isFinished(); ++tries) {
                for (const QString &pipe : {lock, lock + ".gone"}) {
                    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        ::close(fd);
                }
                QThread::yieldCurrentThread();
            }
        });
        // Waits up to 120 seconds while processing events.
        QTRY_VERIFY_WITH_TIMEOUT(saves.isFinished(), 120000);
        out.finish();
        const Saves told = saves.result();
        QCOMPARE(told.unexplained, QStringList());
        QVERIFY(told.made > 0);
        QVERIFY(pipes > 0);
        // The file holds the last save that reported success.
        QCOMPARE(store.load().enabledRecommendedFolders, QStringList{QString::number(told.lastMade)});
    }

    // A save killed between naming its temporary file and the rename leaves the file in the
    // data folder; the next save of either store removes it, and nothing else.
    void leftoversOfKilledSavesGoAtTheNextSave_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("entries"); // in the data folder (FixtureTree)
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<bool>("otherSave"); // another program saves in the folder meanwhile
        // u and u2 are a leading dot, an upper-case UUID and .tmp; the rows below vary this form.
        const QString u = ".1B4E28BA-2FA1-11D2-883F-0016D3CCA427.tmp";
        const QString u2 = ".0F8FAD5B-D9CB-469F-A165-70867728950E.tmp";
        for (const char *store : {"config", "activity"}) {
            const auto row = [store](const char *name) {
                return &QTest::newRow(qPrintable(QString("%1: %2").arg(store, name)));
            };
            *row("two of them") << store << QStringList{u + ":300", u2 + ":0"} << QStringList{u, u2} << false;
            *row("not while another program saves there") << store << QStringList{u + ":300"} << QStringList() << true;
        }
        // Lower case, braces, an extra suffix, no leading dot, another name and a corrupt copy
        // must all stay.
        QTest::newRow("names of another form stay") << "config"
                                                    << QStringList{".1b4e28ba-2fa1-11d2-883f-0016d3cca427.tmp:10",
                                                                   ".{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}.tmp:10",
                                                                   u + ".part:10",
                                                                   u.mid(1) + ":10",
                                                                   ".notes.tmp:10",
                                                                   "config.json.corrupt-20261214-160500:10"}
                                                    << QStringList() << false;
        // A folder and a link with the temporary name stay, and the file the link leads to keeps
        // its bytes.
        QTest::newRow("a folder or a link of that name stays, and what it leads to")
            << "config" << QStringList{u + "/inside.txt:10", u2 + "->%1/keep/kept.txt", "keep/kept.txt:10"}
            << QStringList() << false;
        // Leftovers are looked for only directly in the data folder.
        QTest::newRow("only the folder itself, not its subfolders")
            << "config" << QStringList{"sub/" + u + ":10"} << QStringList() << false;
    }
    void leftoversOfKilledSavesGoAtTheNextSave()
    {
        QFETCH(QString, store);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, gone);
        QFETCH(bool, otherSave);
        TestHome home;
        const QString data = home.filePath("data");
        QVERIFY(FixtureTree::build(data, entries));
        // An empty path means no hold. isHeld confirms the setup matches the row.
        const SharedFolderHold otherSaveHold(otherSave ? data : QString());
        QCOMPARE(otherSaveHold.isHeld(), otherSave);

        StdoutCapture out;
        if (store == "config") {
            // A store made just for this call; the cleanup happens as part of its save.
            QVERIFY(BackupConfigStore(data).save(fullConfiguration()));
        } else {
            // The activity store's append must clean the same leftovers.
            QVERIFY(ActivityStore(data).append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                             ActivityEntry::Kind::clean, "Junk Clean", "", 0, 0)));
        }
        // The cleanup prints nothing.
        QCOMPARE(out.finish(), QString());
        for (const QString &entry : std::as_const(entries)) {
            // Strips "->target" and ":size" to get the entry's relative path.
            const QString rel = entry.section("->", 0, 0).section(':', 0, 0);
            const QFileInfo item(data + '/' + rel);
            // isSymLink counts a dangling link as present. Each entry must exist exactly when it
            // is not listed in gone.
            QVERIFY2((item.exists() || item.isSymLink()) != gone.contains(rel), qPrintable(rel));
        }
        // The link's target keeps its full ten bytes.
        if (entries.contains("keep/kept.txt:10"))
            QCOMPARE(TestFiles::read(data + "/keep/kept.txt").size(), 10);
    }

    // Constructing a second store over a folder that already exists prints nothing.
    void storeOverAnExistingFolderIsQuiet()
    {
        TestHome home;
        BackupConfigStore first(home.filePath("data"));
        QVERIFY(first.save(fullConfiguration()));
        StdoutCapture out;
        BackupConfigStore second(home.filePath("data"));
        QCOMPARE(out.finish(), QString());
        QCOMPARE(second.load().enabledRecommendedFolders, (QStringList{"Documents", "Pictures"}));
    }

    void folderThatCannotBeMadeIsReported()
    {
        TestHome home;
        // A regular file stands where the folder's parent should be, so the folder cannot be
        // created.
        QVERIFY(TestFiles::write(home.filePath("blocker"), "a file where a folder should be"));
        StdoutCapture out;
        BackupConfigStore store(home.filePath("blocker/Sorvane"));
        const QString text = out.finish();
        // The constructor prints one failure line, and the store then loads the empty
        // configuration.
        QVERIFY2(text.startsWith("Failed to create config directory: ") && text.count('\n') == 1, qPrintable(text));
        QVERIFY(store.load().customSources.isEmpty());
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(tst_BackupConfigStore)
#include "tst_BackupConfigStore.moc"
