/*
 * Unit tests of the command-line text helpers, called directly in this process. safe turns control
 * characters into '?'. padded fits text to a width counted in visible characters, not code units.
 * absoluteCleanPath resolves a typed folder against the current folder. expandTilde resolves a
 * leading tilde against the home that TestHome sets up.
 */
#include "CliText.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

class tst_CliText : public QObject
{
    Q_OBJECT

private slots:
    void safe_data();
    void safe();
    void padded_data();
    void padded();
    void absoluteCleanPath_data();
    void absoluteCleanPath();
    void expandTilde();
};

void tst_CliText::safe_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Report 2026.pdf"
                           << "Report 2026.pdf";
    // The escape and the bell each become one '?', and the printable characters around them are
    // kept in place.
    QTest::newRow("escape sequence") << "a\x1b]0;pwned\x07.txt"
                                     << "a?]0;pwned?.txt";
    // Line breaks and tabs are control characters too, so a name cannot split the one-line output.
    QTest::newRow("line breaks and tab") << "two\nlines\r\tx"
                                         << "two?lines??x";
    // The delete character and a C1 control are replaced as well, not only the characters below
    // space.
    QTest::newRow("delete and C1") << QStringLiteral("x\u007fy\u009bz") << "x?y?z";
    QTest::newRow("non-ASCII kept") << QStringLiteral("Fotos – Ärger 👍") << QStringLiteral("Fotos – Ärger 👍");
}

void tst_CliText::safe()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CliText::safe(text), expected);
}

void tst_CliText::padded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short is padded") << "abc" << 6 << "abc   ";
    QTest::newRow("long is cut") << "abcdefgh" << 5 << "abcde";
    QTest::newRow("exact") << "abcde" << 5 << "abcde";
    QTest::newRow("empty") << "" << 3 << "   ";
    // The emoji is two UTF-16 units but counts as one character, so "👍ab" at width 4 gets one
    // space, not none.
    QTest::newRow("emoji counts once") << QStringLiteral("👍ab") << 4 << QStringLiteral("👍ab ");
    // Cutting "ab👍cd" to 3 keeps the emoji whole rather than half of its surrogate pair.
    QTest::newRow("cut never splits a character") << QStringLiteral("ab👍cd") << 3 << QStringLiteral("ab👍");
    // The combining accent counts with its letter: width 2 keeps "e" plus accent and "t".
    QTest::newRow("combining mark stays with its letter")
        << QStringLiteral("e\u0301tude") << 2 << QStringLiteral("e\u0301t");
    QTest::newRow("multiplication sign") << QStringLiteral("×12") << 6 << QStringLiteral("×12   ");
}

void tst_CliText::padded()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(CliText::padded(text, width), expected);
}

void tst_CliText::absoluteCleanPath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // "@" stands for the current folder
    QTest::newRow("absolute") << "/Volumes/Backup"
                              << "/Volumes/Backup";
    QTest::newRow("final slash") << "/Volumes/Backup/"
                                 << "/Volumes/Backup";
    QTest::newRow("dots and doubled slashes") << "/a//b/./c/../d"
                                              << "/a/b/d";
    QTest::newRow("relative") << "Backups"
                              << "@/Backups";
    QTest::newRow("relative with dot") << "./Backups/"
                                       << "@/Backups";
    QTest::newRow("relative upwards") << "x/../y"
                                      << "@/y";
    // An empty typed path stays empty rather than becoming the current folder.
    QTest::newRow("empty is no folder, not the current one") << ""
                                                             << "";
}

void tst_CliText::absoluteCleanPath()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // '@' becomes the current folder, and cleanPath is applied to the expected value too, so both
    // sides are in the same form.
    expected.replace(u'@', QDir::currentPath());
    QCOMPARE(CliText::absoluteCleanPath(typed), QDir::cleanPath(expected));
}

void tst_CliText::expandTilde()
{
    // While this object exists, its path is the home that expandTilde resolves "~" against.
    TestHome home;
    QCOMPARE(CliText::expandTilde("~"), home.path());
    QCOMPARE(CliText::expandTilde("~/Backups"), home.path() + "/Backups");
    // Only a tilde alone or followed by a slash is expanded; "~other" and a tilde inside a path
    // are left as typed.
    QCOMPARE(CliText::expandTilde("~other/x"), QStringLiteral("~other/x"));
    QCOMPARE(CliText::expandTilde("/a/~/b"), QStringLiteral("/a/~/b"));
}

QTEST_GUILESS_MAIN(tst_CliText)
#include "tst_CliText.moc"
