/*
 * Tests for OrganizerService, which lists a folder's loose files, groups them by category and then
 * moves the chosen ones into category subfolders, and for the move primitive it relies on. Each
 * test builds a tree in a temporary directory with FixtureTree, calls propose to get proposals,
 * and often changes the tree afterwards to stand for what happens while the user decides. It then
 * calls execute with the chosen ids and compares the tree, counts and error texts with what is
 * expected. Trees are flattened with filesBelow and proposals with describe, so whole outcomes
 * compare as string lists. One test runs on a mounted image with the rename call replaced through
 * ScopedFileSystemCalls.
 */
#include "Services/OrganizerService.h"

#include "Platform/Files/MoveItem.h"

#include "FixtureTree.h"
#include "OwnMounts.h"
#include "ScopedFileSystemCalls.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// "Category:name:size:destination-relative-to-folder" for every proposed file, in order.
QStringList describe(const QList<OrganizeProposal> &proposals, const QString &folder)
{
    // Builds one line per file in proposal order, so a comparison checks grouping, order and
    // destination together.
    QStringList out;
    for (const OrganizeProposal &p : proposals) {
        for (const FileProposal &f : p.files) {
            // The destination is cut down by dropping the folder and one separator: folder "/t/f"
            // and destination "/t/f/Images/a.png" give "Images/a.png".
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(p.category.rawValue(), f.name())
                       .arg(f.sizeBytes)
                       .arg(f.destination.toLocalFile().mid(folder.size() + 1));
        }
    }
    return out;
}

// Gathers the id of every proposed file, which is how the tests select everything for execute.
QSet<QUuid> allIds(const QList<OrganizeProposal> &proposals)
{
    QSet<QUuid> ids;
    for (const OrganizeProposal &p : proposals) {
        for (const FileProposal &f : p.files)
            ids.insert(f.id);
    }
    return ids;
}

// Lists every entry below folder, including hidden and system ones and the folders themselves, as
// paths relative to folder. Without FollowSymlinks, a link is listed but not entered, so a link
// leading elsewhere cannot pull outside entries into the result.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(folder.size() + 1);
    // Sorting makes the list independent of directory order, so before and after snapshots compare
    // exactly.
    out.sort();
    return out;
}

}

class tst_OrganizerService : public QObject
{
    Q_OBJECT
private slots:
    // One row per category with its extensions separated by spaces; the test requires every one to
    // map back to that category.
    void extensionTable_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("extensions");
        QTest::newRow("images") << "Images"
                                << "jpg jpeg png gif heic heif webp bmp tiff tif svg raw cr2 nef arw";
        QTest::newRow("documents") << "Documents"
                                   << "pdf doc docx xls xlsx ppt pptx pages numbers key txt rtf md csv odt ods odp";
        QTest::newRow("videos") << "Videos"
                                << "mp4 mov avi mkv m4v wmv flv webm mpg mpeg";
        QTest::newRow("audio") << "Audio"
                               << "mp3 aac wav flac m4a ogg aiff wma";
        QTest::newRow("archives") << "Archives"
                                  << "zip tar gz bz2 rar 7z xz";
        QTest::newRow("code") << "Code"
                              << "swift py js ts html css json xml sh rb go rs cpp c h java";
        QTest::newRow("installers") << "Installers"
                                    << "dmg pkg app";
    }
    void extensionTable()
    {
        QFETCH(QString, category);
        QFETCH(QString, extensions);
        // The seven rows hold 15+17+10+8+7+16+3 = 76 extensions, so an equal map size means the
        // map holds exactly these, each once.
        QCOMPARE(FileCategory::extensionMap().size(), 76);
        for (const QString &ext : extensions.split(' ')) {
            // categoryForName takes a bare name, while categoryFor takes a URL with a directory
            // and an upper-case extension, so both lookups must ignore case.
            QCOMPARE(FileCategory::categoryForName(QString("file." + ext)).rawValue(), category);
            QCOMPARE(FileCategory::categoryFor(QUrl::fromLocalFile("/x/FILE." + ext.toUpper())).rawValue(), category);
        }
    }

    void categoryTexts()
    {
        QStringList rows;
        // allCases gives the fixed category order that later decides ties between categories with
        // equal totals.
        for (FileCategory c : FileCategory::allCases()) {
            rows << c.rawValue() + '|' + c.icon();
            QCOMPARE(c.folderName(), c.rawValue());
            QCOMPARE(c.id(), c.rawValue());
            QCOMPARE(FileCategory::fromRawValue(c.rawValue()), std::optional<FileCategory>(c));
        }
        QCOMPARE(rows, (QStringList{"Images|photo.fill", "Documents|doc.fill", "Videos|film.fill", "Audio|music.note",
                                    "Archives|archivebox.fill", "Code|chevron.left.forwardslash.chevron.right",
                                    "Installers|arrow.down.app.fill", "Other|folder.fill"}));
        // fromRawValue matches exactly: lower case and unknown names give no category.
        QVERIFY(!FileCategory::fromRawValue(u"images"));
        QVERIFY(!FileCategory::fromRawValue(u"Misc"));
    }

    void propose_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected");
        // An entry ending in "/" makes a folder; here "f" is empty, so there is nothing to
        // propose.
        QTest::newRow("empty folder") << QStringList{"f/"} << QStringList{};
        // Files in subfolders are not loose files, and names starting with a dot are skipped even
        // when the extension would match.
        QTest::newRow("only subfolders and hidden entries")
            << QStringList{"f/Projects/a.txt:5", "f/Images/old.png:5", "f/.DS_Store:9", "f/.secret.pdf:9"}
            << QStringList{};
        // Categories come out by total size, largest first: Archives 50, Images 30, Other 3+2+1 =
        // 6. "backup.tar.gz" is sorted by its last extension only, while "notes" and "file." have
        // none and go to Other.
        QTest::newRow("extensions are compared in lower case")
            << QStringList{"f/photo.JPG:30", "f/notes:3", "f/file.:2", "f/data.xyz:1", "f/backup.tar.gz:50"}
            << QStringList{"Archives:backup.tar.gz:50:Archives/backup.tar.gz", "Images:photo.JPG:30:Images/photo.JPG",
                           "Other:notes:3:Other/notes", "Other:file.:2:Other/file.", "Other:data.xyz:1:Other/data.xyz"};
        // A bundle counts as one item sized by its contents, 700 + 20 = 720. Its upper-case "APP"
        // still means Installers, and the dmg in a subfolder is not counted.
        QTest::newRow("a bundle is one file with the size of its content")
            << QStringList{"f/Tool.APP/Contents/MacOS/tool:700", "f/Tool.APP/Contents/Info.plist:20",
                           "f/Projects/x.dmg:9"}
            << QStringList{"Installers:Tool.APP:720:Installers/Tool.APP"};
        QTest::newRow("largest first within a category")
            << QStringList{"f/small.png:1", "f/big.png:100", "f/mid.png:10"}
            << QStringList{"Images:big.png:100:Images/big.png", "Images:mid.png:10:Images/mid.png",
                           "Images:small.png:1:Images/small.png"};
        // With every total at 10, the categories keep their allCases order.
        QTest::newRow("equal totals keep the category order")
            << QStringList{"f/z.zip:10", "f/a.mp3:10", "f/v.mp4:10", "f/i.png:10", "f/d.pdf:10"}
            << QStringList{"Images:i.png:10:Images/i.png", "Documents:d.pdf:10:Documents/d.pdf",
                           "Videos:v.mp4:10:Videos/v.mp4", "Audio:a.mp3:10:Audio/a.mp3",
                           "Archives:z.zip:10:Archives/z.zip"};
        // The doubled backslash leaves "\xff" for the fixture to turn into a raw byte, so those
        // names are not valid UTF-8 and are dropped.
        QTest::newRow("names that are not UTF-8 are left out")
            << QStringList{"f/\\xff.png:30", "f/caf\\xff.pdf:20", "f/ok.png:1"}
            << QStringList{"Images:ok.png:1:Images/ok.png"};
        // A link moves as itself, so it counts as itself: the size of the file it points to
        // lies elsewhere and is neither counted nor moved.
        QTest::newRow("links to files take part as links, links to folders do not")
            << QStringList{"other/pic.png:40",
                           "other/dir/",
                           "other/Tool.app/Contents/bin:700",
                           "f/link.png->../other/pic.png",
                           "f/dirlink->%1/other/dir",
                           "f/Tool.app->../other/Tool.app",
                           "f/gone.txt->../other/missin"}
            << QStringList{"Images:link.png:16:Images/link.png", "Documents:gone.txt:15:Documents/gone.txt"};
    }
    // propose must give the same result for a folder URL with or without a trailing slash, and
    // must not touch the disk.
    void propose()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        const QString folder = tmp.path() + "/f";
        const QStringList untouched = filesBelow(tmp.path());
        const auto first = OrganizerService::propose(QUrl::fromLocalFile(folder));
        QCOMPARE(describe(first, folder), expected);
        const auto slashed = OrganizerService::propose(QUrl::fromLocalFile(folder + "/"));
        QCOMPARE(describe(slashed, folder), expected);
        if (!first.isEmpty()) {
            // Each call gives new ids to the proposal and its files, so ids from one call never
            // select files from another.
            QVERIFY(first.first().id != slashed.first().id);
            QVERIFY(first.first().files.first().id != slashed.first().files.first().id);
        }
        QCOMPARE(filesBelow(tmp.path()), untouched); // proposing moves nothing
    }

    // A missing folder and an empty URL both give an empty list rather than an error.
    void proposeMissingFolder()
    {
        QTemporaryDir tmp;
        QVERIFY(OrganizerService::propose(QUrl::fromLocalFile(tmp.path() + "/missing")).isEmpty());
        QVERIFY(OrganizerService::propose(QUrl()).isEmpty());
    }

    // A folder picked as a path that is a link is taken for the folder it names, once: every
    // proposed file and destination lies in that real folder.
    void pickedFolderThatIsALinkIsResolvedOnce()
    {
        // "picked" is a link to "real"; canonicalFilePath resolves it, so describe can strip the
        // real path from the destinations.
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"real/a.png:3", "real/Keep/", "picked->%1/real"}));
        const QString real = QFileInfo(tmp.path() + "/real").canonicalFilePath();
        const auto proposals = OrganizerService::propose(tmp.path() + "/picked");
        QCOMPARE(describe(proposals, real), QStringList{"Images:a.png:3:Images/a.png"});
        QCOMPARE(proposals.first().files.first().source, QUrl::fromLocalFile(real + "/a.png"));
        const auto result = OrganizerService::execute(proposals, allIds(proposals));
        QCOMPARE(result.moved, 1);
        // Only the loose file moves; the existing subfolder "Keep" stays as it was.
        QCOMPARE(filesBelow(real), (QStringList{"Images", "Images/a.png", "Keep"}));
    }

    // Ten files of 4 bytes each tie on size, so the order within the category must be the order
    // the directory lists them in, read through namesInListingOrder.
    void equalSizesKeepListingOrder()
    {
        QTemporaryDir tmp;
        QStringList entries;
        for (int i = 0; i < 10; ++i)
            entries << QStringLiteral("f/n%1.txt:4").arg(i);
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        const QStringList listing = FixtureTree::namesInListingOrder(tmp.path() + "/f", QDir::Files);
        const auto proposals = OrganizerService::propose(tmp.path() + "/f");
        QCOMPARE(proposals.size(), 1);
        QStringList got;
        for (const FileProposal &f : proposals.first().files)
            got << f.name();
        QCOMPARE(got, listing);
    }

    void executeNothingSelected()
    {
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"f/a.png:1", "f/b.pdf:2"}));
        const auto proposals = OrganizerService::propose(tmp.path() + "/f");
        // A fresh uuid matches no proposed file, so nothing moves and nothing is reported.
        const auto result = OrganizerService::execute(proposals, {QUuid::createUuid()});
        QCOMPARE(result.moved, 0);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(filesBelow(tmp.path() + "/f"), (QStringList{"a.png", "b.pdf"}));
    }

    // Three loose items move: two files and the bundle, whose contents go with it. The existing
    // folder "Keep" stays.
    void executeEverything()
    {
        QTemporaryDir tmp;
        QVERIFY(
            FixtureTree::build(tmp.path(), {"f/a.png:1", "f/b.pdf:2", "f/Tool.app/Contents/x:3", "f/Keep/k.txt:1"}));
        const QString folder = tmp.path() + "/f";
        const auto proposals = OrganizerService::propose(folder);
        const auto result = OrganizerService::execute(proposals, allIds(proposals));
        QCOMPARE(result.moved, 3);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(filesBelow(folder), (QStringList{"Documents", "Documents/b.pdf", "Images", "Images/a.png",
                                                  "Installers", "Installers/Tool.app", "Installers/Tool.app/Contents",
                                                  "Installers/Tool.app/Contents/x", "Keep", "Keep/k.txt"}));
        // Fixture file contents are "x" repeated to the given size, so b.pdf reading back as two x
        // bytes shows the file was moved, not recreated.
        QCOMPARE(TestFiles::read(folder + "/Documents/b.pdf"), QByteArray(2, 'x'));
    }

    // Each row names the proposed item, what already stands in its category folder, and the name
    // the move must use. Numbers start at 2 and go before the last extension only, keeping its
    // case.
    void clashes_data()
    {
        QTest::addColumn<QString>("planned");
        QTest::addColumn<QStringList>("present"); // relative to the category folder
        QTest::addColumn<QString>("used");
        QTest::newRow("first number") << "report.pdf" << QStringList{"report.pdf"} << "Documents/report 2.pdf";
        QTest::newRow("next free number")
            << "report.pdf" << QStringList{"report.pdf", "report 2.pdf"} << "Documents/report 3.pdf";
        QTest::newRow("no extension") << "README" << QStringList{"README"} << "Other/README 2";
        QTest::newRow("bundle") << "Foo.app" << QStringList{"Foo.app/"} << "Installers/Foo 2.app";
        QTest::newRow("only the last extension moves")
            << "archive.tar.gz" << QStringList{"archive.tar.gz"} << "Archives/archive.tar 2.gz";
        QTest::newRow("extension case kept") << "Scan.PDF" << QStringList{"Scan.PDF"} << "Documents/Scan 2.PDF";
        QTest::newRow("a dangling link holds its name")
            << "report.pdf" << QStringList{"report.pdf->/nonexistent/target"} << "Documents/report 2.pdf";
    }
    void clashes()
    {
        QFETCH(QString, planned);
        QFETCH(QStringList, present);
        QFETCH(QString, used);
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/f";
        const QString category = FileCategory::categoryForName(planned).folderName();
        QVERIFY(FixtureTree::build(tmp.path(),
                                   {planned.endsWith(".app") ? "f/" + planned + "/bin:6" : "f/" + planned + ":6"}));
        // The clashing entries are made after propose, so the numbered name is chosen when execute
        // runs, not when the proposal is made.
        const auto proposals = OrganizerService::propose(folder);
        // What was already there, byte for byte, must still be there afterwards.
        QHash<QString, QByteArray> before;
        for (const QString &p : present) {
            const QString rel = "f/" + category + "/" + p;
            // A link and a folder are only created; plain files also get their bytes recorded so
            // they can be checked after the move.
            if (p.contains("->")) {
                QVERIFY(FixtureTree::build(tmp.path(), {rel}));
            } else if (p.endsWith('/')) {
                QVERIFY(FixtureTree::build(tmp.path(), {rel + "old:4"}));
            } else {
                QVERIFY(TestFiles::write(tmp.path() + "/" + rel, "previous " + p.toUtf8()));
                before.insert(rel, TestFiles::read(tmp.path() + "/" + rel));
            }
        }
        const auto result = OrganizerService::execute(proposals, allIds(proposals));
        QCOMPARE(result.errors, QStringList{});
        QCOMPARE(result.moved, 1);
        QVERIFY(QFileInfo::exists(folder + "/" + used));
        QVERIFY(!QFileInfo::exists(folder + "/" + planned));
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(TestFiles::read(tmp.path() + "/" + it.key()), it.value());
        // The dangling link counts as taken and is never written through, so its target still does
        // not exist.
        QVERIFY(!QFileInfo::exists("/nonexistent/target"));
        // The proposal still names the planned destination.
        QCOMPARE(proposals.first().files.first().destination,
                 QUrl::fromLocalFile(folder + "/" + category + "/" + planned));
    }

    // Every name from "x.txt" through "x <kMaxNumberedName>.txt" is taken, so execute must report
    // x.txt and leave it where it was.
    void numberingGivesUp()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/f";
        QVERIFY(FixtureTree::build(tmp.path(), {"f/x.txt:3"}));
        const auto proposals = OrganizerService::propose(folder);
        QVERIFY(FixtureTree::makeFile(folder + "/Documents/x.txt", 0));
        for (int n = 2; n <= OrganizerService::kMaxNumberedName; ++n)
            QVERIFY(FixtureTree::makeFile(folder + QStringLiteral("/Documents/x %1.txt").arg(n), 0));
        const auto result = OrganizerService::execute(proposals, allIds(proposals));
        QCOMPARE(result.moved, 0);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.errors.first().startsWith("x.txt: "));
        QCOMPARE(TestFiles::read(folder + "/x.txt"), QByteArray(3, 'x'));
    }

    // After propose, gone.pdf is deleted and a plain file named "Images" takes the place of the
    // Images folder. Only song.mp3 can still move.
    void failuresAreCountedPerFile()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/f";
        QVERIFY(FixtureTree::build(tmp.path(), {"f/a.png:3", "f/b.png:2", "f/gone.pdf:9", "f/song.mp3:1"}));
        const auto proposals = OrganizerService::propose(folder);
        QVERIFY(QFile::remove(folder + "/gone.pdf"));
        QVERIFY(FixtureTree::makeFile(folder + "/Images", 1)); // a plain file where the folder should go
        const auto result = OrganizerService::execute(proposals, allIds(proposals));
        QCOMPARE(result.moved, 1);
        QCOMPARE(result.errors.size(), 2);
        // Errors come in proposal order. Documents (9) sorts before Images (5), but gone.pdf
        // reports no error, so the two Images files are first.
        QVERIFY(result.errors.at(0).startsWith("a.png: "));
        QVERIFY(result.errors.at(1).startsWith("b.png: "));
        QVERIFY(QFileInfo::exists(folder + "/Audio/song.mp3"));
        QVERIFY(QFileInfo::exists(folder + "/a.png"));
        // Only the file that moved is named and counted as moved; the one another program took
        // first is no failure, and nothing is made for it.
        const auto idsOf = [&](const QString &name) {
            QSet<QUuid> ids;
            for (const OrganizeProposal &p : proposals)
                for (const FileProposal &f : p.files)
                    if (f.name() == name)
                        ids.insert(f.id);
            return ids;
        };
        QCOMPARE(result.movedIds, idsOf("song.mp3"));
        // Only song.mp3's single byte counts. Files that failed or vanished add nothing.
        QCOMPARE(result.movedBytes, 1);
        QCOMPARE(result.goneIds, idsOf("gone.pdf"));
        // gone.pdf was the only Documents file, so the Documents folder must not be created for
        // it.
        QVERIFY(!QFileInfo::exists(folder + "/Documents"));
    }

    // A category folder that is a symbolic link would carry the files out of the folder being
    // sorted (or into another part of it): nothing is moved into it, each of its files reports
    // why, and the other categories go on.
    void categoryFolderThatIsALinkTakesNothing_data()
    {
        QTest::addColumn<QStringList>("entries");
        // "%1" stands for the temporary directory root, so each row makes an "Images" link to an
        // absolute target, including one that does not exist.
        QTest::newRow("leads elsewhere") << QStringList{"outside/", "f/Images->%1/outside"};
        QTest::newRow("leads to a file elsewhere") << QStringList{"outside/pic:4", "f/Images->%1/outside/pic"};
        QTest::newRow("leads into the folder itself") << QStringList{"f/Pictures/", "f/Images->%1/f/Pictures"};
        QTest::newRow("leads nowhere") << QStringList{"f/Images->%1/outside/missing"};
    }
    void categoryFolderThatIsALinkTakesNothing()
    {
        QFETCH(QStringList, entries);
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/f";
        QVERIFY(FixtureTree::build(tmp.path(), {"f/a.png:3", "f/b.png:2", "f/c.pdf:1"}));
        const auto proposals = OrganizerService::propose(folder);
        QVERIFY(FixtureTree::build(tmp.path(), entries)); // made after the proposal, before the moves
        const QStringList before = filesBelow(tmp.path());
        const auto result = OrganizerService::execute(proposals, allIds(proposals));
        // Only c.pdf goes to Documents; both Images files fail, and the other categories still
        // run.
        QCOMPARE(result.moved, 1);
        QCOMPARE(result.errors.size(), 2);
        QVERIFY(result.errors.at(0).startsWith("a.png: "));
        QVERIFY(result.errors.at(1).startsWith("b.png: "));
        // The exact text is checked only while "Images" is itself a link.
        if (QFileInfo(folder + "/Images").isSymLink())
            QCOMPARE(result.errors.at(0),
                     QStringLiteral("a.png: \"Images\" is a symbolic link; nothing is moved into it."));
        // The expected tree is the earlier snapshot with c.pdf moved to Documents, so nothing was
        // written into or through the link.
        QStringList after = before;
        after.removeOne("f/c.pdf");
        after << "f/Documents"
              << "f/Documents/c.pdf";
        after.sort();
        QCOMPARE(filesBelow(tmp.path()), after);
    }

    // What took a listed item's place while the question waited moves only when it is the same
    // kind of item: a folder put where a loose file was listed is no loose file, and stays with
    // why, as do a file or a link put where a bundle or a file was.
    void onlyTheKindListedMoves_data()
    {
        QTest::addColumn<QString>("listed");       // the entry proposed
        QTest::addColumn<QStringList>("replaced"); // what stands there at the move (the entry first removed)
        QTest::addColumn<QString>("error");        // empty: it moves
        QTest::newRow("a folder where a file was") << "f/report.pdf:4" << QStringList{"f/report.pdf/thesis.txt:9"}
                                                   << "report.pdf: it is now a folder, where a file was listed; it "
                                                      "was left where it is.";
        QTest::newRow("a file where a bundle was") << "f/Tool.app/a:4" << QStringList{"f/Tool.app:9"}
                                                   << "Tool.app: it is now a file, where a folder was listed; it was "
                                                      "left where it is.";
        QTest::newRow("a link where a file was") << "f/report.pdf:4" << QStringList{"f/report.pdf->%1/elsewhere"}
                                                 << "report.pdf: it is now a symbolic link, where a file was listed; "
                                                    "it was left where it is.";
        QTest::newRow("another file where a file was") << "f/report.pdf:4" << QStringList{"f/report.pdf:9"} << "";
    }
    void onlyTheKindListedMoves()
    {
        QFETCH(QString, listed);
        QFETCH(QStringList, replaced);
        QFETCH(QString, error);
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/f";
        QVERIFY(FixtureTree::build(tmp.path(), {listed, "f/song.mp3:1"}));
        const auto proposals = OrganizerService::propose(folder);
        // Takes the item's name from the listed entry: "f/report.pdf:4" gives "report.pdf" and
        // "f/Tool.app/a:4" gives "Tool.app".
        const QString name = listed.section(u'/', 1, 1).section(u':', 0, 0);
        const QString path = folder + "/" + name;
        // The proposed item is removed by whichever call fits its kind before its replacement is
        // built at the same name.
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        QVERIFY(FixtureTree::build(tmp.path(), replaced));
        const QStringList before = filesBelow(folder);
        const auto result = OrganizerService::execute(proposals, allIds(proposals));
        QCOMPARE(result.errors, error.isEmpty() ? QStringList() : QStringList{error});
        // song.mp3 always moves, so two moves mean the replacement moved too.
        QCOMPARE(result.moved, error.isEmpty() ? 2 : 1);
        // Something stands at every listed name, so no file counts as gone.
        QVERIFY(result.goneIds.isEmpty());
        // What stood at the listed item's name is still there, whole.
        QStringList kept = filesBelow(folder);
        // Once song.mp3 is left out, only what stood at the listed name remains, either untouched
        // or, when it moved, as Documents/report.pdf.
        kept.removeAll("Audio");
        kept.removeAll("Audio/song.mp3");
        QStringList expected = before;
        expected.removeAll("song.mp3");
        if (error.isEmpty())
            expected = QStringList{"Documents", "Documents/report.pdf"};
        QCOMPARE(kept, expected);
    }

    // A file deleted during its move and a folder made at its name may be given the file's
    // inode number (ext4 gives a freed one to the next item made): the folder is then what the
    // move took, and goes back, as the kind tells even where device and inode agree.
    void aFolderThatTookTheFilesNumberGoesBack()
    {
        QTemporaryDir tmp;
        const QString drive = tmp.path() + "/drive";
        QVERIFY(QDir().mkpath(drive) && QDir().mkpath(tmp.path() + "/image"));
        // The trial runs on an 8 MiB (8 × 1024 × 1024 byte) image mounted on "drive", so inode
        // reuse depends on that file system. An empty answer together with whyNot means the trial
        // could not run.
        const OwnMounts trial([&](QString *whyNot) -> QByteArray {
            if (!OwnMounts::mountDrive(drive, tmp.path() + "/image", 8 * 1024 * 1024, whyNot)
                || !FixtureTree::build(drive, {"f/report.pdf:4"}))
                return QByteArray();
            const auto proposals = OrganizerService::propose(drive + "/f");
            struct stat listed = {};
            struct stat made = {};
            Platform::FileSystemCalls calls;
            // On its first call, the replacement rename records the file's stat, deletes the file,
            // makes a folder at the same name and records its stat. It then renames with flag 1,
            // which is RENAME_NOREPLACE. After that first call made.st_ino is set, so later calls,
            // such as the one putting the item back, only rename.
            calls.exclusiveRename = [&](int fromFd, const char *from, int toFd, const char *to) {
                if (made.st_ino == 0
                    && (::fstatat(fromFd, from, &listed, AT_SYMLINK_NOFOLLOW) != 0 || ::unlinkat(fromFd, from, 0) != 0
                        || ::mkdirat(fromFd, from, 0755) != 0
                        || ::fstatat(fromFd, from, &made, AT_SYMLINK_NOFOLLOW) != 0))
                    return -1;
                return int(::syscall(SYS_renameat2, fromFd, from, toFd, to, 1 /* no replace */));
            };
            const ScopedFileSystemCalls scoped(calls);
            const auto result = OrganizerService::execute(proposals, allIds(proposals));
            // The test means something only if the hook ran and the folder reused the file's
            // inode. Otherwise it reports why, and the run is skipped.
            if (made.st_ino == 0 || made.st_ino != listed.st_ino) {
                *whyNot = made.st_ino == 0 ? QStringLiteral("no exclusive rename in this build")
                                           : QStringLiteral("the drive gave the folder a new inode number");
                return QByteArray();
            }
            // Packs the move count, the errors and the final tree into one string that is compared
            // outside the trial.
            return QByteArray::number(result.moved) + '|' + result.errors.join(u'|').toUtf8() + '|'
                   + filesBelow(drive + "/f").join(u',').toUtf8();
        });
        if (trial.outcome() == OwnMounts::Outcome::skipped)
            QSKIP(qPrintable(trial.whyNot()));
        QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
        // Nothing counts as moved, the error says the item was put back, the Documents folder
        // stays, and the folder is back at "report.pdf".
        QCOMPARE(QString::fromUtf8(trial.answer()),
                 "0|report.pdf: it changed while it was being moved; it was put back.|Documents,report.pdf");
    }

    // The folder proposed from is replaced by a link (to where its files now are) before the
    // moves: the proposal named the real folder, so nothing is moved through the link.
    void folderReplacedByALinkMovesNothing()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/f";
        QVERIFY(FixtureTree::build(tmp.path(), {"f/a.png:3", "f/c.pdf:1"}));
        const auto proposals = OrganizerService::propose(folder);
        // "f" is renamed to "moved" and a link named "f" now points at it, so the same path
        // reaches the same files through a link.
        QVERIFY(QDir().rename(folder, tmp.path() + "/moved"));
        QVERIFY(QFile::link(tmp.path() + "/moved", folder));
        const auto result = OrganizerService::execute(proposals, allIds(proposals));
        QCOMPARE(result.moved, 0);
        QCOMPARE(result.errors, (QStringList{"a.png: the folder \"f\" is now reached through a symbolic link.",
                                             "c.pdf: the folder \"f\" is now reached through a symbolic link."}));
        // Both files stay in the real folder, and each reports the link on its own line.
        QCOMPARE(filesBelow(tmp.path() + "/moved"), (QStringList{"a.png", "c.pdf"}));
    }

    // Each row puts something at "dst" that must block the move: a file, a dangling link, an empty
    // folder, or a folder under a file.
    void moveNeverReplaces_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("file onto file") << QStringList{"src:5", "dst:3"};
        QTest::newRow("file onto dangling link") << QStringList{"src:5", "dst->/nonexistent/x"};
        QTest::newRow("folder onto empty folder") << QStringList{"src/a:1", "dst/"};
        QTest::newRow("file onto folder") << QStringList{"src:5", "dst/"};
    }
    void moveNeverReplaces()
    {
        QFETCH(QStringList, entries);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        const QStringList before = filesBelow(tmp.path());
        // Records what "dst" holds before the move so the test can show it is left as it was.
        const QByteArray dstBytes = TestFiles::read(tmp.path() + "/dst");
        const Platform::Result<> move = Platform::moveItemWithoutReplacing(tmp.path() + "/src", tmp.path() + "/dst");
        QVERIFY(!move);
        // A blocked move fails with EEXIST and changes nothing, leaving every entry and the bytes
        // at "dst" as they were.
        QCOMPARE(move.error(), EEXIST);
        QCOMPARE(filesBelow(tmp.path()), before);
        QCOMPARE(TestFiles::read(tmp.path() + "/dst"), dstBytes);
        // somethingExistsAt must see the dangling link as present.
        QVERIFY(Platform::somethingExistsAt(tmp.path() + "/dst"));
        QVERIFY(!QFileInfo::exists("/nonexistent/x"));
    }

    // Each row moves a different kind of item to a free name: a file, a folder with contents
    // including an empty subfolder, an empty folder, and a dangling link, which moves as the link
    // itself.
    void moveToFreeName_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("a file") << QStringList{"src:5"} << QStringList{"dst"};
        QTest::newRow("a folder") << QStringList{"src/a:1", "src/empty/"} << QStringList{"dst", "dst/a", "dst/empty"};
        QTest::newRow("an empty folder") << QStringList{"src/"} << QStringList{"dst"};
        QTest::newRow("a dangling link") << QStringList{"src->/nonexistent/x"} << QStringList{"dst"};
    }
    void moveToFreeName()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, after);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        const Platform::Result<> move = Platform::moveItemWithoutReplacing(tmp.path() + "/src", tmp.path() + "/dst");
        // On failure, text() explains why, so the test output shows the reason.
        QVERIFY2(move, qPrintable(move.text()));
        QCOMPARE(filesBelow(tmp.path()), after);
    }
};

QTEST_GUILESS_MAIN(tst_OrganizerService)
#include "tst_OrganizerService.moc"
