#include "PtySession.h"
#include "TestHome.h"

#include <QTest>

namespace {
const QByteArray kHint = "(Use \xe2\x86\x91/\xe2\x86\x93 arrows to navigate, Enter to select)";
const QByteArray kMainTitle = "--- Sorvane ---";
const QByteArray kUp = "\x1b[A";
const QByteArray kDown = "\x1b[B";

QByteArray lastFrame(const QByteArray &output) { return output.mid(output.lastIndexOf("\x1b" "8")); }
}

class tst_InteractiveMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainMenuKeys_data();
    void mainMenuKeys();
    void drawsInReservedLines();
    void signalGivesTheTerminalBack_data();
    void signalGivesTheTerminalBack();

private:
    TestHome m_home;
};

void tst_InteractiveMenu::initTestCase() { QVERIFY(m_home.isValid()); }

void tst_InteractiveMenu::mainMenuKeys_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("draws");
    QTest::addColumn<QByteArray>("lastLine");

    const QByteArray toExit = kDown.repeated(8);
    QTest::newRow("down past the last option stays and redraws")
        << kDown.repeated(10) + "\r" << 11 << QByteArray("Goodbye!");
    QTest::newRow("up on the first option stays and redraws")
        << kUp + toExit + "\n" << 10 << QByteArray("Goodbye!");
    QTest::newRow("q cancels") << QByteArray("q") << 1 << QByteArray("Exiting.");
    QTest::newRow("q after moving cancels") << kDown + kDown + "q" << 3 << QByteArray("Exiting.");
    QTest::newRow("escape with another byte is ignored with it")
        << toExit + "\x1bq" + "\r" << 9 << QByteArray("Goodbye!");
    QTest::newRow("other arrow keys neither move nor draw")
        << toExit + "\x1b[C\x1b[D" + "\r" << 9 << QByteArray("Goodbye!");
    QTest::newRow("other keys are ignored") << "xyz " + toExit + "\r" << 9 << QByteArray("Goodbye!");
}

void tst_InteractiveMenu::mainMenuKeys()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, draws);
    QFETCH(QByteArray, lastLine);

    PtySession tty;
    QVERIFY(tty.start({}));
    QVERIFY(tty.waitFor(kHint));
    tty.type(keys);
    QVERIFY(tty.waitForExit());
    QCOMPARE(tty.exitCode(), 0);
    QCOMPARE(tty.output().count(kMainTitle), draws);
    QVERIFY2(tty.output().trimmed().endsWith(lastLine), tty.output().right(200).constData());
    tcflag_t flags = 0;
    QVERIFY(tty.localFlags(&flags));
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
    const QByteArray opening = "\x1b[?25l" + QByteArray("\r\n").repeated(12) + "\x1b[12A\x1b" "7";
    QVERIFY(tty.output().contains(opening));

    tty.type(kDown + kDown);
    QVERIFY(tty.waitFor(kMainTitle, 3));
    QVERIFY(tty.waitFor(kHint, 3));
    const QByteArray frame = lastFrame(tty.output());
    QCOMPARE(frame,
             "\x1b" "8--- Sorvane ---\r\n"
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
             "\x1b[K" + kHint + "\r\n");
    tty.type("q");
    QVERIFY(tty.waitForExit());
    QVERIFY(tty.output().endsWith("\r\n\x1b[?25hExiting.\n"));
}

void tst_InteractiveMenu::signalGivesTheTerminalBack_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("typedControlC");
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
    tty.type(kDown);
    QVERIFY(tty.waitFor(kMainTitle, 2));
    if (typedControlC)
        tty.type("\x03");
    else
        tty.sendSignal(signalNumber);
    QVERIFY(tty.waitForExit());
    QCOMPARE(tty.terminatingSignal(), signalNumber);
    tcflag_t flags = 0;
    QVERIFY(tty.localFlags(&flags));
    QVERIFY2((flags & ICANON) && (flags & ECHO), "the terminal was left without line input or echo");
    const QByteArray output = tty.output();
    QVERIFY2(output.lastIndexOf("\x1b[?25h") > output.lastIndexOf("\x1b[?25l"), "the cursor was left hidden");
}

QTEST_GUILESS_MAIN(tst_InteractiveMenu)
#include "tst_InteractiveMenu.moc"
