/*
 * Tests the interactive menu of the command-line tool, driving it either on a pseudo-terminal
 * through PtySession or with keys piped to its standard input through runSorvane. The terminal
 * tests check what the menu draws and how keys move it, and that it switches the terminal to raw,
 * unechoed input while reading keys. They also check that it gives back line mode, echo and a
 * visible cursor when it exits, is suspended or is ended by a signal. The piped tests check the
 * text printed and the configuration left in m_home afterwards. Terminal tests wait for the hint
 * or a cursor save before typing, so keys reach the menu only after it has switched to raw input.
 */
#include "CliFixtures.h"
#include "CliRunner.h"
#include "PtySession.h"
#include "TestHome.h"

#include <QStandardPaths>
#include <QTest>

namespace {
// The last line of every main-menu frame; once it appears, a whole frame has been drawn.
const QByteArray kHint = "(Use \xe2\x86\x91/\xe2\x86\x93 arrows to navigate, Enter to select)";
const QByteArray kMainTitle = "--- Sorvane ---";
const QByteArray kUp = "\x1b[A";
const QByteArray kDown = "\x1b[B";

// Each redraw starts by restoring the saved cursor (ESC 8), so this returns the output from the
// most recent redraw onward.
QByteArray lastFrame(const QByteArray &output)
{
    return output.mid(output.lastIndexOf("\x1b"
                                         "8"));
}

// Whether the pieces appear in `text` in this order.
bool inOrder(const QByteArray &text, const QList<QByteArray> &pieces, QByteArray *missing)
{
    // from moves past each match, so a piece must start after the end of the one before it. For
    // "abc" with {"a","c"}, "a" is found at 0, from becomes 1 and "c" is found at 2, giving true.
    // With {"c","a"}, from becomes 3, "a" is not found and missing is set to "a".
    qsizetype from = 0;
    for (const QByteArray &piece : pieces) {
        const qsizetype at = text.indexOf(piece, from);
        if (at < 0) {
            *missing = piece;
            return false;
        }
        from = at + piece.size();
    }
    return true;
}

// Seven downs from the first option land on the eighth, Configuration, and the newline selects it.
const QByteArray kToConfiguration = kDown.repeated(7) + "\n";
}

// Qt runs the private slots in declaration order, with initTestCase first; each *_data slot feeds
// the rows of the test of the same name.
class tst_InteractiveMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainMenuKeys_data();
    void mainMenuKeys();
    void drawsInReservedLines();
    void menusDrivenByPipedKeys_data();
    void menusDrivenByPipedKeys();
    void checklistAndPromptOnATerminal();
    void suspendGivesTheTerminalBackUntilContinued();
    void killEndsASuspendedMenu();
    void signalGivesTheTerminalBack_data();
    void signalGivesTheTerminalBack();

private:
    // One home directory shared by every test; tests that depend on configuration remove it before
    // they start.
    TestHome m_home;
};

void tst_InteractiveMenu::initTestCase()
{
    // A failure here stops every test in the class from running.
    QVERIFY(m_home.isValid());
}

void tst_InteractiveMenu::mainMenuKeys_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("draws");
    QTest::addColumn<QByteArray>("lastLine");

    // Eight downs from the first option reach the ninth, Exit, so rows using this end with
    // "Goodbye!".
    const QByteArray toExit = kDown.repeated(8);
    // draws counts frames: the first draw plus one per down, including the presses at the bottom
    // that do not move, so 1 + 10 = 11. Both "\r" and "\n" select.
    QTest::newRow("down past the last option stays and redraws")
        << kDown.repeated(10) + "\r" << 11 << QByteArray("Goodbye!");
    // The up press on the first option still redraws, so 1 + 1 + 8 = 10.
    QTest::newRow("up on the first option stays and redraws") << kUp + toExit + "\n" << 10 << QByteArray("Goodbye!");
    // Only the first draw happens before q, so 1.
    QTest::newRow("q cancels") << QByteArray("q") << 1 << QByteArray("Exiting.");
    QTest::newRow("q after moving cancels") << kDown + kDown + "q" << 3 << QByteArray("Exiting.");
    // The escape and the byte after it are both dropped without a redraw, so the count stays 1 + 8
    // = 9.
    QTest::newRow("escape with another byte is ignored with it")
        << toExit + "\x1bq" + "\r" << 9 << QByteArray("Goodbye!");
    QTest::newRow("other arrow keys neither move nor draw")
        << toExit + "\x1b[C\x1b[D" + "\r" << 9 << QByteArray("Goodbye!");
    // Letters and a space cause no redraw, leaving 1 + 8 = 9.
    QTest::newRow("other keys are ignored") << "xyz " + toExit + "\r" << 9 << QByteArray("Goodbye!");
}

void tst_InteractiveMenu::mainMenuKeys()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, draws);
    QFETCH(QByteArray, lastLine);

    PtySession tty;
    QVERIFY(tty.start({}));
    // Waiting for the first full frame makes sure the keys arrive after raw mode is on.
    QVERIFY(tty.waitFor(kHint));
    tty.type(keys);
    QVERIFY(tty.waitForExit());
    QCOMPARE(tty.exitCode(), 0);
    QCOMPARE(tty.output().count(kMainTitle), draws);
    // On failure, the last 200 bytes of output are shown to make the mismatch visible.
    QVERIFY2(tty.output().trimmed().endsWith(lastLine), tty.output().right(200).constData());
    tcflag_t flags = 0;
    QVERIFY(tty.localFlags(&flags));
    // Whatever way the menu ended, the terminal must be back in line mode with echo.
    QVERIFY((flags & ICANON) && (flags & ECHO));
}

void tst_InteractiveMenu::drawsInReservedLines()
{
    PtySession tty;
    QVERIFY(tty.start({}));
    QVERIFY(tty.waitFor(kHint));
    tcflag_t flags = 0;
    QVERIFY(tty.localFlags(&flags));
    QVERIFY2(!(flags & ICANON) && !(flags & ECHO), "the menu should read keys raw and unechoed");

    // Hidden cursor, nine options plus title, blank and hint reserved, and back to the top.
    const QByteArray opening = "\x1b[?25l" + QByteArray("\r\n").repeated(12)
                               + "\x1b[12A\x1b"
                                 "7";
    QVERIFY(tty.output().contains(opening));

    // Two downs give two redraws, so the third title and third hint mark a finished frame before
    // it is cut out.
    tty.type(kDown + kDown);
    QVERIFY(tty.waitFor(kMainTitle, 3));
    QVERIFY(tty.waitFor(kHint, 3));
    const QByteArray frame = lastFrame(tty.output());
    // Every line after the title clears the rest of the line first, so a shorter line leaves
    // nothing from the frame before. The pointer marks the third option after two downs, and the
    // other options are indented by three spaces.
    QCOMPARE(frame, "\x1b"
                    "8--- Sorvane ---\r\n"
                    "\x1b[K   Run backup now\r\n"
                    "\x1b[K   Analyse apps\r\n"
                    "\x1b[K\xf0\x9f\x91\x89 Clean junk files\r\n"
                    "\x1b[K   Organise Desktop\r\n"
                    "\x1b[K   Organise Downloads\r\n"
                    "\x1b[K   View status\r\n"
                    "\x1b[K   View latest report\r\n"
                    "\x1b[K   Configuration\r\n"
                    "\x1b[K   Exit\r\n"
                    "\x1b[K\r\n"
                    "\x1b[K"
                        + kHint + "\r\n");
    tty.type("q");
    QVERIFY(tty.waitForExit());
    // On cancel, the cursor is shown again before the farewell line is printed.
    QVERIFY(tty.output().endsWith("\r\n\x1b[?25hExiting.\n"));
}

void tst_InteractiveMenu::menusDrivenByPipedKeys_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QList<QByteArray>>("expectedInOrder");
    QTest::addColumn<QStringList>("enabledAfter");
    QTest::addColumn<int>("customAfter");

    // Printed after an action; one newline of input dismisses it and brings back the menu.
    const QByteArray pause = "\nPress Enter to return to menu...";
    // Five downs select View status, the newline dismisses the pause, and q leaves the main menu.
    QTest::newRow("status when nothing is configured, then the menu again")
        << false << kDown.repeated(5) + "\n" + "\n" + "q"
        << QList<QByteArray>{"Sorvane is not configured yet.", pause, kMainTitle, "Exiting.\n"} << QStringList{} << 0;
    // Enter runs the backup and "n" declines it, then Enter dismisses the pause and eight downs
    // choose Exit. Only dest and one are created, not two. The configuration is left as written:
    // Desktop and two custom folders.
    QTest::newRow("backup declined returns to the menu") << true
                                                         << "\n"
                                                            "n\n"
                                                            "\n" + kDown.repeated(8)
                                                                + "\n"
                                                         << QList<QByteArray>{"[!] Preflight warnings:",
                                                                              "Continue with backup? [y/N] ",
                                                                              "Backup aborted.\n",
                                                                              pause,
                                                                              kMainTitle,
                                                                              "Goodbye!\n"}
                                                         << QStringList{"Desktop"} << 2;
    // Down and Enter open the checklist. The first space turns Desktop off and the second turns
    // the next item, Documents, on, and Enter saves. After that, q leaves the configuration menu,
    // Enter dismisses the pause and q exits.
    QTest::newRow("checklist toggles are applied in checklist order")
        << true << kToConfiguration + kDown + "\n" + " " + kDown + " " + "\n" + "q" + "\n" + "q"
        << QList<QByteArray>{"--- Recommended Folders ---",
                             "Disabled recommended folder: Desktop\n",
                             "Enabled recommended folder: Documents\n",
                             "--- Configuration Menu ---",
                             pause,
                             "Exiting.\n"}
        << QStringList{"Documents"} << 2;
    // Pictures is the third item: two downs and a space turn it on. The first q leaves the
    // checklist and keeps the toggle, the second leaves the configuration menu.
    QTest::newRow("q leaves the checklist keeping the toggles")
        << true << kToConfiguration + kDown + "\n" + kDown + kDown + " " + "q" + "q" + "\n" + "q"
        << QList<QByteArray>{"Enabled recommended folder: Pictures\n", "Exiting.\n"}
        << QStringList{"Desktop", "Pictures"} << 2;
    // Input ends inside the checklist before Enter, so no toggle is applied and Desktop stays the
    // only enabled folder; the program still exits with 0.
    QTest::newRow("end of input in the checklist changes nothing and ends the program")
        << true << kToConfiguration + kDown + "\n" + " " + kDown + " "
        << QList<QByteArray>{"--- Recommended Folders ---", "Exiting.\n"} << QStringList{"Desktop"} << 2;
    // Three downs open the removal list. Below the two custom folders comes Cancel, which two
    // downs reach, so both folders remain.
    QTest::newRow("remove a custom folder: cancel removes nothing")
        << true << kToConfiguration + kDown.repeated(3) + "\n" + kDown.repeated(2) + "\n" + "\n" + "q" + "\n" + "q"
        << QList<QByteArray>{"--- Remove Custom Folder ---", "   Cancel\r\n", "\nPress Enter to continue...",
                             "Exiting.\n"}
        << QStringList{"Desktop"} << 2;
    // One down selects the second custom folder; only one custom source is left afterwards.
    QTest::newRow("remove a custom folder: the second one")
        << true << kToConfiguration + kDown.repeated(3) + "\n" + kDown + "\n" + "\n" + "q" + "\n" + "q"
        << QList<QByteArray>{"Removed custom source: ", "\nPress Enter to continue...", "Exiting.\n"}
        << QStringList{"Desktop"} << 1;
    // With no configuration there is nothing to list, and the message is followed by the usual
    // pause.
    QTest::newRow("remove with no custom folder")
        << false << kToConfiguration + kDown.repeated(3) + "\n" + "\n" + "q" + "\n" + "q"
        << QList<QByteArray>{"No custom folders to remove.\n", "\nPress Enter to continue...", "Exiting.\n"}
        << QStringList{} << 0;
    // A path made only of spaces is taken as empty: nothing is saved and the pause follows the
    // prompt directly.
    QTest::newRow("an empty path does nothing")
        << false << kToConfiguration + "\n" + "   \n" + "\n" + kDown.repeated(4) + "\n" + "\n" + "q"
        << QList<QByteArray>{"Enter absolute path for new destination: \nPress Enter to continue...", "Exiting.\n"}
        << QStringList{} << 0;
    // Read as text it would name another folder, one with the replacement character in its name.
    QTest::newRow("a path not in UTF-8 is refused")
        << false << kToConfiguration + kDown.repeated(2) + "\n" + "/tmp/b\xfe\n" + "\n" + "q" + "\n" + "q"
        << QList<QByteArray>{"Enter absolute path for custom folder: Not UTF-8 text: /tmp/b\xef\xbf\xbd (a folder "
                             "whose name is not UTF-8 cannot be given to the tool)\n\nPress Enter to continue...",
                             "Exiting.\n"}
        << QStringList{} << 0;
}

// Keys come from a pipe, not a terminal, so the menu must read them line by line and end when they
// run out; the run is given 30 seconds.
void tst_InteractiveMenu::menusDrivenByPipedKeys()
{
    QFETCH(bool, configured);
    QFETCH(QByteArray, keys);
    QFETCH(QList<QByteArray>, expectedInOrder);
    QFETCH(QStringList, enabledAfter);
    QFETCH(int, customAfter);

    // Starts from no configuration, so nothing left by an earlier row is carried over.
    removeConfig(m_home);
    if (configured) {
        QVERIFY(TestFiles::makeDir(m_home.path() + "/dest"));
        QVERIFY(TestFiles::makeDir(m_home.path() + "/one"));
        AppConfiguration config;
        config.selectedDestination = destinationAt(m_home.path() + "/dest");
        // Only the first custom source is created on disk; the second path does not exist.
        config.customSources = {sourceAt(m_home.path() + "/one"), sourceAt(m_home.path() + "/two")};
        config.enabledRecommendedFolders = {"Desktop"};
        QVERIFY(writeConfig(m_home, config));
    }
    const CliRun run = runSorvane({"interactive"}, keys, {}, 30000);
    QVERIFY2(run.finished, "the menu did not end at the end of its input");
    QCOMPARE(run.exitCode, 0);
    QByteArray missing;
    QVERIFY2(inOrder(run.output, expectedInOrder, &missing), (missing + "\n--- in ---\n" + run.output).constData());
    const auto config = readConfig(m_home);
    // A missing configuration counts as no enabled folders and no custom sources.
    QCOMPARE(config ? config->enabledRecommendedFolders : QStringList(), enabledAfter);
    QCOMPARE(config ? int(config->customSources.size()) : 0, customAfter);
}

void tst_InteractiveMenu::checklistAndPromptOnATerminal()
{
    // Each menu saves the cursor once, after it has switched the terminal to raw keys; keys
    // typed from then on reach it.
    const QByteArray menuOpened = "\x1b"
                                  "7";
    removeConfig(m_home);
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Backups"));
    PtySession tty;
    QVERIFY(tty.start({}, m_home.path()));
    // The count argument waits for that many occurrences in the whole output, so each higher count
    // means one more menu has opened.
    QVERIFY(tty.waitFor(menuOpened, 1));
    tty.type(kToConfiguration);
    QVERIFY(tty.waitFor(menuOpened, 2));

    // The prompt reads a whole line with echo: the terminal is back in line mode.
    tty.type("\n");
    QVERIFY(tty.waitFor("Enter absolute path for new destination: "));
    tcflag_t flags = 0;
    QVERIFY(tty.localFlags(&flags));
    QVERIFY((flags & ICANON) && (flags & ECHO));
    // Spaces around the path are trimmed and "~" is expanded to the test home, as the next checks
    // show.
    tty.type("  ~/Backups \n");
    QVERIFY(tty.waitFor("Press Enter to continue..."));
    QVERIFY(tty.output().contains("  ~/Backups \n")); // echoed as typed
    QVERIFY(tty.output().contains("Successfully set backup destination to: " + m_home.path().toUtf8() + "/Backups\n"));
    tty.type("\n");
    QVERIFY(tty.waitFor(menuOpened, 3));

    // Down and Enter open the checklist, which is the fourth menu to open.
    tty.type(kDown + "\n");
    QVERIFY(tty.waitFor(menuOpened, 4));
    QVERIFY(tty.waitFor("(Use \xe2\x86\x91/\xe2\x86\x93 arrows to navigate, Space to toggle, Enter to save)"));
    tty.type(kDown + kDown + " ");
    QVERIFY(tty.waitFor("\xf0\x9f\x91\x89 [x] Pictures\r\n"));
    // Enter saves the checklist and the configuration menu opens again, the fifth menu.
    tty.type("\r");
    QVERIFY(tty.waitFor("Enabled recommended folder: Pictures\n"));
    QVERIFY(tty.waitFor(menuOpened, 5));
    tty.type("q");
    QVERIFY(tty.waitFor("Press Enter to return to menu..."));
    tty.type("\n");
    QVERIFY(tty.waitFor(menuOpened, 6));
    tty.type("q");
    QVERIFY(tty.waitForExit());
    QCOMPARE(tty.exitCode(), 0);

    const auto config = readConfig(m_home);
    QVERIFY(config && config->selectedDestination);
    QCOMPARE(config->selectedDestination->path(), m_home.path() + "/Backups");
    // The configuration was removed at the start, so Pictures is the only enabled folder.
    QCOMPARE(config->enabledRecommendedFolders, QStringList{"Pictures"});
}

void tst_InteractiveMenu::suspendGivesTheTerminalBackUntilContinued()
{
    PtySession tty;
    QVERIFY(tty.start({}));
    QVERIFY(tty.waitFor(kHint));
    // Only output written after the signal is searched for the shown cursor below.
    const qsizetype before = tty.output().size();
    // Outside a shell's job control the stop itself is discarded by the system, so the tool
    // goes straight through its stop-and-continue path: cursor shown, then hidden again.
    tty.sendSignal(SIGTSTP);
    QVERIFY(tty.waitFor("\x1b[?25h\x1b[?25l"));
    QVERIFY(tty.output().indexOf("\x1b[?25h", before) >= 0);
    // Back from the stop, the menu takes fresh lines and draws itself without waiting for a key:
    // the shell's lines may have moved the screen under the ones it had.
    QVERIFY2(tty.waitFor("\x1b"
                         "7",
                         2),
             "the menu did not take new lines after it was continued");
    // The second title is drawn without any key being typed.
    QVERIFY(tty.waitFor(kMainTitle, 2));
    tcflag_t flags = 0;
    QVERIFY(tty.localFlags(&flags));
    QVERIFY2(!(flags & ICANON) && !(flags & ECHO), "the menu did not get its raw keys back");
    // A down that gives a third frame proves keys are read again after the continue.
    tty.type(kDown);
    QVERIFY(tty.waitFor(kMainTitle, 3));
    tty.type("q");
    QVERIFY(tty.waitForExit());
    QCOMPARE(tty.exitCode(), 0);
    QVERIFY(tty.localFlags(&flags));
    // The exit after a suspend still restores line mode and echo.
    QVERIFY((flags & ICANON) && (flags & ECHO));
}

// In a shell: Ctrl-Z stops the menu, "kill %1" must end it there and then. The shell sends
// SIGTERM and SIGCONT; the menu, now in the background, must not stop again on its way out.
void tst_InteractiveMenu::killEndsASuspendedMenu()
{
    const QString bash = QStandardPaths::findExecutable("bash");
    if (bash.isEmpty())
        QSKIP("no bash to run the menu under job control");
    PtySession tty;
    QVERIFY(tty.startProgram(bash, {"--norc", "--noprofile", "-i"}));
    // The path is quoted so the shell takes it as one word.
    tty.type("'" SORVANE_CLI_PATH "'\n");
    QVERIFY(tty.waitFor(kHint));
    tty.type("\x1a"); // Ctrl-Z
    QVERIFY(tty.waitFor("Stopped"));
    // Markers around the job's process id keep the pattern from matching the echoed command, where
    // only the unexpanded text stands.
    tty.type("echo \"menu=$(jobs -p %1)=end\"\n");
    const QRegularExpressionMatch match = tty.waitForMatch(QRegularExpression("menu=(\\d+)=end"));
    QVERIFY2(match.hasMatch(), tty.output().constData());
    // The state letter in /proc/<pid>/stat comes after the command name in parentheses.
    const QString stat = "/proc/" + match.captured(1) + "/stat";
    // Alive is anything but gone or a zombie waiting for the shell to collect it.
    const auto alive = [&] {
        const QByteArray text = TestFiles::read(stat);
        // The last ')' is used because the name itself may contain parentheses; the state is two
        // bytes after it, and if no ')' is found the process counts as gone.
        const qsizetype close = text.lastIndexOf(')');
        return close > 0 && text.mid(close + 2, 1) != "Z";
    };
    QVERIFY(alive());

    tty.type("kill %1\n");
    // Polls for up to ten seconds until the process is gone or a zombie.
    QTRY_VERIFY2_WITH_TIMEOUT(!alive(), qPrintable("the menu is still there: " + TestFiles::read(stat)), 10000);
}

void tst_InteractiveMenu::signalGivesTheTerminalBack_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("typedControlC");
    // A typed Ctrl-C byte and a delivered SIGINT must both end the menu by that same signal.
    QTest::newRow("Ctrl-C typed") << int(SIGINT) << true;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
}

void tst_InteractiveMenu::signalGivesTheTerminalBack()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, typedControlC);

    PtySession tty;
    QVERIFY(tty.start({}));
    QVERIFY(tty.waitFor(kHint));
    // One down and a redraw first, so the signal arrives while the menu is waiting for keys.
    tty.type(kDown);
    QVERIFY(tty.waitFor(kMainTitle, 2));
    if (typedControlC)
        tty.type("\x03");
    else
        tty.sendSignal(signalNumber);
    QVERIFY(tty.waitForExit());
    // The process must end by the signal itself, not by a normal exit.
    QCOMPARE(tty.terminatingSignal(), signalNumber);
    tcflag_t flags = 0;
    QVERIFY(tty.localFlags(&flags));
    QVERIFY2((flags & ICANON) && (flags & ECHO), "the terminal was left without line input or echo");
    const QByteArray output = tty.output();
    // The last cursor show must come after the last hide.
    QVERIFY2(output.lastIndexOf("\x1b[?25h") > output.lastIndexOf("\x1b[?25l"), "the cursor was left hidden");
}

QTEST_GUILESS_MAIN(tst_InteractiveMenu)
#include "tst_InteractiveMenu.moc"
