/*
 * Tests AppLeftoversScanner, which finds what an application leaves in the user's Library and in a
 * system Library folder, sizes it and decides what goes with the application on removal. Each test
 * runs on a TestHome folder and a temporary folder set as the system Library, and init empties
 * both before every test. The scan helper turns results into Rows with short relative paths, so
 * whole expected lists compare with QCOMPARE. The data-driven tests build trees of files, folders,
 * links and decoys to check naming rules, links, other installed applications and unusable
 * identifiers or names.
 */
#include "Services/AppLeftoversScanner.h"

#include "FixtureTree.h"
#include "Platform/System/ApplicationFolders.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = AppLeftover::Kind;

// One scanned leftover in a comparable form: path, kind and size in bytes.
struct Row
{
    QString path; // relative to the test home, or "/"-prefixed for the system Library
    Kind kind;
    qint64 size;
};

// QCOMPARE on lists of Row needs equality over all three fields.
bool operator==(const Row &a, const Row &b)
{
    return a.path == b.path && a.kind == b.kind && a.size == b.size;
}

// QTest prints this text when a comparison fails and frees it with delete[], so the string is
// copied with qstrdup.
char *toString(const Row &row)
{
    // Shown as "path [kind] size", the kind by its raw value.
    return qstrdup(
        qPrintable(QStringLiteral("%1 [%2] %3").arg(row.path, AppLeftover::rawValue(row.kind)).arg(row.size)));
}

} // namespace

// Needed for QList<Row> to serve as a QTest data column.
Q_DECLARE_METATYPE(Row)

class tst_AppLeftoversScanner : public QObject
{
    Q_OBJECT

    TestHome m_home;
    // A temporary folder that init passes to setSystemLibraryFolder, so system-wide leftovers are
    // looked up here.
    QTemporaryDir m_system;

    // A path under the test home's Library folder.
    QString lib(const QString &relative) const { return m_home.path() + "/Library/" + relative; }
    QString sys(const QString &relative) const { return m_system.path() + "/" + relative; }

    // Writes a file of exactly size bytes, so the sizes in the expected rows are exact.
    void file(const QString &path, qint64 size) { QVERIFY(TestFiles::write(path, QByteArray(size, 'x'))); }
    void folder(const QString &path) { QVERIFY(TestFiles::makeDir(path)); }

    QList<Row> scan(const QString &bundleID, const QString &appName) const
    {
        QList<Row> rows;
        for (const AppLeftover &leftover : AppLeftoversScanner::scan(bundleID, appName)) {
            QString path = leftover.url.toLocalFile();
            // "/Library/" is 9 characters, so home leftovers keep only the path below the Library.
            // System ones keep the "/" that follows the system folder's path, matching the
            // "/"-prefixed rows.
            if (path.startsWith(m_home.path() + "/Library/"))
                path = path.mid(m_home.path().size() + 9);
            else if (path.startsWith(m_system.path()))
                path = path.mid(m_system.path().size());
            // The scanner's order is kept, since the tests compare it.
            rows.append({path, leftover.kind, leftover.sizeBytes});
        }
        return rows;
    }

private slots:
    // Every test starts with no home Library, an empty system folder, and the scanner pointed at
    // that folder.
    void init()
    {
        QDir(m_home.path() + "/Library").removeRecursively();
        QDir(m_system.path()).removeRecursively();
        QDir().mkpath(m_system.path());
        Platform::setSystemLibraryFolder(m_system.path());
    }
    // Restores the default once all tests have run.
    void cleanupTestCase() { Platform::setSystemLibraryFolder({}); }

    void systemLibraryDefault()
    {
        // Setting an empty path goes back to the default.
        Platform::setSystemLibraryFolder({});
        QCOMPARE(Platform::systemLibraryFolder(), QStringLiteral("/Library"));
    }

    void nothingLeft()
    {
        // Both nothing at all and only unrelated entries give an empty result.
        QVERIFY(scan("com.example.app", "Example App").isEmpty());
        folder(lib("Preferences"));
        folder(lib("Group Containers"));
        file(lib("Preferences/com.other.tool.plist"), 5);
        QVERIFY(scan("com.example.app", "Example App").isEmpty());
    }

    // Every place an application keeps files, next to decoys that belong to other
    // applications, in the order the scanner must give them.
    void findsEveryLocation()
    {
        const QString id = "com.example.app";
        file(lib("Preferences/" + id + ".plist"), 10);
        file(lib("Preferences/" + id + ".LSSharedFileList.plist"), 20);
        file(lib("Caches/" + id + "/a/b.bin"), 100);
        // The hidden file's 1000 bytes are left out of the folder's size, which stays 100.
        file(lib("Caches/" + id + "/.hidden"), 1000);
        folder(lib("Application Support/" + id));
        file(lib("Application Support/Example App/data.db"), 50);
        file(lib("Containers/" + id + "/Data/x"), 300);
        // The 5000 bytes inside an application bundle within the container are not counted; the
        // container shows 300.
        file(lib("Containers/" + id + "/Data/Plugin.app/Contents/big"), 5000);
        file(lib("Saved Application State/" + id + ".savedState/windows.plist"), 5);
        file(lib("WebKit/" + id + "/store"), 7);
        // HTTPStorages holds both an empty folder and a cookie file named by the identifier, and
        // both are listed.
        folder(lib("HTTPStorages/" + id));
        file(lib("HTTPStorages/" + id + ".binarycookies"), 3);
        folder(lib("Application Scripts/" + id));
        file(lib("LaunchAgents/" + id + ".plist"), 4);
        // The system Library's launch agents and daemons are found too, and listed with a leading
        // "/".
        file(sys("LaunchAgents/" + id + ".plist"), 6);
        file(sys("LaunchDaemons/" + id + ".plist"), 8);
        // Group containers: the identifier as whole dot-separated parts only.
        file(lib("Group Containers/ABCDE12345." + id + "/f"), 40);
        file(lib("Group Containers/group." + id + ".shared/f"), 2);
        file(lib("Group Containers/" + id + "/f"), 1);
        file(lib("Group Containers/group.com.example.application/f"), 9999);
        file(lib("Group Containers/com.example.app2/f"), 9999);
        file(lib("Group Containers/xcom.example.app/f"), 9999);
        file(lib("Group Containers/.group." + id + "/f"), 9999);
        // Further preference files, and decoys that only begin alike.
        file(lib("Preferences/" + id + ".settings.plist"), 9);
        file(lib("Preferences/com.example.app2.plist"), 9999);
        file(lib("Preferences/com.example.application.plist"), 9999);
        // Decoys: a name that continues past ".plist", one that differs only in letter case, and a
        // hidden one are not offered.
        file(lib("Preferences/" + id + ".plist.bak"), 9999);
        file(lib("Preferences/com.Example.app.extra.plist"), 9999);
        file(lib("Preferences/." + id + ".hidden.plist"), 9999);

        // Sorted by size, largest first, while the zero-sized folders keep their discovery order.
        // Launch daemons take the launchAgent kind as well.
        const QList<Row> expected = {
            {"Containers/" + id, Kind::container, 300},
            {"Caches/" + id, Kind::cache, 100},
            {"Application Support/Example App", Kind::support, 50},
            {"Group Containers/ABCDE12345." + id, Kind::container, 40},
            {"Preferences/" + id + ".LSSharedFileList.plist", Kind::preferences, 20},
            {"Preferences/" + id + ".plist", Kind::preferences, 10},
            {"Preferences/" + id + ".settings.plist", Kind::preferences, 9},
            {"/LaunchDaemons/" + id + ".plist", Kind::launchAgent, 8},
            {"WebKit/" + id, Kind::cache, 7},
            {"/LaunchAgents/" + id + ".plist", Kind::launchAgent, 6},
            {"Saved Application State/" + id + ".savedState", Kind::savedState, 5},
            {"LaunchAgents/" + id + ".plist", Kind::launchAgent, 4},
            {"HTTPStorages/" + id + ".binarycookies", Kind::cache, 3},
            {"Group Containers/group." + id + ".shared", Kind::container, 2},
            {"Group Containers/" + id, Kind::container, 1},
            // Empty folders stay, in the order they were found.
            {"Application Support/" + id, Kind::support, 0},
            {"HTTPStorages/" + id, Kind::cache, 0},
            {"Application Scripts/" + id, Kind::support, 0},
        };
        QCOMPARE(scan(id, "Example App"), expected);

        // Each one lies directly in one of the folders the scanner names as searched, which is
        // what a removal checks before it moves anything.
        const QStringList searched = AppLeftoversScanner::searchedFolders();
        for (const AppLeftover &leftover : AppLeftoversScanner::scan(id, "Example App")) {
            const QString path = leftover.url.toLocalFile();
            // Each leftover's parent folder must appear in searchedFolders exactly as the scanner
            // reports it.
            QVERIFY2(searched.contains(QFileInfo(path).path()), qPrintable(path));
        }
    }

    void sharedSupportFolderListedOnce()
    {
        file(lib("Application Support/com.example.app/x"), 12);
        // With the identifier equal to the name, the one support folder matches both ways but is
        // listed once.
        QCOMPARE(scan("com.example.app", "com.example.app"),
                 (QList<Row>{{"Application Support/com.example.app", Kind::support, 12}}));
    }

    // A dangling link is no fixed leftover, though the preference listing still meets it; a
    // link to a folder is listed but sized as the link, never as the folder it points to.
    void linksAreNotFollowedForSize()
    {
        folder(lib("Preferences"));
        // The link points to a path that does not exist.
        const QString target = lib("Preferences/missing-target");
        QVERIFY(QFile::link(target, lib("Preferences/com.example.app.plist")));
        file(lib("Caches/real/f"), 30);
        QVERIFY(QFile::link(lib("Caches/real"), lib("Caches/com.example.app")));
        // The dangling preference link is sized as the byte length of its target path; the folder
        // link is sized 0, not the 30 bytes behind it.
        QCOMPARE(scan("com.example.app", "Example App"),
                 (QList<Row>{{"Preferences/com.example.app.plist", Kind::preferences, QFile::encodeName(target).size()},
                             {"Caches/com.example.app", Kind::cache, 0}}));
    }

    // A Library folder on the way to a leftover (the Library itself included) that is a
    // symbolic link leads out of the places an application keeps its files: nothing behind it
    // is listed, sized or offered for the Trash. Entries are relative to the home folder, or
    // to the system Library with "sys:".
    void linksOnTheWayAreNeverEntered_data()
    {
        // "path:size" makes a file and "link->target" a symbolic link, with %1 standing for the
        // home folder; "sys:" puts the entry under the system folder.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<Row>>("expected");
        const QString id = "com.example.app";
        const QList<Row> realPreference = {{"Preferences/" + id + ".plist", Kind::preferences, 10}};
        // The whole Library leads outside, so even files laid out like a Library there are not
        // listed.
        QTest::newRow("Library leads elsewhere")
            << QStringList{"outside/Preferences/" + id + ".plist:10", "outside/Caches/" + id + "/x:30",
                           "outside/Group Containers/ABCDE." + id + "/f:40", "outside/Containers/" + id + "/d:20",
                           "Library->%1/outside"}
            << QList<Row>{};
        QTest::newRow("Caches leads elsewhere") << QStringList{"outside/" + id + "/x:30", "Library/Caches->%1/outside",
                                                               "Library/Preferences/" + id + ".plist:10"}
                                                << realPreference;
        QTest::newRow("Application Support leads elsewhere")
            << QStringList{"outside/" + id + "/x:30", "outside/Example App/data:50",
                           "Library/Application Support->%1/outside", "Library/Preferences/" + id + ".plist:10"}
            << realPreference;
        QTest::newRow("Group Containers leads elsewhere")
            << QStringList{"outside/ABCDE." + id + "/f:40", "outside/group." + id + ".shared/g:2",
                           "Library/Group Containers->%1/outside", "Library/Preferences/" + id + ".plist:10"}
            << realPreference;
        QTest::newRow("Preferences leads elsewhere")
            << QStringList{"outside/" + id + ".plist:10", "outside/" + id + ".settings.plist:9",
                           "Library/Preferences->%1/outside"}
            << QList<Row>{};
        // The relative link "../" makes Saved Application State point back at the home folder,
        // where a matching .savedState folder lies.
        QTest::newRow("Saved Application State leads back to the home folder")
            << QStringList{id + ".savedState/w:5", "Library/Saved Application State->../"} << QList<Row>{};
        // Only the system LaunchAgents folder is a link, so the real LaunchDaemons file is still
        // listed.
        QTest::newRow("a system Library folder leads elsewhere")
            << QStringList{"outside/" + id + ".plist:6", "sys:LaunchAgents->%1/outside",
                           "sys:LaunchDaemons/" + id + ".plist:8"}
            << QList<Row>{{"/LaunchDaemons/" + id + ".plist", Kind::launchAgent, 8}};
    }
    void linksOnTheWayAreNeverEntered()
    {
        QFETCH(QStringList, entries);
        QFETCH(QList<Row>, expected);
        const QString outside = m_home.path() + "/outside";
        QStringList links;
        // The links and the outside folder lie outside what init clears, so they are removed after
        // each row, even when a check fails.
        const auto cleanUp = qScopeGuard([&] {
            for (const QString &link : std::as_const(links))
                QFile::remove(link);
            QDir(outside).removeRecursively();
        });
        for (QString entry : entries) {
            const bool system = entry.startsWith("sys:");
            const QString root = system ? m_system.path() : m_home.path();
            if (system)
                entry = entry.mid(4);
            // Only entries with an arrow after their first character are links. The link's own
            // path is recorded for removal, then %1 in its target is filled in with the home
            // folder.
            if (const qsizetype arrow = entry.indexOf("->"); arrow > 0) {
                links << root + "/" + entry.left(arrow);
                entry.replace("%1", m_home.path());
            }
            QVERIFY(FixtureTree::build(root, {entry}));
        }
        // The outside folder's listing is taken before scanning, to prove afterwards that nothing
        // there was touched.
        const QStringList outsideBefore =
            FixtureTree::namesInListingOrder(outside, QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(scan(QStringLiteral("com.example.app"), "Example App"), expected);
        for (const AppLeftover &leftover : AppLeftoversScanner::scan(QStringLiteral("com.example.app"), "Example App"))
            QVERIFY(!QFileInfo(leftover.url.toLocalFile()).canonicalFilePath().startsWith(outside));
        QCOMPARE(FixtureTree::namesInListingOrder(outside, QDir::AllEntries | QDir::NoDotAndDotDot), outsideBefore);
    }

    // Applications whose identifiers extend one another (a program and its beta or light
    // edition) keep files whose names carry both. A name goes to the installed application
    // whose identifier it carries most closely, as whole dot-separated parts; one that no
    // other installed identifier claims stays with the scanned application.
    void namesOfAnotherInstalledApplicationStay_data()
    {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("leftover"); // relative to the Library
        QTest::addColumn<bool>("offered");
        const QString editor = "com.example.photoeditor";
        const QString lite = "com.example.photoeditor.lite";
        // The light edition's files are withheld from the editor's scan whichever order the
        // installed list has.
        QTest::newRow("preference file of the longer identifier")
            << editor << QStringList{editor, lite} << "Preferences/" + lite + ".plist" << false;
        QTest::newRow("further preference file of the longer identifier")
            << editor << QStringList{lite, editor} << "Preferences/" + lite + ".sync.plist" << false;
        QTest::newRow("group container of the longer identifier")
            << editor << QStringList{editor, lite} << "Group Containers/group." + lite << false;
        QTest::newRow("team-prefixed container of the longer identifier")
            << editor << QStringList{editor, lite} << "Group Containers/ABCDE12345." + lite << false;
        QTest::newRow("shared container of the longer identifier")
            << editor << QStringList{editor, lite} << "Group Containers/group." + lite + ".shared" << false;
        QTest::newRow("the longer identifier's own application sees it")
            << lite << QStringList{editor, lite} << "Preferences/" + lite + ".plist" << true;
        QTest::newRow("a helper no installed application is called")
            << editor << QStringList{editor, lite} << "Preferences/" + editor + ".helper.plist" << true;
        QTest::newRow("the application's own preference file")
            << editor << QStringList{editor, lite} << "Preferences/" + editor + ".plist" << true;
        QTest::newRow("the application's own group container")
            << editor << QStringList{editor, lite} << "Group Containers/group." + editor << true;
        QTest::newRow("no other application known")
            << editor << QStringList{} << "Preferences/" + lite + ".plist" << true;
        // "li" is not a whole part of "lite", so it claims nothing.
        QTest::newRow("an identifier that only begins alike as text")
            << editor << QStringList{editor, "com.example.photoeditor.li"} << "Preferences/" + lite + ".plist" << true;
        // "photoeditorx" extends the last part only as text, so it does not claim the editor's
        // container.
        QTest::newRow("an identifier that extends the last part")
            << editor << QStringList{"com.example.photoeditorx"} << "Group Containers/group." + editor + ".x" << true;
        QTest::newRow("a shorter identifier claims nothing")
            << editor << QStringList{"com.example", "example.photoeditor"} << "Preferences/" + editor + ".more.plist"
            << true;
        // A duplicate of the scanned identifier counts as the scanned application itself.
        QTest::newRow("another copy of the same identifier")
            << editor << QStringList{editor, editor} << "Group Containers/group." + editor << true;
        // The system takes identifiers without regard to letter case: one installed in other
        // letters is the same application and keeps what carries it.
        QTest::newRow("the longer identifier in other letter case")
            << editor << QStringList{"com.example.PhotoEditor.Lite"} << "Preferences/" + lite + ".plist" << false;
        QTest::newRow("the longer identifier's files in other letter case")
            << "com.example.case" << QStringList{"com.example.case.Canary"}
            << "Preferences/com.example.case.canary.plist" << false;
        QTest::newRow("the longer identifier's group container in other letter case")
            << "com.example.case" << QStringList{"com.example.case.Canary"}
            << "Group Containers/group.com.example.case.CANARY" << false;
        QTest::newRow("an installed identifier of one part claims nothing")
            << "com.ex" << QStringList{"com.ex", "helpers"} << "Preferences/com.ex.helpers.plist" << true;
        // The name reads "com.example.photoeditor.liter.plist", in which the light edition's
        // identifier is not a whole part.
        QTest::newRow("the longer identifier as part of a longer last part")
            << editor << QStringList{lite} << "Preferences/" + lite + "r.plist" << true;
    }
    void namesOfAnotherInstalledApplicationStay()
    {
        QFETCH(QString, bundleID);
        QFETCH(QStringList, installed);
        QFETCH(QString, leftover);
        QFETCH(bool, offered);
        // The leftover gets 10 bytes, so it is listed if it is offered at all.
        file(lib(leftover), 10);
        QStringList found;
        // The name "Photo Editor" matches none of the fixture's folders, so only identifier-based
        // names are in play.
        for (const AppLeftover &item : AppLeftoversScanner::scan(bundleID, "Photo Editor", installed))
            found << item.url.toLocalFile().mid(lib(QString()).size());
        QCOMPARE(found, offered ? QStringList{leftover} : QStringList{});
    }

    // Whether a leftover goes with the application removed, or stays (and why), while the other
    // applications stay installed. Installed applications are "identifier|name|bundle", the
    // bundle relative to the home folder ("bundle->target" for a symbolic link to the target);
    // the first one is removed. "%H" in a reason stands for the home folder.
    void whatGoesWithTheApplication_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("leftover"); // relative to the Library
        QTest::addColumn<QString>("reason");   // empty: it goes
        // Each entry reads "identifier|name|bundle".
        const QString editor = "com.example.photoeditor|Photo Editor|Applications/Photo Editor.app";
        const QString lite = "com.example.photoeditor.lite|Photo Editor Lite|Applications/Photo Editor Lite.app";
        const QString foo = "com.example.foo|Foo|Applications/Foo.app";
        QTest::newRow("the light edition's preference file goes with it")
            << QStringList{lite, editor} << "Preferences/com.example.photoeditor.lite.plist"
            << "";
        QTest::newRow("the light edition's group container goes with it")
            << QStringList{lite, editor} << "Group Containers/group.com.example.photoeditor.lite"
            << "";
        QTest::newRow("the plain edition's preference file goes with it")
            << QStringList{editor, lite} << "Preferences/com.example.photoeditor.plist"
            << "";
        QTest::newRow("a helper no installed application is called goes with the plain edition")
            << QStringList{editor, lite} << "Preferences/com.example.photoeditor.helper.plist"
            << "";
        // When the plain edition goes, the light edition's file stays, with a reason naming that
        // edition and its bundle.
        QTest::newRow("the light edition's file stays when the plain one goes")
            << QStringList{editor, lite} << "Preferences/com.example.photoeditor.lite.plist"
            << "\"Photo Editor Lite\", which stays installed at \"%H/Applications/Photo Editor Lite.app\", uses it.";
        // With the light edition not installed, nothing else claims its file, so it goes with the
        // plain one.
        QTest::newRow("the light edition's file goes with the plain one when it is not installed")
            << QStringList{editor} << "Preferences/com.example.photoeditor.lite.plist"
            << "";
        // A second bundle with the same identifier keeps every file.
        QTest::newRow("a second copy keeps every file")
            << QStringList{foo, "com.example.foo|Foo|Applications/Foo Copy.app"} << "Caches/com.example.foo"
            << "another copy of this application (com.example.foo) stays installed at \"%H/Applications/Foo Copy.app\" "
               "and uses it.";
        QTest::newRow("a second copy in other letter case")
            << QStringList{foo, "com.Example.FOO|Foo|Applications/Foo Copy.app"} << "Preferences/com.example.foo.plist"
            << "another copy of this application (com.Example.FOO) stays installed at \"%H/Applications/Foo Copy.app\" "
               "and uses it.";
        // A second listing of the same bundle path is not another copy.
        QTest::newRow("the same bundle listed once more goes with it")
            << QStringList{foo, foo} << "Caches/com.example.foo"
            << "";
        // A link that leads to the removed bundle itself is not a second copy either.
        QTest::newRow("the same bundle listed through a link goes with it")
            << QStringList{foo, "com.example.foo|Foo|Shortcut.app->Applications/Foo.app"} << "Caches/com.example.foo"
            << "";
        QTest::newRow("another application of the same name keeps its support folder")
            << QStringList{"com.a.notes|Notes|Applications/Notes.app", "com.b.notes|Notes|Applications/Other Notes.app"}
            << "Application Support/Notes"
            << "\"Notes\", which stays installed at \"%H/Applications/Other Notes.app\", uses it.";
        // Here the removed application is a link, and the bundle it leads to stays and keeps the
        // files.
        QTest::newRow("a link keeps the files of the bundle it leads to")
            << QStringList{"com.example.zed|Zed|Applications/Alias.app->Elsewhere/Zed.app"}
            << "Preferences/com.example.zed.plist"
            << "\"%H/Applications/Alias.app\" is only a symbolic link to \"%H/Elsewhere/Zed.app\", which stays and "
               "uses it.";
    }
    void whatGoesWithTheApplication()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, leftover);
        QFETCH(QString, reason);
        const auto cleanUp = qScopeGuard([&] {
            for (const char *folder : {"Applications", "Elsewhere"})
                QDir(m_home.path() + "/" + folder).removeRecursively();
            QFile::remove(m_home.path() + "/Shortcut.app");
        });
        QList<AppInfo> apps;
        for (const QString &entry : std::as_const(installed)) {
            const QStringList fields = entry.split(u'|');
            // The bundle path is the part before "->"; any part after it is the link's target.
            const QString bundle = m_home.path() + "/" + fields.at(2).section("->", 0, 0);
            if (fields.at(2).contains("->")) {
                const QString target = m_home.path() + "/" + fields.at(2).section("->", 1);
                QVERIFY(TestFiles::makeDir(target));
                QVERIFY(TestFiles::makeDir(QFileInfo(bundle).path()));
                // A link that already exists at the bundle path is accepted.
                QVERIFY(QFile::link(target, bundle) || QFileInfo(bundle).isSymLink());
            } else {
                QVERIFY(TestFiles::makeDir(bundle));
            }
            // Only the identifier, the name and the bundle vary; the other fields get fixed
            // values.
            apps << AppInfo(QUuid::createUuid(), fields.at(1), fields.at(0), QUrl::fromLocalFile(bundle), "1.0",
                            std::nullopt, 0, std::nullopt);
        }
        // No file is made at the leftover's path, and the first installed application is the one
        // being removed.
        const QString found = AppLeftoversScanner::reasonToStay(lib(leftover), apps.first(), apps);
        QCOMPARE(found, QString(reason).replace("%H", m_home.path()));
        // Every reason is a whole sentence, as those of the other places a leftover stays.
        QVERIFY(found.isEmpty() || found.endsWith(u'.'));
    }

    // The list the panel shows and the question asked on removal follow the one rule: of the
    // files listed for any installed application, each goes with the one application that
    // lists it, and stays, saying why, when another one is removed.
    void listAndRemovalAgree()
    {
        // Eleven files spread over both editions; the last one belongs to neither.
        const QStringList files{"Preferences/com.example.photoeditor.plist",
                                "Preferences/com.example.photoeditor.lite.plist",
                                "Preferences/com.example.photoeditor.helper.plist",
                                "Preferences/com.example.photoeditor.lite.sync.plist",
                                "Group Containers/group.com.example.photoeditor",
                                "Group Containers/ABCDE.com.example.photoeditor.lite",
                                "Caches/com.example.photoeditor",
                                "Caches/com.example.photoeditor.lite",
                                "Application Support/Photo Editor",
                                "Application Support/Photo Editor Lite",
                                "Preferences/com.example.other.plist"};
        for (const QString &f : files)
            file(lib(f), 10);
        const auto installedApp = [&](const QString &name, const QString &id) {
            return AppInfo(QUuid::createUuid(), name, id,
                           QUrl::fromLocalFile(m_home.path() + "/Applications/" + name + ".app"), "1.0", std::nullopt,
                           0, std::nullopt);
        };
        const QList<AppInfo> installed{installedApp("Photo Editor", "com.example.photoeditor"),
                                       installedApp("Photo Editor Lite", "com.example.photoeditor.lite")};
        QStringList ids;
        for (const AppInfo &app : installed)
            ids << app.bundleID();
        // Maps each leftover's path to the identifier it was listed for; a path listed for both
        // applications fails the check below.
        QMap<QString, QString> listedFor; // leftover -> the identifier it was listed for
        for (const AppInfo &app : installed) {
            // Each application is scanned with both identifiers known as installed.
            for (const AppLeftover &leftover : AppLeftoversScanner::scan(app.bundleID(), app.name(), ids)) {
                const QString path = leftover.url.toLocalFile();
                QVERIFY2(!listedFor.contains(path), qPrintable(path));
                listedFor.insert(path, app.bundleID());
            }
        }
        // Every file but com.example.other.plist is listed for exactly one application, so 10 of
        // the 11.
        QCOMPARE(listedFor.size(), files.size() - 1);
        for (const AppInfo &app : installed) {
            for (auto it = listedFor.cbegin(); it != listedFor.cend(); ++it) {
                // reasonToStay must be empty exactly when this application listed the file: each
                // file goes with its own application and stays when the other one is removed.
                const QString reason = AppLeftoversScanner::reasonToStay(it.key(), app, installed);
                QVERIFY2(reason.isEmpty() == (it.value() == app.bundleID()), qPrintable(it.key() + ": " + reason));
            }
        }
    }

    // A text that could climb out of its folder, or is no name at all, must never make the
    // scanner offer a Library folder itself (or anything beyond it) for the Trash.
    void unusableNamesNameNoLocation_data()
    {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QList<Row>>("expected");
        // A bad identifier leaves only the support folder found by the application's name.
        const QList<Row> onlyByName = {{"Application Support/Example App", Kind::support, 50}};
        QTest::newRow("empty identifier") << ""
                                          << "Example App" << onlyByName;
        QTest::newRow("dot identifier") << "."
                                        << "Example App" << onlyByName;
        QTest::newRow("dot-dot identifier") << ".."
                                            << "Example App" << onlyByName;
        QTest::newRow("identifier with a slash") << "../Library"
                                                 << "Example App" << onlyByName;
        // The identifier has a NUL character in its middle.
        QTest::newRow("identifier with a NUL") << QString("com.example") + QChar(0) + "app"
                                               << "Example App" << onlyByName;
        // Rows with a bad name use an identifier that matches nothing, so they expect nothing at
        // all.
        QTest::newRow("dot-dot name") << "com.none"
                                      << ".." << QList<Row>{};
        QTest::newRow("name with a slash") << "com.none"
                                           << "Example App/../Example App" << QList<Row>{};
        QTest::newRow("empty name") << "com.none"
                                    << "" << QList<Row>{};
        // An identifier of one part would carry the first part of every other application's
        // names ("com.apple.finder.plist" carries "com").
        QTest::newRow("identifier of one part") << "com"
                                                << "Example App" << onlyByName;
        QTest::newRow("identifier of one part and a final dot") << "com."
                                                                << "Example App" << onlyByName;
        QTest::newRow("identifier of one part after a dot") << ".com"
                                                            << "Example App" << onlyByName;
    }
    void unusableNamesNameNoLocation()
    {
        QFETCH(QString, bundleID);
        QFETCH(QString, appName);
        QFETCH(QList<Row>, expected);
        // The one folder found by name comes first, then files an unusable identifier might match:
        // a bare ".plist", short generic names, names that start with "com", and Caches/com.
        file(lib("Application Support/Example App/data.db"), 50);
        file(lib("Preferences/.plist"), 1);
        file(lib("Preferences/x.plist"), 1);
        file(lib("Group Containers/group.x/f"), 1);
        file(lib("Caches/big"), 1);
        file(lib("Containers/c/f"), 1);
        file(lib("Preferences/com.plist"), 1);
        file(lib("Preferences/com.apple.finder.plist"), 1);
        file(lib("Preferences/com.othervendor.tool.plist"), 1);
        file(lib("Group Containers/group.com.apple.notes/f"), 1);
        file(lib("Caches/com/f"), 1);
        // Whatever the row, neither a Library folder itself nor anything beyond it is listed.
        QCOMPARE(scan(bundleID, appName), expected);
    }
};

// Creates a QCoreApplication and runs every slot in order.
QTEST_GUILESS_MAIN(tst_AppLeftoversScanner)
#include "tst_AppLeftoversScanner.moc"
