/*
 * Runs the command-line tool as a separate process through the runner helpers and checks its exact
 * output, its exit status and that nothing reaches standard error. The data slots pair an argument
 * list with what must come back. The two refusal slots first build a fresh home holding files,
 * folders and a saved configuration. They record every path under it and the configuration's
 * bytes, run the tool with that home as its working folder, and then compare both records. A
 * refused command line is thereby shown to read, change, move or record nothing.
 */
#include "CliFixtures.h"
#include "CliRunner.h"
#include "TestHome.h"

#include <QDirIterator>

#include <QTest>
#include <sys/stat.h>

namespace {
// Compared byte for byte with what the tool prints, so any change to its help text, column
// alignment or final newline must be made here too; every help and every refusal output ends with
// exactly this text.
const QByteArray kUsage = R"(Sorvane CLI v1.0

USAGE: sorvane [command] [options]

COMMANDS:
  (none) / tui      Launch interactive TUI menu
  help              Print this help message
  status            View config and backup status  [--json]
  preflight         Run preflight checks           [--json]
  backup            Run backup                     [--yes] [--json]
  report            View latest backup report      [--json]
  config            Manage settings
                      --list
                      --dest <path>
                      --add-source <path>
                      --remove-source <path>
                      --enable <name>
                      --disable <name>

  apps              Analyse installed apps by usage
                      --filter <category>   Filter: forgotten|occasional|seasonal|active|new
                      --json                Machine-readable output

  clean             Scan and remove junk files
                      --dry-run             Preview what would be cleaned (no changes)
                      --yes                 Skip confirmation prompt
                      --json                Machine-readable output

  organise          Organise a folder by file type
                      <path>                Folder to organise (default: ~/Desktop)
                      --dry-run             Preview proposed moves (no changes)
                      --yes                 Skip confirmation prompt
                      --json                Machine-readable output
)";

// Every path below `folder`, sorted: what a refused command must leave as it was.
QStringList everythingIn(const QString &folder)
{
    QStringList found;
    // Hidden entries are listed so dot-files count, and NoDotAndDotDot keeps "." and ".." out so a
    // folder is not listed under extra names; Subdirectories walks the whole tree.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    // The iterator's order is not fixed, so sorting lets two snapshots of an unchanged tree
    // compare equal.
    found.sort();
    return found;
}
}

class tst_CliDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usage_data();
    void usage();
    void unknownCommand_data();
    void unknownCommand();
    void exitStatuses_data();
    void exitStatuses();
    void refusesWhatItDoesNotUnderstand_data();
    void refusesWhatItDoesNotUnderstand();
    void refusesWordsThatAreNotText_data();
    void refusesWordsThatAreNotText();
    void endOfInputLeavesTheMenu();

private:
    // Held for the life of the test object and checked once by initTestCase; the usage,
    // unknown-command and exit-status slots run with nothing configured.
    TestHome m_home;
};

void tst_CliDispatch::initTestCase()
{
    // Stops the whole run here when the temporary home could not be made, instead of letting each
    // slot fail on its own later.
    QVERIFY(m_home.isValid());
}

void tst_CliDispatch::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("help") << QStringList{"help"};
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("-h") << QStringList{"-h"};
    // "help" as the first word wins over anything after it: the output is still the usage alone,
    // with status 0.
    QTest::newRow("extra words are ignored") << QStringList{"help", "status", "--json"};
}

void tst_CliDispatch::usage()
{
    QFETCH(QStringList, arguments);
    const CliRun run = runSorvane(arguments);
    // Checked first: a run that did not finish has only partial output, so the comparisons after
    // it would say nothing useful.
    QVERIFY(run.finished);
    QCOMPARE(run.output, kUsage);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.errors.isEmpty());
}

void tst_CliDispatch::unknownCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("shownCommand");
    // Commands match by exact case, so "HELP" is unknown while "help" prints the usage.
    QTest::newRow("word case matters") << QStringList{"HELP"} << QByteArray("HELP");
    QTest::newRow("capitalised command") << QStringList{"Status"} << QByteArray("Status");
    // An option given where the command belongs is not taken as a command, and it is echoed as the
    // unknown word.
    QTest::newRow("an option is not a command") << QStringList{"--json"} << QByteArray("--json");
    // Only the first word is echoed; the "--yes" after the misspelt command does not appear in the
    // message.
    QTest::newRow("misspelt") << QStringList{"bakup", "--yes"} << QByteArray("bakup");
    // The escape byte in the word is printed as '?', so a command line cannot send terminal
    // control sequences through the message.
    QTest::newRow("control characters are not echoed") << QStringList{"x\x1b[2Jy"} << QByteArray("x?[2Jy");
}

void tst_CliDispatch::unknownCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, shownCommand);
    const CliRun run = runSorvane(arguments);
    QVERIFY(run.finished);
    // An unknown command prints one line naming it, a blank line and the usage, and the tool exits
    // with status 2.
    QCOMPARE(run.output, "Unknown command: " + shownCommand + "\n\n" + kUsage);
    QCOMPARE(run.exitCode, 2);
}

void tst_CliDispatch::exitStatuses_data()
{
    // A user with nothing configured and an empty home folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("help") << QStringList{"help"} << 0;
    QTest::newRow("unknown") << QStringList{"statuss"} << 2;
    // With nothing configured, the text form of status exits with 3, while the JSON form of the
    // same state exits with 0.
    QTest::newRow("status, text") << QStringList{"status"} << 3;
    QTest::newRow("status, JSON") << QStringList{"status", "--json"} << 0;
    // With no backup run yet there is no report, and both forms exit with 1.
    QTest::newRow("report") << QStringList{"report"} << 1;
    QTest::newRow("report, JSON") << QStringList{"report", "--json"} << 1;
    QTest::newRow("preflight") << QStringList{"preflight", "--json"} << 3;
    QTest::newRow("backup") << QStringList{"backup", "--yes"} << 3;
    QTest::newRow("config usage") << QStringList{"config"} << 0;
    // The config command tells of a missing folder in a message and still exits with 0; the
    // changes table in the config tests relies on this for every row.
    QTest::newRow("config with an error message") << QStringList{"config", "--dest", "/nowhere/at/all"} << 0;
    QTest::newRow("apps") << QStringList{"apps", "--json"} << 0;
    QTest::newRow("clean with nothing to clean") << QStringList{"clean"} << 0;
    QTest::newRow("organise a missing folder") << QStringList{"organize", "/nowhere/at/all"} << 2;
    // The menu, given no input, reaches the end of input and exits with 0.
    QTest::newRow("menu at the end of input") << QStringList{"tui"} << 0;
}

void tst_CliDispatch::exitStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const CliRun run = runSorvane(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.errors.isEmpty()); // every message goes to standard output
}

void tst_CliDispatch::refusesWhatItDoesNotUnderstand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");
    // Each would do something else than asked if the word it does not know were passed over.
    QTest::newRow("clean with a mistyped --dry-run")
        << QStringList{"clean", "--dryrun", "--yes"} << QByteArray("Unknown option: --dryrun");
    // A positional folder comes before the options here, and the mistyped option at the end is
    // still caught.
    QTest::newRow("organise with a mistyped --dry-run")
        << QStringList{"organise", "inbox", "--yes", "--dryrun"} << QByteArray("Unknown option: --dryrun");
    // Organise takes a single folder, so a second one is refused rather than ignored.
    QTest::newRow("organise with two folders")
        << QStringList{"organise", "inbox", "Desktop", "--yes"} << QByteArray("Unexpected argument: Desktop");
    QTest::newRow("backup has no dry run")
        << QStringList{"backup", "--dry-run", "--yes"} << QByteArray("Unknown option: --dry-run");
    QTest::newRow("config has no JSON form")
        << QStringList{"config", "--enable", "Music", "--json"} << QByteArray("Unknown option: --json");
    // The valid "--enable Music" before the mistyped option is not applied either: the whole line
    // is checked before any change, as the unchanged configuration bytes below show.
    QTest::newRow("config with a valid change before a mistyped option")
        << QStringList{"config", "--enable", "Music", "--add-src", "inbox"} << QByteArray("Unknown option: --add-src");
    QTest::newRow("config with a value missing at the end")
        << QStringList{"config", "--dest"} << QByteArray("Missing value for option: --dest");
    // An option word in the place of a value is not taken as that value; the earlier option is
    // reported as missing one.
    QTest::newRow("config with an option where the value belongs")
        << QStringList{"config", "--enable", "--disable", "Documents"}
        << QByteArray("Missing value for option: --enable");
    // A repeated option is refused, not resolved by keeping the first or the last value.
    QTest::newRow("config with two destinations") << QStringList{"config", "--dest", "inbox", "--dest", "Desktop"}
                                                  << QByteArray("Option given more than once: --dest");
    QTest::newRow("status with a stray word")
        << QStringList{"status", "extra", "--json"} << QByteArray("Unexpected argument: extra");
    // The report command only reads, so "--yes" is unknown to it.
    QTest::newRow("report does not ask") << QStringList{"report", "--yes"} << QByteArray("Unknown option: --yes");
    // Short forms such as "-j" are not accepted in place of the long options.
    QTest::newRow("preflight with a short option")
        << QStringList{"preflight", "-j"} << QByteArray("Unknown option: -j");
    QTest::newRow("apps with a filter missing its value")
        << QStringList{"apps", "--filter"} << QByteArray("Missing value for option: --filter");
    QTest::newRow("apps with two filters") << QStringList{"apps", "--filter", "new", "--filter", "active"}
                                           << QByteArray("Option given more than once: --filter");
    // The filter value is checked against the known categories even when "--json" comes first.
    QTest::newRow("apps with a category that does not exist")
        << QStringList{"apps", "--json", "--filter", "trash"} << QByteArray("Unknown category: trash");
    QTest::newRow("the menu takes no option") << QStringList{"tui", "--json"} << QByteArray("Unknown option: --json");
    // As with unknown commands, the escape byte in the echoed option is printed as '?'.
    QTest::newRow("control characters are not echoed")
        << QStringList{"status", "--x\x1b[2J"} << QByteArray("Unknown option: --x?[2J");
}

// A command line the tool does not understand is told, with the usage, and nothing is read,
// changed, moved or recorded.
void tst_CliDispatch::refusesWhatItDoesNotUnderstand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);
    // A fresh home per row, so what one row might change cannot leak into the next.
    const TestHome home;
    // A file under the caches folder gives clean something it could remove.
    QVERIFY(TestFiles::write(home.filePath("Library/Caches/com.example.app/cache.db"), QByteArray(5000, 'c')));
    // A file in the folder the rows name gives organise something it could move.
    QVERIFY(TestFiles::write(home.filePath("inbox/photo.png"), "png"));
    QVERIFY(TestFiles::makeDir(home.filePath("Documents")));
    AppConfiguration config;
    // A destination and an enabled folder are saved, so backup and config would have real work to
    // do if the refusal did not stop them.
    config.selectedDestination = BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(home.filePath("inbox")));
    config.enabledRecommendedFolders = {"Documents"};
    QVERIFY(writeConfig(home, config));
    const auto everything = [&] { return everythingIn(home.path()); };
    // The snapshot is taken after every file is written, so only a change made by the run can make
    // the later comparison fail.
    const QStringList before = everything();
    const QByteArray configBefore = TestFiles::read(configPath(home));

    // The home is the working folder, so relative words such as "inbox" resolve inside it.
    const CliRun run = runSorvane(arguments, {}, home.path());
    QVERIFY(run.finished);
    QCOMPARE(run.output, problem + "\n\n" + kUsage);
    QCOMPARE(run.exitCode, 2);
    // No file or folder was added, removed or moved under the home.
    QCOMPARE(everything(), before);
    // The saved configuration is unchanged byte for byte, including when a valid change came
    // before the bad word.
    QCOMPARE(TestFiles::read(configPath(home)), configBefore);
}

void tst_CliDispatch::refusesWordsThatAreNotText_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("shown");
    // The 0xff byte is not valid UTF-8; the message shows it as the UTF-8 bytes of the replacement
    // character.
    QTest::newRow("organise") << QList<QByteArray>{"organise", "\xff", "--yes"} << QByteArray("\xef\xbf\xbd");
    // Each invalid byte in a path is replaced on its own, so a path holding two of them shows two
    // replacement characters.
    QTest::newRow("organise, a path within")
        << QList<QByteArray>{"organise", "./\xff/../\xff", "--yes"} << QByteArray("./\xef\xbf\xbd/../\xef\xbf\xbd");
    QTest::newRow("config --add-source") << QList<QByteArray>{"config", "--add-source", "b\xfe"}
                                         << QByteArray("b\xef\xbf\xbd");
    QTest::newRow("config --remove-source")
        << QList<QByteArray>{"config", "--remove-source", "b\xfe"} << QByteArray("b\xef\xbf\xbd");
    // Checked for the destination too, where a misread name would be saved as the backup target.
    QTest::newRow("config --dest") << QList<QByteArray>{"config", "--dest", "\xff"} << QByteArray("\xef\xbf\xbd");
    QTest::newRow("config --enable") << QList<QByteArray>{"config", "--enable", "Mu\xffsic"}
                                     << QByteArray("Mu\xef\xbf\xbdsic");
}

// A word in bytes that are not UTF-8 would reach the tool as other text, naming another folder
// (one whose name holds the replacement character, as the folders beside it here do): it is
// refused with the usage, and nothing is read, changed, moved or recorded.
void tst_CliDispatch::refusesWordsThatAreNotText()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, shown);
    const TestHome home;
    // Folders named with the replacement character are what a misread word would name, so a run
    // that went ahead would find them and act on them.
    const QString replaced = QString::fromUtf8("\xef\xbf\xbd");
    QVERIFY(TestFiles::write(home.filePath(replaced + "/photo.png"), "png"));
    QVERIFY(TestFiles::write(home.filePath("b" + replaced + "/notes.txt"), "notes"));
    for (const QByteArray &name : {QByteArray("\xff"), QByteArray("b\xfe")}) {
        // QFile::encodeName gives the home path as file-system bytes; the raw name is appended as
        // bytes because a QString path cannot hold bytes that are not UTF-8.
        const QByteArray folder = QFile::encodeName(home.path()) + '/' + name;
        // POSIX mkdir is called with the byte path directly, making folders whose names really are
        // not UTF-8.
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        QVERIFY(::mkdir((folder + "/Images").constData(), 0755) == 0);
    }
    QVERIFY(TestFiles::makeDir(home.filePath("Documents")));
    AppConfiguration config;
    config.selectedDestination = BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(home.filePath("inbox")));
    // The saved custom source is the replacement-named folder, so a misread "--remove-source" word
    // would match it and remove it from the configuration.
    config.customSources = {
        BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(home.filePath("b" + replaced)), true)};
    QVERIFY(writeConfig(home, config));
    const auto everything = [&] { return everythingIn(home.path()); };
    const QStringList before = everything();
    const QByteArray configBefore = TestFiles::read(configPath(home));

    // Passes each argument as raw bytes, with no text conversion on the way to the tool.
    const CliRun run = runSorvaneWithBytes(arguments, home.path());
    QVERIFY(run.finished);
    // The message shows the word with replacements, explains why it was refused, and is followed
    // by a blank line and the usage, with status 2.
    QCOMPARE(run.output, "Not UTF-8 text: " + shown
                             + " (a folder whose name is not UTF-8 cannot be given to the tool)\n\n" + kUsage);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(everything(), before);
    QCOMPARE(TestFiles::read(configPath(home)), configBefore);
}

void tst_CliDispatch::endOfInputLeavesTheMenu()
{
    // No command opens the menu; with nothing to read it must end instead of spinning.
    const CliRun run = runSorvane({}, {}, {}, 20000);
    QVERIFY2(run.finished, "the menu kept waiting after the end of input");
    QCOMPARE(run.exitCode, 0);
    // The menu's closing line is the last thing printed.
    QVERIFY(run.output.endsWith("Exiting.\n"));
}

// Runs the slots without a GUI application object, since the tool and these checks need none.
QTEST_GUILESS_MAIN(tst_CliDispatch)
#include "tst_CliDispatch.moc"
