/*
 * Tests the config command end to end. Most slots start the tool as a process with the fixture
 * folder as its working folder, then read the saved configuration back. One slot calls the
 * configure entry point in this process with standard output captured. initTestCase builds the
 * fixture of folders, a file and two symbolic links once, and init deletes the saved configuration
 * before every slot, so each row starts with none or with only what it writes itself. Further
 * slots cover a failed save, a full disk, concurrent writers, unreadable configuration files and a
 * signal while another process holds the lock.
 */
#include "CliFixtures.h"
#include "CliRunner.h"
#include "PtySession.h"
#include "SmallDisk.h"
#include "SorvaneCLI.h"
#include "StdoutCapture.h"
#include "StoppedHolder.h"
#include "TestHome.h"
#include "UnreadableSettings.h"

#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

// The "config" command: listing, and every change with the folders given absolute, relative
// or with a final slash. "@" in the table stands for the fixture folder, which is also the
// working folder of the tool, and "~" for the home folder.
class tst_ConfigCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void changes_data();
    void changes();
    void listing();
    void failedSaveIsAnError();
    void fullDiskKeepsTheConfiguration();
    void parallelChangesAreAllKept();
    void unreadableConfigurationIsNamed_data();
    void unreadableConfigurationIsNamed();
    void signalWhileWaitingForTheLock_data();
    void signalWhileWaitingForTheLock();

private:
    // Rewrites every '@' to the fixture folder and every '~' to the home path, so table rows are
    // written without knowing either.
    QString at(QString text) const { return text.replace(u'@', m_root).replace(u'~', m_home.path()); }
    // The list is taken by value, and each entry is rewritten in place on that copy.
    QStringList at(QStringList texts) const
    {
        for (QString &t : texts)
            t = at(t);
        return texts;
    }

    TestHome m_home;
    // Set in initTestCase to the fixture folder under the home; empty until then.
    QString m_root;
};

void tst_ConfigCommand::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_root = m_home.path() + "/fixture";
    // Folders the rows use as destinations and sources.
    for (const char *dir : {"dest", "other", "src1", "src2"})
        QVERIFY(TestFiles::makeDir(m_root + '/' + dir));
    // A plain file, so the rows can show that a file is refused where a folder is needed.
    QVERIFY(TestFiles::write(m_root + "/note.txt", "x"));
    // A link to src1, so the same folder can be named by two paths.
    QVERIFY(QFile::link(m_root + "/src1", m_root + "/src1link"));
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Documents/Work"));
    // Documents/Work lies inside a recommended folder, and DocsLink leads to that folder by
    // another path.
    QVERIFY(QFile::link(m_home.path() + "/Documents", m_home.path() + "/DocsLink"));
}

void tst_ConfigCommand::init()
{
    // Rows with no starting folders rely on this: no configuration file exists when they run.
    removeConfig(m_home);
}

void tst_ConfigCommand::changes_data()
{
    QTest::addColumn<QStringList>("startEnabled");
    QTest::addColumn<QStringList>("startCustom");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expectedOutput");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("expectedDestination");
    QTest::addColumn<QStringList>("expectedEnabled");
    QTest::addColumn<QStringList>("expectedCustom");

    const QStringList none;
    // With no options the command prints only a usage line and saves nothing.
    QTest::newRow("no options prints the usage line")
        << none << none << QStringList{} << "Usage: sorvane config [options]\n"
        << false << "" << none << none;
    QTest::newRow("destination, absolute")
        << none << none << QStringList{"--dest", "@/dest"} << "Successfully set backup destination to: @/dest\n"
        << true << "@/dest" << none << none;
    // The message echoes the words as typed, while the saved destination is absolute and cleaned:
    // "./dest/" run in the fixture folder is stored as "@/dest".
    QTest::newRow("destination, relative with final slash is stored absolute")
        << none << none << QStringList{"--dest", "./dest/"} << "Successfully set backup destination to: ./dest/\n"
        << true << "@/dest" << none << none;
    QTest::newRow("destination that is missing")
        << none << none << QStringList{"--dest", "nowhere"} << "Error: Directory does not exist at path 'nowhere'.\n"
        << false << "" << none << none;
    QTest::newRow("destination that is a file")
        << none << none << QStringList{"--dest", "note.txt"} << "Error: Directory does not exist at path 'note.txt'.\n"
        << false << "" << none << none;
    // Each empty path is reported as a missing folder instead of being resolved to the working
    // folder.
    QTest::newRow("an empty path is no folder, not the current one")
        << none << none << QStringList{"--dest", "", "--add-source", ""}
        << "Error: Directory does not exist at path ''.\nError: Directory does not exist at path ''.\n"
        << false << "" << none << none;
    // When "--list" is given, only the listing is printed, and the destination change before it is
    // neither made nor saved.
    QTest::newRow("listing wins over changes")
        << none << none << QStringList{"--dest", "@/dest", "--list"}
        << "Destination: Not configured\nEnabled Recommended Folders: \nCustom Folders:\n  None\n"
        << false << "" << none << none;
    // Folders are added, removed, enabled and disabled by as many as are named, each told of.
    QTest::newRow("every folder enabled counts")
        << none << none << QStringList{"--enable", "Documents", "--enable", "Pictures", "--enable", "Desktop"}
        << "Enabled recommended folder: Documents\nEnabled recommended folder: Pictures\n"
           "Enabled recommended folder: Desktop\n"
        << true << "" << QStringList{"Documents", "Pictures", "Desktop"} << none;
    // The second enable of the same name in one call is told as already enabled; the name is saved
    // once.
    QTest::newRow("a folder enabled twice in one call")
        << none << none << QStringList{"--enable", "Music", "--enable", "Music"}
        << "Enabled recommended folder: Music\nFolder is already enabled.\n"
        << true << "" << QStringList{"Music"} << none;
    QTest::newRow("every folder disabled counts")
        << QStringList{"Music", "Desktop", "Documents"} << none
        << QStringList{"--disable", "Music", "--disable", "Documents"}
        << "Disabled recommended folder: Music\nDisabled recommended folder: Documents\n"
        << true << "" << QStringList{"Desktop"} << none;
    // Adds are made before removes whatever order the words come in, each in the order given. The
    // stored "@/gone" is removed by path though no such folder exists, leaving src2 and dest.
    QTest::newRow("every folder added and removed counts")
        << none << QStringList{"@/src1", "@/gone"} << QStringList{"--add-source", "src2", "--remove-source", "src1",
                                                                  "--add-source", "dest", "--remove-source", "@/gone"}
        << "Added custom source: src2\nAdded custom source: dest\nRemoved custom source: src1\n"
           "Removed custom source: @/gone\n"
        << true << "" << none << QStringList{"@/src2", "@/dest"};
    // Nothing changes, so nothing is saved and the file's bytes stay as written.
    QTest::newRow("enabling twice") << QStringList{"Music"} << none << QStringList{"--enable", "Music"}
                                    << "Folder is already enabled.\n"
                                    << false << "" << QStringList{"Music"} << none;
    // Only names from the recommended list are accepted, so a path-like word is refused.
    QTest::newRow("only recommended folders can be enabled")
        << none << none << QStringList{"--enable", "../../etc"} << "Error: Unknown recommended folder '../../etc'.\n"
        << false << "" << none << none;
    // Names match by exact case: "desktop" is not "Desktop".
    QTest::newRow("names match exactly") << none << none << QStringList{"--enable", "desktop"}
                                         << "Error: Unknown recommended folder 'desktop'.\n"
                                         << false << "" << none << none;
    QTest::newRow("Photos Library can be enabled")
        << none << none << QStringList{"--enable", "Photos Library"} << "Enabled recommended folder: Photos Library\n"
        << true << "" << QStringList{"Photos Library"} << none;
    // Disabling removes only the first occurrence: Music, Desktop, Music becomes Desktop, Music.
    QTest::newRow("disabling removes one occurrence")
        << QStringList{"Music", "Desktop", "Music"} << none << QStringList{"--disable", "Music"}
        << "Disabled recommended folder: Music\n"
        << true << "" << QStringList{"Desktop", "Music"} << none;
    QTest::newRow("disabling what is not enabled")
        << QStringList{"Desktop"} << none << QStringList{"--disable", "Music"} << "Folder was not enabled.\n"
        << false << "" << QStringList{"Desktop"} << none;
    QTest::newRow("adding a relative folder")
        << none << none << QStringList{"--add-source", "src1"} << "Added custom source: src1\n"
        << true << "" << none << QStringList{"@/src1"};
    // Paths are compared after being made absolute and cleaned, so "./src1/" matches the stored
    // "@/src1".
    QTest::newRow("adding a folder already there under another spelling")
        << none << QStringList{"@/src1"} << QStringList{"--add-source", "./src1/"} << "Source already exists.\n"
        << false << "" << none << QStringList{"@/src1"};
    // The same folder by another path is refused, since it would be copied twice; the
    // message names the entry it already has.
    QTest::newRow("adding a link to a folder already there")
        << none << QStringList{"@/src1"} << QStringList{"--add-source", "src1link"}
        << "Source already exists as '@/src1'.\n"
        << false << "" << none << QStringList{"@/src1"};
    // A link already stored matches the folder it leads to, and the message names the stored
    // spelling, here the link.
    QTest::newRow("adding the folder a link already there leads to")
        << none << QStringList{"@/src1link"} << QStringList{"--add-source", "@/src1/"}
        << "Source already exists as '@/src1link'.\n"
        << false << "" << none << QStringList{"@/src1link"};
    // An enabled recommended folder is backed up as much as a custom one: adding it again, by
    // any path, or enabling a folder that is already a custom one, would copy it twice.
    QTest::newRow("adding an enabled recommended folder")
        << QStringList{"Documents"} << none << QStringList{"--add-source", "~/Documents/"}
        << "Source already exists as the recommended folder 'Documents'.\n"
        << false << "" << QStringList{"Documents"} << none;
    QTest::newRow("adding a link to an enabled recommended folder")
        << QStringList{"Documents"} << none << QStringList{"--add-source", "~/DocsLink"}
        << "Source already exists as the recommended folder 'Documents'.\n"
        << false << "" << QStringList{"Documents"} << none;
    // Only the enabled folder itself is refused; a folder inside it can be added.
    QTest::newRow("adding a folder inside an enabled recommended folder")
        << QStringList{"Documents"} << none << QStringList{"--add-source", "~/Documents/Work"}
        << "Added custom source: ~/Documents/Work\n"
        << true << "" << QStringList{"Documents"} << QStringList{"~/Documents/Work"};
    // The recommended folder can be added as a custom source while it is not enabled.
    QTest::newRow("adding a recommended folder that is not enabled")
        << QStringList{"Music"} << none << QStringList{"--add-source", "~/Documents"}
        << "Added custom source: ~/Documents\n"
        << true << "" << QStringList{"Music"} << QStringList{"~/Documents"};
    QTest::newRow("enabling a folder that is a custom one")
        << none << QStringList{"~/Documents"} << QStringList{"--enable", "Documents"}
        << "Folder is already backed up as '~/Documents'.\n"
        << false << "" << none << QStringList{"~/Documents"};
    // Enabling checks custom links too: DocsLink leads to Documents, so enabling Documents is
    // refused.
    QTest::newRow("enabling a folder that a custom link leads to")
        << none << QStringList{"~/DocsLink"} << QStringList{"--enable", "Documents"}
        << "Folder is already backed up as '~/DocsLink'.\n"
        << false << "" << none << QStringList{"~/DocsLink"};
    // A stored folder that no longer exists cannot be resolved, so it is compared by its path and
    // does not block adding src2.
    QTest::newRow("a stored folder that is gone compares by its path")
        << none << QStringList{"@/gone"} << QStringList{"--add-source", "src2"} << "Added custom source: src2\n"
        << true << "" << none << QStringList{"@/gone", "@/src2"};
    QTest::newRow("adding a file") << none << none << QStringList{"--add-source", "note.txt"}
                                   << "Error: Directory does not exist at path 'note.txt'.\n"
                                   << false << "" << none << none;
    QTest::newRow("removing with a final slash")
        << none << QStringList{"@/src1", "@/src2"} << QStringList{"--remove-source", "@/src1/"}
        << "Removed custom source: @/src1/\n"
        << true << "" << none << QStringList{"@/src2"};
    QTest::newRow("removing by a relative path")
        << none << QStringList{"@/src1", "@/src2"} << QStringList{"--remove-source", "src2"}
        << "Removed custom source: src2\n"
        << true << "" << none << QStringList{"@/src1"};
    QTest::newRow("removing what was never added")
        << none << QStringList{"@/src1"} << QStringList{"--remove-source", "@/other"} << "Source not found.\n"
        << false << "" << none << QStringList{"@/src1"};
    // Whatever order the words come in, changes are applied as destination, adds, removes, enables
    // and then disables, and told in that order.
    QTest::newRow("several options, applied in a fixed order")
        << QStringList{"Music"} << QStringList{"@/src1"}
        << QStringList{"--disable", "Music",        "--enable", "Documents", "--remove-source",
                       "src1",      "--add-source", "src2",     "--dest",    "dest"}
        << "Successfully set backup destination to: dest\nAdded custom source: src2\n"
           "Removed custom source: src1\nEnabled recommended folder: Documents\n"
           "Disabled recommended folder: Music\n"
        << true << "@/dest" << QStringList{"Documents"} << QStringList{"@/src2"};
    // The escape byte in the echoed path is printed as '?'.
    QTest::newRow("control characters are not echoed")
        << none << none << QStringList{"--dest", "x\x1b[31m"} << "Error: Directory does not exist at path 'x?[31m'.\n"
        << false << "" << none << none;
}

void tst_ConfigCommand::changes()
{
    QFETCH(QStringList, startEnabled);
    QFETCH(QStringList, startCustom);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expectedOutput);
    QFETCH(bool, saved);
    QFETCH(QString, expectedDestination);
    QFETCH(QStringList, expectedEnabled);
    QFETCH(QStringList, expectedCustom);

    // A starting file is written only when the row has starting folders; otherwise init left none.
    const bool hadFile = !startEnabled.isEmpty() || !startCustom.isEmpty();
    if (hadFile) {
        AppConfiguration config;
        config.enabledRecommendedFolders = startEnabled;
        for (const QString &path : at(startCustom))
            config.customSources << sourceAt(path);
        QVERIFY(writeConfig(m_home, config));
    }
    // Read before the run, so a row that must not save can be checked against exactly these bytes.
    const QByteArray before = TestFiles::read(configPath(m_home));

    // The fixture folder is the working folder, so relative words such as "src1" resolve inside
    // it.
    const CliRun run = runSorvane(QStringList{"config"} + at(arguments), {}, m_root);
    QVERIFY(run.finished);
    QCOMPARE(run.text(), at(expectedOutput));
    // Every row exits with 0, including rows whose only output is an error message.
    QCOMPARE(run.exitCode, 0);

    if (!saved) {
        // An unsaved row leaves the file byte for byte as it was.
        QCOMPARE(TestFiles::read(configPath(m_home)), before);
        return;
    }
    const auto config = readConfig(m_home);
    QVERIFY(config);
    // A missing destination compares as an empty string, matching the rows that expect "".
    QCOMPARE(config->selectedDestination ? config->selectedDestination->path() : QString(), at(expectedDestination));
    QCOMPARE(config->enabledRecommendedFolders, expectedEnabled);
    QStringList custom;
    for (const BackupSource &s : config->customSources) {
        custom << s.url.toLocalFile();
        // Every custom source a change adds is saved enabled.
        QVERIFY(s.isEnabled);
    }
    QCOMPARE(custom, at(expectedCustom));
}

void tst_ConfigCommand::listing()
{
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.enabledRecommendedFolders = {"Desktop", "Photos Library"};
    // src2 is saved disabled, and the listing below still numbers it like src1.
    config.customSources = {sourceAt(m_root + "/src1"), sourceAt(m_root + "/src2", false)};
    QVERIFY(writeConfig(m_home, config));

    // The stored paths are absolute, so this run needs no working folder.
    const CliRun run = runSorvane({"config", "--list"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.text(), at("Destination: @/dest\n"
                            "Enabled Recommended Folders: Desktop, Photos Library\n"
                            "Custom Folders:\n"
                            "  1. @/src1\n"
                            "  2. @/src2\n"));
}

void tst_ConfigCommand::failedSaveIsAnError()
{
    // A file where the data folder should be: there is no configuration to read, and nothing
    // can be written (not even by root).
    const QString folder = m_home.sorvaneDataFolder();
    // The real data folder is removed and a file is put in its place.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(TestFiles::write(folder, "not a folder"));
    const CliRun run = runSorvane({"config", "--enable", "Desktop"});
    // Removed before any check, since a failing check returns at once and would leave the file to
    // break the slots after it.
    QVERIFY(QFile::remove(folder));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // A save that failed must not be told as an enabled folder; the run exits with 1 and names the
    // failure.
    QVERIFY2(!run.text().contains("Enabled recommended folder"), qPrintable(run.text()));
    QVERIFY2(run.text().contains("Failed to encode or write config: "), qPrintable(run.text()));
}

void tst_ConfigCommand::fullDiskKeepsTheConfiguration()
{
    SmallDisk disk;
    // Needs a small file system that can be filled; the slot is skipped with the reason when one
    // cannot be mounted.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Points the data folder at the small disk; the old value is kept so it can be set back.
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
    const auto run = [&](const QStringList &arguments) { return runSorvane(arguments, {}, m_root); };
    const CliRun first = run({"config", "--dest", "dest", "--add-source", "src1"});
    const QString config = disk.path() + "/Sorvane/config.json";
    const QByteArray before = TestFiles::read(config);
    // Fills the remaining space, so the next save has no room; the result is checked only after
    // the variable is restored.
    const bool filled = disk.fill();
    const CliRun full = run({"config", "--add-source", "src2", "--enable", "Documents", "--enable", "Music"});
    // Restored before any check, so a failing check cannot leave later slots writing to the small
    // disk.
    qputenv("XDG_DATA_HOME", dataHome);

    QCOMPARE(first.exitCode, 0);
    QVERIFY(before.contains("src1"));
    QVERIFY(filled);
    QCOMPARE(full.exitCode, 1);
    // Nothing claims a change that was not kept; the one line says why.
    QVERIFY2(full.text().startsWith("Failed to encode or write config: ") && full.text().count('\n') == 1,
             qPrintable(full.text()));
    QVERIFY2(full.text().contains("No space left on device"), qPrintable(full.text()));
    // The file from the first run is kept byte for byte, so a save that cannot complete does not
    // damage it.
    QCOMPARE(TestFiles::read(config), before);
    // Hidden files are listed too, and only the configuration file is there: the failed save left
    // no other file behind.
    QCOMPARE(QDir(disk.path() + "/Sorvane").entryList(QDir::Files | QDir::Hidden), QStringList{"config.json"});
}

// Several programs changing the configuration at once: each change is made to what the others
// saved before it, so none is lost.
void tst_ConfigCommand::parallelChangesAreAllKept()
{
    const int count = 20;
    std::vector<std::unique_ptr<QProcess>> runs;
    // All twenty processes are started before any is waited for, so their saves overlap; each adds
    // its own folder, made first so the add is accepted.
    for (int i = 0; i < count; ++i) {
        QVERIFY(TestFiles::makeDir(m_root + QStringLiteral("/parallel/%1").arg(i)));
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(m_root);
        process->start(SORVANE_CLI_PATH, {"config", "--add-source", QStringLiteral("parallel/%1").arg(i)});
        runs.push_back(std::move(process));
    }
    for (int i = 0; i < count; ++i) {
        QProcess &process = *runs[size_t(i)];
        // Up to a minute per process, since all of them contend for the same configuration.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        // Each process prints exactly its own line, and none reports a failure.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
                 QStringLiteral("Added custom source: parallel/%1\n").arg(i));
    }
    const auto config = readConfig(m_home);
    QVERIFY(config);
    QStringList kept;
    for (const BackupSource &source : config->customSources)
        kept << source.url.toLocalFile();
    // Sorted, because the processes finish in no fixed order; all twenty paths present means no
    // save overwrote another's change.
    kept.sort();
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << m_root + QStringLiteral("/parallel/%1").arg(i);
    expected.sort();
    QCOMPARE(kept, expected);
}

// A change to a configuration that is there but cannot be used says why, as status does, before
// it says where the file was kept; a file that could not be read is not called undecodable.
void tst_ConfigCommand::unreadableConfigurationIsNamed_data()
{
    // Adds the "what" and "reason" columns for each named kind of unusable configuration file.
    UnreadableSettings::addRows({"unreadable", "dangling link", "pipe", "cut short"});
}

void tst_ConfigCommand::unreadableConfigurationIsNamed()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    // In this process: a tool started as root would read an unreadable file all the same.
    QVERIFY(TestFiles::makeDir(m_home.sorvaneDataFolder()));
    QDir data(m_home.sorvaneDataFolder());
    // Copies kept by earlier rows are removed, so exactly one copy can be counted after this row.
    for (const QString &earlier : data.entryList({"config.json.corrupt-*"}, QDir::AllEntries | QDir::System))
        QVERIFY(data.remove(earlier));
    std::unique_ptr<PermissionsEnforced> enforced;
    // Puts the chosen kind of file at the configuration path; enforced is set only when
    // permissions must hold for the row to mean anything.
    QVERIFY(UnreadableSettings::place(what, configPath(m_home), enforced));
    // Where permissions do not apply, an unreadable file would be read anyway, so the row is
    // skipped.
    if (enforced && !enforced->isActive())
        QSKIP("permissions cannot be enforced here");

    StdoutCapture out;
    // Called in this process with the same words as the command line; the file is kept aside and
    // the change goes on.
    const int status = SorvaneCLI::configureDestination({.arguments = {"--enable", "Desktop"}});
    // The output ends with a newline, so splitting leaves a final empty entry; four entries mean
    // three printed lines.
    const QStringList lines = out.finish().split(u'\n');
    // Reset after the run, so the file's permissions are given back before the checks.
    enforced.reset();
    QCOMPARE(status, 0);
    const QStringList kept = data.entryList({"config.json.corrupt-*"}, QDir::AllEntries | QDir::System);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(lines.size(), 4);
    // Some reasons name the file: "%1" is filled with the configuration path before comparing.
    const QString told = reason.contains("%1") ? reason.arg(configPath(m_home)) : reason;
    QVERIFY2(lines.at(0).startsWith(told) && lines.at(0).size() > told.size() - 2, qPrintable(lines.at(0)));
    // Only a file cut short is called undecodable; the other kinds are called unreadable. The line
    // names the copy found above.
    QCOMPARE(lines.at(1), QStringLiteral("Kept the %1 configuration as %2")
                              .arg(what == "cut short" ? "undecodable" : "unreadable",
                                   m_home.sorvaneDataFolder() + '/' + kept.first()));
    // The change is then made to a fresh configuration, and the call returns 0.
    QCOMPARE(lines.at(2), QStringLiteral("Enabled recommended folder: Desktop"));
    QCOMPARE(lines.at(3), QString());
}

void tst_ConfigCommand::signalWhileWaitingForTheLock_data()
{
    QTest::addColumn<int>("signalNumber");
    // Each row sends one signal and expects the tool to end by that same signal.
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("kill") << SIGTERM;
}

// Another program is stuck while it holds the configuration's lock: a signal ends the wait at
// once, says that nothing was changed, and ends the tool by that signal.
void tst_ConfigCommand::signalWhileWaitingForTheLock()
{
    QFETCH(int, signalNumber);
    const QString data = m_home.sorvaneDataFolder();
    QVERIFY(TestFiles::makeDir(data));
    // Another process takes the configuration lock file and is stopped while it holds it, so the
    // tool waits on the lock indefinitely.
    const StoppedHolder holder(StoppedHolder::Lock::lockFile, data + "/config.json.lock");
    QVERIFY2(holder.isHolding(), qPrintable(holder.whyNot()));

    // Runs the tool on a pseudo-terminal, so the signal reaches it as it would from a terminal.
    PtySession tty;
    QVERIFY(tty.start({"config", "--enable", "Documents"}, m_root));
    // Waits until the tool is seen catching the signal; sent earlier, the signal could end it
    // without the message checked below.
    QTRY_VERIFY_WITH_TIMEOUT(tty.catches(signalNumber), 20000);
    tty.sendSignal(signalNumber);
    QVERIFY2(tty.waitForExit(20000), tty.output().constData());
    // The tool ends by the signal itself, not with an exit status, after printing its message.
    QCOMPARE(tty.terminatingSignal(), signalNumber);
    QVERIFY2(tty.output().contains("A signal came while waiting for"), tty.output().constData());
    QVERIFY2(tty.output().contains("nothing was changed."), tty.output().constData());
    QVERIFY2(!tty.output().contains("Enabled recommended folder"), tty.output().constData());
    // No configuration file was created, so the requested change was not made.
    QVERIFY(!QFileInfo::exists(configPath(m_home)));
}

QTEST_GUILESS_MAIN(tst_ConfigCommand)
#include "tst_ConfigCommand.moc"
