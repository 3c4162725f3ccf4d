/*
 * Checks the path and text helpers: trailing-slash removal, last component, file URL back to local
 * path, extension, joining, and replacing control characters for display. Each test reads a table
 * of inputs with expected outputs. The components test feeds the cleaned path on into
 * lastPathComponent, so those two are checked one after the other.
 */
#include "Platform/Text/PathText.h"

#include <QTest>

class tst_PathText : public QObject
{
    Q_OBJECT

private slots:
    void components_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("last");
        QTest::newRow("plain") << "/a/b"
                               << "/a/b"
                               << "b";
        QTest::newRow("final slashes") << "/a/b//"
                                       << "/a/b"
                                       << "b";
        // The root is never emptied by slash removal, and its last component is the root itself.
        QTest::newRow("root stays the root") << "/"
                                             << "/"
                                             << "/";
        // Any run of slashes alone collapses to the root.
        QTest::newRow("only slashes") << "///"
                                      << "/"
                                      << "/";
        QTest::newRow("a bare name") << "name"
                                     << "name"
                                     << "name";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void components()
    {
        QFETCH(QString, path);
        QFETCH(QString, cleaned);
        QFETCH(QString, last);
        QCOMPARE(Platform::withoutTrailingSlashes(path), cleaned);
        // The cleaned path is used here, so the last component is never taken from a path that
        // still ends in slashes.
        QCOMPARE(Platform::lastPathComponent(cleaned), last);
        // A file URL made from the path must turn back into the cleaned form, without its final
        // slashes.
        if (path.startsWith(u'/') && !path.startsWith(u"//")) // "//" would start a host name
            QCOMPARE(Platform::localPath(QUrl::fromLocalFile(path)), cleaned);
    }

    void extension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("simple") << "a.txt"
                                << "txt";
        // Only the part after the last dot counts.
        QTest::newRow("double") << "a.tar.gz"
                                << "gz";
        QTest::newRow("none") << "Makefile"
                              << "";
        // A dot that only begins the name marks no extension.
        QTest::newRow("leading dot only") << ".profile"
                                          << "";
        // A trailing dot leaves an empty extension.
        QTest::newRow("trailing dot") << "name."
                                      << "";
        QTest::newRow("keeps case") << "Tool.APP"
                                    << "APP";
    }
    void extension()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(Platform::pathExtension(name).toString(), extension);
    }

    void joined_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one slash between") << "/a"
                                           << "b"
                                           << "/a/b";
        QTest::newRow("folder with a final slash") << "/a/"
                                                   << "b"
                                                   << "/a/b";
        // Joining under the root gives no doubled slash.
        QTest::newRow("below the root") << "/"
                                        << "b"
                                        << "/b";
        // An empty name returns the folder unchanged, with no slash added.
        QTest::newRow("no name is the folder") << "/a"
                                               << ""
                                               << "/a";
    }
    void joined()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(Platform::joinedPath(folder, name), expected);
    }

    // A name is shown on one line; a message keeps the breaks between its paragraphs and
    // nothing else.
    void shown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "a b"
                               << "a b"
                               << "a b";
        QTest::newRow("line break") << "a\nb"
                                    << "a?b"
                                    << "a\nb";
        // Each control character becomes one question mark; the text following ESC stays as
        // written.
        QTest::newRow("tab, escape, bell") << "a\tb\x1b[2Jc\ad"
                                           << "a?b?[2Jc?d"
                                           << "a?b?[2Jc?d";
        // The single-line form replaces both CR and LF; the paragraph form replaces CR and keeps
        // only the LF.
        QTest::newRow("carriage return before a line break") << "a\r\nb"
                                                             << "a??b"
                                                             << "a?\nb";
        // DEL and the C1 control 0x9b are replaced too, not just characters below space.
        QTest::newRow("delete and C1") << QString("a\x7f"
                                                  "b")
                                              + QChar(0x9b) + "c"
                                       << "a?b?c"
                                       << "a?b?c";
        // Printable characters above ASCII, such as é and the no-break space, pass through
        // unchanged.
        QTest::newRow("no-break space and accents stay") << "caf\u00e9\u00a0x"
                                                         << "caf\u00e9\u00a0x"
                                                         << "caf\u00e9\u00a0x";
    }
    void shown()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QCOMPARE(Platform::visibleText(text), name);
        QCOMPARE(Platform::visibleParagraphs(text), message);
    }
};

QTEST_GUILESS_MAIN(tst_PathText)
#include "tst_PathText.moc"
