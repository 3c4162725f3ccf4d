#include "CliRunner.h"
#include "TestHome.h"

#include <QTest>

namespace {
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
    void endOfInputLeavesTheMenu();

private:
    TestHome m_home;
};

void tst_CliDispatch::initTestCase() { QVERIFY(m_home.isValid()); }

void tst_CliDispatch::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("help") << QStringList{"help"};
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("-h") << QStringList{"-h"};
    QTest::newRow("extra words are ignored") << QStringList{"help", "status", "--json"};
}

void tst_CliDispatch::usage()
{
    QFETCH(QStringList, arguments);
    const CliRun run = runSorvane(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.output, kUsage);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.errors.isEmpty());
}

void tst_CliDispatch::unknownCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("shownCommand");
    QTest::newRow("word case matters") << QStringList{"HELP"} << QByteArray("HELP");
    QTest::newRow("capitalised command") << QStringList{"Status"} << QByteArray("Status");
    QTest::newRow("an option is not a command") << QStringList{"--json"} << QByteArray("--json");
    QTest::newRow("misspelt") << QStringList{"bakup", "--yes"} << QByteArray("bakup");
    QTest::newRow("control characters are not echoed")
        << QStringList{"x\x1b[2Jy"} << QByteArray("x?[2Jy");
}

void tst_CliDispatch::unknownCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, shownCommand);
    const CliRun run = runSorvane(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.output, "Unknown command: " + shownCommand + "\n\n" + kUsage);
    QCOMPARE(run.exitCode, 2);
}

void tst_CliDispatch::endOfInputLeavesTheMenu()
{
    // No command opens the menu; with nothing to read it must end instead of spinning.
    const CliRun run = runSorvane({}, {}, {}, 20000);
    QVERIFY2(run.finished, "the menu kept waiting after the end of input");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.output.endsWith("Exiting.\n"));
}

QTEST_GUILESS_MAIN(tst_CliDispatch)
#include "tst_CliDispatch.moc"
