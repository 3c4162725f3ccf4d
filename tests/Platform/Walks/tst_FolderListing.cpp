/*
 * Builds small trees in a temporary folder and checks what Platform::listFolder lists against
 * expected entries, and checks that Platform::OpenFolder opens exactly the folders the listing
 * accepts. Each listing row names a folder and, optionally, a starting folder below which no step
 * of the path may be a link or lead outside. A row that lists nothing is one the rules refuse: a
 * link, a file, a missing folder or a path that climbs out. Entries become sorted name:type:size
 * strings, so the file system's own order does not matter. Separate tests cover an empty folder,
 * named pipes and OpenFolder::subfolder.
 */
#include "Platform/Files/OpenFolder.h"
#include "Platform/Walks/FolderListing.h"

#include "FixtureTree.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>

namespace {

// Maps each entry type to the word used in the expected strings; unknown is spelled "unreadable"
// here.
QString typeText(Platform::EntryType type)
{
    switch (type) {
    case Platform::EntryType::file:
        return QStringLiteral("file");
    case Platform::EntryType::folder:
        return QStringLiteral("folder");
    case Platform::EntryType::link:
        return QStringLiteral("link");
    case Platform::EntryType::other:
        return QStringLiteral("other");
    case Platform::EntryType::unknown:
        return QStringLiteral("unreadable");
    }
    // Reached only for a value outside the listed enumerators, which then gives an empty word.
    return {};
}

// "name:type:size" per entry, sorted: the listing order is the file system's own.
QStringList describe(const QList<Platform::FolderEntry> &entries)
{
    QStringList out;
    for (const Platform::FolderEntry &e : entries)
        out << QStringLiteral("%1:%2:%3").arg(e.name, typeText(e.type)).arg(e.size);
    out.sort();
    return out;
}

// An empty relative path stays empty rather than becoming the temporary root itself, which is how
// a row asks for no starting folder.
QString under(const QString &root, const QString &relative)
{
    return relative.isEmpty() ? QString() : root + u'/' + relative;
}

}

class tst_FolderListing : public QObject
{
    Q_OBJECT
private slots:
    // Paths are relative to a fresh folder; an empty `within` asks for none.
    void listing_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("within");
        QTest::addColumn<QStringList>("expected");
        // A link is listed with its own size, the length of its target text: "file" gives 4 and
        // "nowhere" gives 7. A folder shows size 0.
        QTest::newRow("every kind of entry, hidden ones too, links as themselves")
            << QStringList{"t/file:10", "t/empty:0", "t/dir/x:5", "t/.hidden:3", "t/link->file", "t/dangling->nowhere"}
            << "t"
            << "" << QStringList{".hidden:file:3", "dangling:link:7", "dir:folder:0",
                                 "empty:file:0",   "file:file:10",    "link:link:4"};
        // The listed folder is refused when it is a link, even one to a real folder, and the
        // trailing slash in the next row does not change that.
        QTest::newRow("the folder is a link") << QStringList{"real/a:1", "t->real"} << "t"
                                              << "" << QStringList{};
        QTest::newRow("a trailing slash does not follow the link") << QStringList{"real/a:1", "t->real"} << "t/"
                                                                   << "" << QStringList{};
        QTest::newRow("a file") << QStringList{"t:5"} << "t"
                                << "" << QStringList{};
        QTest::newRow("missing") << QStringList{"x/"} << "t"
                                 << "" << QStringList{};
        // With no starting folder, nothing above the listed folder is checked, so w/t/sub lists
        // through the link t. Given w as the start, the same path is refused because t lies below
        // w.
        QTest::newRow("without a starting folder, the way there is not checked")
            << QStringList{"real/sub/a:1", "w/t->../real"} << "w/t/sub"
            << "" << QStringList{"a:file:1"};
        QTest::newRow("a link on the way down from the starting folder")
            << QStringList{"real/sub/a:1", "w/t->../real"} << "w/t/sub"
            << "w" << QStringList{};
        // A link is allowed as the starting folder when the listed folder lies below it, but not
        // when the listed folder is that link, as the next row shows.
        QTest::newRow("the starting folder itself may be a link") << QStringList{"real/sub/a:1", "w->real"} << "w/sub"
                                                                  << "w" << QStringList{"a:file:1"};
        QTest::newRow("the folder is the starting folder, and a link") << QStringList{"real/a:1", "w->real"} << "w"
                                                                       << "w" << QStringList{};
        QTest::newRow("the folder is the starting folder") << QStringList{"w/a:1"} << "w"
                                                           << "w" << QStringList{"a:file:1"};
        // Containment goes by whole path components: w2 is not within w, and w/x/../../real is
        // refused even though it begins with w.
        QTest::newRow("a folder outside the starting folder") << QStringList{"w/", "real/a:1"} << "real"
                                                              << "w" << QStringList{};
        QTest::newRow("a folder that merely begins like the starting folder") << QStringList{"w/", "w2/a:1"} << "w2"
                                                                              << "w" << QStringList{};
        QTest::newRow("climbing out of the starting folder") << QStringList{"w/x/", "real/a:1"} << "w/x/../../real"
                                                             << "w" << QStringList{};
        // Text stands for other bytes there: such a name could be listed but never opened or moved.
        QTest::newRow("names that are not UTF-8 are left out")
            << QStringList{"t/ok:1", "t/\\xff:2", "t/caf\\xff.txt:3", "t/dir\\xff/x:4"} << "t"
            << "" << QStringList{"ok:file:1"};
        QTest::newRow("deep, every folder real") << QStringList{"w/a/b/c/f:2"} << "w/a/b/c"
                                                 << "w" << QStringList{"f:file:2"};
    }
    void listing()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, folder);
        QFETCH(QString, within);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        // Both paths go through under(), so an empty within passes an empty QString rather than
        // the temporary root.
        QCOMPARE(describe(Platform::listFolder(under(tmp.path(), folder), under(tmp.path(), within))), expected);
        // Every row with no entries is one the rule refuses to open (an empty folder is below).
        QCOMPARE(Platform::OpenFolder(under(tmp.path(), folder), under(tmp.path(), within)).isOpen(),
                 !expected.isEmpty());
    }

    // In the listing rows an empty result means refused, so a folder that opens yet holds nothing
    // is checked here on its own.
    void emptyFolderOpensAndListsNothing()
    {
        QTemporaryDir tmp;
        QVERIFY(Platform::OpenFolder(tmp.path()).isOpen());
        QVERIFY(Platform::listFolder(tmp.path()).isEmpty());
    }

    void pipesAreOther()
    {
        QTemporaryDir tmp;
        // A named pipe with mode 0600; the listing gives it type other and size 0.
        QVERIFY(::mkfifo(QFile::encodeName(tmp.path() + "/pipe").constData(), 0600) == 0);
        QCOMPARE(describe(Platform::listFolder(tmp.path())), QStringList{"pipe:other:0"});
    }

    // A subfolder is made or opened only as a real folder: never through a link, and making it
    // never creates anything where a link points.
    void subfolder_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("error");
        // The second argument to subfolder is true in the test below, and this row expects a
        // missing Images to be made.
        QTest::newRow("missing: made") << QStringList{"f/"} << true << 0;
        QTest::newRow("already there") << QStringList{"f/Images/old.png:1"} << true << 0;
        // Both link rows expect ELOOP whether or not the link's target exists, and the test checks
        // that nothing appears at outside/new.
        QTest::newRow("a link to a folder elsewhere")
            << QStringList{"outside/", "f/Images->%1/outside"} << false << ELOOP;
        QTest::newRow("a link to where a folder could be made")
            << QStringList{"outside/", "f/Images->%1/outside/new"} << false << ELOOP;
        QTest::newRow("a file") << QStringList{"f/Images:4"} << false << ENOTDIR;
    }
    void subfolder()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, opens);
        QFETCH(int, error);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        const Platform::OpenFolder folder(tmp.path() + "/f");
        QVERIFY(folder.isOpen());
        const Platform::OpenFolder images = folder.subfolder("Images", true);
        QCOMPARE(images.isOpen(), opens);
        QCOMPARE(images.error(), error);
        QVERIFY(!QFileInfo::exists(tmp.path() + "/outside/new"));
        // Images exists under f in every row, as a folder, link or file, so holds is true whatever
        // subfolder gave.
        QCOMPARE(folder.holds("Images"), true);
        QVERIFY(!folder.holds("Videos"));
        // A parent reference and a name with a slash are refused, the latter even when making is
        // asked for.
        QVERIFY(!folder.subfolder("..").isOpen());
        QVERIFY(!folder.subfolder("a/b", true).isOpen());
    }
};

QTEST_GUILESS_MAIN(tst_FolderListing)
#include "tst_FolderListing.moc"
