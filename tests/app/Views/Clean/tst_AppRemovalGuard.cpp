/*
 * Checks which paths the application remover may move, against a real home folder built once in
 * initTestCase, with a separate folder standing as the system Library and a third folder outside
 * both, reached only through links. The leftover rows go through AppRemovalGuard::leftoverMayMove
 * with a list of protected folders. The bundle rows go through bundleMayMove and whyBundleStays,
 * which must agree. The last table names the same protected folder in different spellings and
 * expects the same answer.
 */
#include "Platform/Folders/KeptFolders.h"
#include "Platform/System/ApplicationFolders.h"
#include "Views/Clean/AppRemovalGuard.h"

#include "TestHome.h"

#include <QtTest>

// Which paths the application manager may move to the Trash, checked on a real fixture: a
// home folder with Library folders, a system Library elsewhere, links placed where a removal
// must not follow them.
class tst_AppRemovalGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void leftovers_data();
    void leftovers();
    void bundles_data();
    void bundles();
    void protectedHoweverSpelled_data();
    void protectedHoweverSpelled();

private:
    // Joins without normalizing, so spellings with ".." or a trailing slash reach the guard
    // exactly as written.
    QString home(const QString &relative) const { return m_home.path() + "/" + relative; }

    // Built with the test object, so its path exists when the data functions build their rows.
    TestHome m_home;
    QTemporaryDir m_system;
    // Reachable only through the links made in initTestCase; Victim/precious.txt must never be
    // offered for moving.
    QTemporaryDir m_outside;
};

void tst_AppRemovalGuard::initTestCase()
{
    // Every later path is built on these three folders, so none may be missing.
    QVERIFY(m_home.isValid() && m_system.isValid() && m_outside.isValid());
    // The guard then treats this folder as a Library root; the "system launch agent" row depends
    // on it.
    Platform::setSystemLibraryFolder(m_system.path());
    // NotABundle has no Contents/Info.plist and stands as the non-bundle. Kept.app is a real
    // bundle under Documents. "Protected Notes 2" is the sibling whose name begins like the
    // protected folder's.
    for (const char *file : {"Library/Caches/com.example.app/data", "Library/Preferences/com.example.app.plist",
                             "Library/Application Support/Protected Notes/note.txt", "Documents/letter.txt",
                             "Applications/Example.app/Contents/Info.plist", "Applications/NotABundle/x",
                             "Documents/Kept.app/Contents/Info.plist", "Library/Containers/com.example.app/Data/x",
                             "Library/Application Support/Protected Notes 2/x"})
        QVERIFY(TestFiles::write(home(file), "x"));
    QVERIFY(TestFiles::write(m_system.path() + "/LaunchAgents/com.example.app.plist", "x"));
    QVERIFY(TestFiles::write(m_outside.path() + "/Victim/precious.txt", "x"));
    // A Library folder that leads outside the home folder, and a leftover that is itself a link.
    QVERIFY(QFile::link(m_outside.path(), home("Library/WebKit")));
    // A leftover whose own entry is a link: it may move as the link, while the folder it leads to
    // stays.
    QVERIFY(QFile::link(m_outside.path() + "/Victim", home("Library/Caches/com.example.link")));
    // A folder inside the Application Support folder that the user protects, and a link to it.
    QVERIFY(QFile::link(home("Library/Application Support/Protected Notes"), home("Library/Caches/notes-link")));
}

void tst_AppRemovalGuard::cleanupTestCase()
{
    // Clears the system Library override that initTestCase set.
    Platform::setSystemLibraryFolder({});
}

void tst_AppRemovalGuard::leftovers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("mayMove");

    QTest::newRow("folder in Caches") << home("Library/Caches/com.example.app") << true;
    QTest::newRow("file in Preferences") << home("Library/Preferences/com.example.app.plist") << true;
    QTest::newRow("system launch agent") << m_system.path() + "/LaunchAgents/com.example.app.plist" << true;
    QTest::newRow("a link itself, moved as the link") << home("Library/Caches/com.example.link") << true;
    QTest::newRow("a link to a protected folder, moved as the link") << home("Library/Caches/notes-link") << true;
    // Children of a searched folder may go, but the searched folder itself may not.
    QTest::newRow("a searched folder itself") << home("Library/Caches") << false;
    QTest::newRow("the Library") << home("Library") << false;
    QTest::newRow("the home folder") << m_home.path() << false;
    QTest::newRow("outside the Library") << home("Documents/letter.txt") << false;
    // Depth alone does not forbid a move; anything below a searched folder qualifies.
    QTest::newRow("deeper than a direct child") << home("Library/Containers/com.example.app/Data") << true;
    // Textually under Library/Caches, but ".." resolves it to Documents, which lies outside the
    // Library and is protected.
    QTest::newRow("climbing out by ..") << home("Library/Caches/../../Documents") << false;
    QTest::newRow("relative") << QString("Library/Caches/com.example.app") << false;
    QTest::newRow("gone") << home("Library/Caches/com.example.gone") << false;
    QTest::newRow("through a Library folder that is a link") << home("Library/WebKit/Victim") << false;
    QTest::newRow("a protected folder") << home("Library/Application Support/Protected Notes") << false;
    QTest::newRow("a folder holding a protected folder") << home("Library/Application Support") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_AppRemovalGuard::leftovers()
{
    QFETCH(QString, path);
    QFETCH(bool, mayMove);
    // Documents is protected here too, so rows that end up in Documents are refused on two counts.
    const QStringList protectedFolders{home("Library/Application Support/Protected Notes"), home("Documents")};
    QCOMPARE(AppRemovalGuard::leftoverMayMove(path, Platform::KeptFolders(protectedFolders)), mayMove);
}

void tst_AppRemovalGuard::bundles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("why"); // how the reason ends; empty: it may move

    // Only the endings are compared, since each reason begins with the quoted path.
    const QString notABundle = "\" is not an application bundle.";
    QTest::newRow("a bundle") << home("Applications/Example.app") << QString();
    QTest::newRow("a bundle with a trailing slash") << home("Applications/Example.app/") << QString();
    QTest::newRow("not a bundle") << home("Applications/NotABundle") << notABundle;
    QTest::newRow("gone") << home("Applications/Gone.app") << "\" is no longer there.";
    QTest::newRow("relative") << QString("Applications/Example.app") << notABundle;
    // An ".app" extension with no name before it does not count as a bundle.
    QTest::newRow("only the extension") << home("Applications/.app") << notABundle;
    QTest::newRow("the home folder") << m_home.path() << notABundle;
    QTest::newRow("empty") << QString() << notABundle;
    QTest::newRow("inside a folder that is backed up")
        << home("Documents/Kept.app") << "\" stays where it is: it lies inside a folder that is backed up.";
}

void tst_AppRemovalGuard::bundles()
{
    QFETCH(QString, path);
    QFETCH(QString, why);
    // Kept.app has a real Info.plist; it is refused only because Documents is kept.
    const Platform::KeptFolders keep({home("Documents")});
    QCOMPARE(AppRemovalGuard::bundleMayMove(path, keep), why.isEmpty());
    const QString said = AppRemovalGuard::whyBundleStays(path, keep);
    // An empty reason must mean the bundle may move, and any other reason must end with the
    // expected words.
    QVERIFY2(why.isEmpty() ? said.isEmpty() : said.endsWith(why), qPrintable(said));
}

// The folders are compared by what they are: the configuration may name a protected folder
// through a link, with "..", or with a trailing slash.
void tst_AppRemovalGuard::protectedHoweverSpelled_data()
{
    QTest::addColumn<QString>("spelled"); // how the protected folder is named
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("mayMove");

    const QString notes = home("Library/Application Support/Protected Notes");
    // The folder is named through notes-link, and the guard must resolve it to the real folder
    // before comparing.
    QTest::newRow("through a link") << home("Library/Caches/notes-link") << notes << false;
    QTest::newRow("with .. and a trailing slash")
        << home("Library/Caches/../Application Support/Protected Notes/") << notes << false;
    QTest::newRow("the folder holding it, named through a link")
        << home("Library/Caches/notes-link") << home("Library/Application Support") << false;
    QTest::newRow("inside it, named through a link")
        << home("Library/Caches/notes-link") << notes + "/note.txt" << false;
    // "Protected Notes 2" begins with the protected path's text, but it is not inside that folder,
    // so the comparison must go by whole path parts.
    QTest::newRow("a sibling whose name starts alike") << notes << notes + " 2" << true;
}

void tst_AppRemovalGuard::protectedHoweverSpelled()
{
    QFETCH(QString, spelled);
    QFETCH(QString, path);
    QFETCH(bool, mayMove);
    // Only the spelled folder is protected in this table; Documents is not.
    QCOMPARE(AppRemovalGuard::leftoverMayMove(path, Platform::KeptFolders({spelled})), mayMove);
}

QTEST_GUILESS_MAIN(tst_AppRemovalGuard)
#include "tst_AppRemovalGuard.moc"
