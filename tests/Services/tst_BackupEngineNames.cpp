/*
 * Checks how a backup run handles links in the destination and in the sources, source items it
 * cannot reach, sparse files, names with control characters or non-UTF-8 bytes, and temporary
 * leftovers of interrupted runs. Each test builds a tree in the per-test folder, runs BackupEngine
 * to its end and compares the copy under "Latest/Personal Files" with the source. It also checks
 * the report's errors, counts and outcome, and the engine's progress(). Some tests swap in
 * Platform::FileSystemCalls through ScopedFileSystemCalls for the length of the run, to change the
 * file system at a chosen moment. SharedFolderHold takes the hold another run would have on the
 * copy.
 */
#include "BackupEngineTest.h"
#include "Platform/Files/TemporaryName.h"

#include <cstdio>

using namespace BackupEngineChecks;

// Links, unreachable items, sparse files, odd names and the leftovers of killed copies.
class tst_BackupEngineNames : public BackupEngineTest
{
    Q_OBJECT

private slots:
    void init() { setUpRun(); }
    void cleanup() { tearDownRun(); }
    void linksInTheBackupAreNeverFollowed_data();
    void linksInTheBackupAreNeverFollowed();
    void aSourceLinkThatBecameAFolder();
    void aDestinationThatIsALinkIsFollowed();
    void unreachableSourceItems_data();
    void unreachableSourceItems();
    void sparseFilesStaySparse();
    void namesWithLineBreaksAreCopiedAsTheyAre_data();
    void namesWithLineBreaksAreCopiedAsTheyAre();
    void namesThatAreNotUtf8AreCopiedByteForByte();
    void leftoversOfKilledCopiesAreRemoved_data();
    void leftoversOfKilledCopiesAreRemoved();
    void aNewFolderWhoseNameWasTakenKeepsNothing();
};

namespace {

// This is the exact line the run reports when it removes a link that stood where it needed to
// write.
QString removedLinkText(const QString &link, const QString &target)
{
    return "Removed link: " + link + " (pointed to " + target + ")";
}

}

void tst_BackupEngineNames::linksInTheBackupAreNeverFollowed_data()
{
    QTest::addColumn<QString>("place");    // below the machine folder, or "Sorvane" itself
    QTest::addColumn<QString>("pointsTo"); // a folder or a file outside, or nothing
    // A link stands in place of the folder above every machine folder and points outside the
    // backup.
    QTest::newRow("Sorvane: a folder outside") << "Sorvane"
                                               << "folder";
    // An empty place means the machine folder itself is a link to a path that does not exist.
    QTest::newRow("machine folder: nothing") << ""
                                             << "nothing";
    QTest::newRow("Latest: nothing") << "Latest"
                                     << "nothing";
    QTest::newRow("Latest: a folder outside") << "Latest"
                                              << "folder";
    QTest::newRow("Reports: a folder outside") << "Reports"
                                               << "folder";
    // Links at the manifest's own path, to a file outside or to nothing.
    QTest::newRow("manifest: a file outside") << "Latest/recovery-manifest.json"
                                              << "file";
    QTest::newRow("manifest: nothing") << "Latest/recovery-manifest.json"
                                       << "nothing";
    // A trailing '*' stands for the report names, which carry a time stamp; the test expands it
    // into one link for each second around the run's start.
    QTest::newRow("reports: a file outside") << "Reports/backup-report-*"
                                             << "file";
    QTest::newRow("Personal Files: a folder outside") << "Latest/Personal Files"
                                                      << "folder";
    QTest::newRow("a source's folder: a folder outside") << "Latest/Personal Files/src"
                                                         << "folder";
    QTest::newRow("a subfolder: a folder outside") << "Latest/Personal Files/src/sub"
                                                   << "folder";
    QTest::newRow("a subfolder: nothing") << "Latest/Personal Files/src/sub"
                                          << "nothing";
    QTest::newRow("a file: a file outside") << "Latest/Personal Files/src/a.txt"
                                            << "file";
    QTest::newRow("a file: nothing") << "Latest/Personal Files/src/sub/b.txt"
                                     << "nothing";
}

// Plants one or more links at a place the run writes to, then checks three things: the run neither
// writes through them nor changes anything outside, it writes the backup in its own place, and it
// reports each link it removed.
void tst_BackupEngineNames::linksInTheBackupAreNeverFollowed()
{
    QFETCH(QString, place);
    QFETCH(QString, pointsTo);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/src/sub/b.txt", "b"));
    QVERIFY(TestFiles::write(t + "/src/sub/deeper/c.txt", "c"));
    // Outside the backup, with the names a run writes, so that a write through a link shows.
    for (const QString &rel :
         QStringList{"/a.txt", "/sub/b.txt", "/b.txt", "/recovery-manifest.json", "/keep.txt",
                     "/Test Mac/Latest/recovery-manifest.json", "/src/a.txt", "/Personal Files/src/a.txt"})
        QVERIFY(TestFiles::write(t + "/outside" + rel, "outside " + rel.toUtf8()));
    // This snapshot of every file outside lets one comparison after the run show any write that
    // went through a link.
    const QHash<QString, QByteArray> outsideBefore = contentsBelow(t + "/outside");
    // For "nothing", the link points at a path that is never made, so a write through it would
    // create that path; a later check makes sure it still does not exist.
    const QString target = pointsTo == "folder" ? t + "/outside"
                           : pointsTo == "file" ? t + "/outside/keep.txt"
                                                : t + "/nowhere";

    const QString dest = t + "/Dest";
    const QString machine = machineFolder(dest);
    QStringList links;
    if (place == "Sorvane") {
        links << dest + "/Sorvane";
    } else if (place.endsWith('*')) {
        // The run names its reports after the second it starts in.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The links cover one second before the start to 29 seconds after it, each with both
        // extensions. The real start second is therefore among them if the run starts within that
        // window.
        for (int s = -1; s < 30; ++s)
            for (const char *ext : {".json", ".md"})
                links << machine + "/" + place.chopped(1) + now.addSecs(s).toString("yyyyMMdd-HHmmss") + ext;
    } else {
        links << (place.isEmpty() ? machine : machine + "/" + place);
    }
    for (const QString &link : links) {
        // Parent folders are made first so that each link sits at its place before the run begins.
        QVERIFY(TestFiles::makeDir(QFileInfo(link).path()));
        QVERIFY(QFile::link(target, link));
    }

    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(dest), QDateTime::currentDateTimeUtc())));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    const BackupReport report = *engine.lastReport();

    // Nothing outside changed, and the backup is whole in its own place.
    QCOMPARE(contentsBelow(t + "/outside"), outsideBefore);
    QVERIFY(!QFileInfo::exists(t + "/nowhere"));
    const QString copyRoot = machine + "/Latest/Personal Files/src";
    QCOMPARE(BackupFixture::filesBelow(copyRoot), (QStringList{"/a.txt", "/sub/b.txt", "/sub/deeper/c.txt"}));
    // verifyCopy then compares the copy with the source itself, beyond the list of names.
    verifyCopy(copyRoot, t + "/src");
    QCOMPARE(report.filesCopied, qint64(3));
    QCOMPARE(report.manifestPath, machine + "/Latest/recovery-manifest.json");
    // The manifest is a real file in its place and decodes. The link that stood there was
    // replaced, not written through.
    QVERIFY(!QFileInfo(report.manifestPath).isSymLink());
    QVERIFY(BackupManifest::decodeFile(TestFiles::read(report.manifestPath)));
    // The report files are named after report.startedAt in UTC, the same stamp the links were made
    // with.
    const QString stamp = "backup-report-" + report.startedAt.toUTC().toString("yyyyMMdd-HHmmss");
    for (const char *ext : {".json", ".md"}) {
        QVERIFY(!QFileInfo(machine + "/Reports/" + stamp + ext).isSymLink());
        // More than 100 bytes shows each report was actually written, not just that a name exists.
        QVERIFY(TestFiles::read(machine + "/Reports/" + stamp + ext).size() > 100);
    }
    // The link the run needed the place of is gone (the link only) and the run says so.
    QStringList removed;
    // A link the run replaced is no longer a link. Each such link must give exactly one "Removed
    // link" line.
    for (const QString &link : links) {
        if (!QFileInfo(link).isSymLink())
            removed << removedLinkText(link, target);
    }
    // A report row replaces two links, the .json and the .md of the start second. Every other row
    // replaces only its one link.
    QCOMPARE(removed.size(), place.endsWith('*') ? 2 : 1);
    QCOMPARE(report.errors, removed);
    // The progress seen during the run holds the same lines as the final report.
    QCOMPARE(engine.progress().errors, removed);
}

void tst_BackupEngineNames::aSourceLinkThatBecameAFolder()
{
    const QString t = m_dir->path();
    // A link to nothing yet is copied as a link ...
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    // The link points to a path that does not exist yet, so the first run has only a dangling link
    // to copy.
    QVERIFY(QFile::link(t + "/elsewhere", t + "/src/photos"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const BackupJob job({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    const QString copyRoot = machineFolder(t + "/Dest") + "/Latest/Personal Files/src";
    QVERIFY(QFileInfo(copyRoot + "/photos").isSymLink());
    // The link counts as one of the two files copied, beside a.txt.
    QCOMPARE(engine.lastReport()->filesCopied, qint64(2));
    // ... then what it names comes into being, and the source's link becomes a real folder.
    QVERIFY(TestFiles::write(t + "/elsewhere/private.txt", "not part of any backup"));
    // The source's link is replaced by a real folder with nested files, while its old target now
    // exists and holds a private file.
    QVERIFY(QFile::remove(t + "/src/photos"));
    QVERIFY(TestFiles::write(t + "/src/photos/beach.jpg", "beach"));
    QVERIFY(TestFiles::write(t + "/src/photos/2024/hill.jpg", "hill"));
    QVERIFY(runToEnd(engine, job));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    const BackupReport report = *engine.lastReport();
    // The old target is untouched, so writing the new folder did not go through the copy's old
    // link into "elsewhere".
    QCOMPARE(BackupFixture::filesBelow(t + "/elsewhere"), QStringList{"/private.txt"});
    QVERIFY(!QFileInfo(copyRoot + "/photos").isSymLink());
    QCOMPARE(BackupFixture::filesBelow(copyRoot + "/photos"), (QStringList{"/2024/hill.jpg", "/beach.jpg"}));
    // Three files: a.txt plus the two photos; the private file reached only through the old link
    // is not among them.
    QCOMPARE(report.filesCopied, qint64(3));
    // The copy's old link is reported as removed, with the target it held.
    QCOMPARE(report.errors, QStringList{removedLinkText(copyRoot + "/photos", t + "/elsewhere")});
}

void tst_BackupEngineNames::aDestinationThatIsALinkIsFollowed()
{
    // The destination is the user's own pick: a link there is where the user sends the backup.
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::makeDir(t + "/volume/backups"));
    // Dest itself is a link to another folder, the case where a link is meant to be followed.
    QVERIFY(QFile::link(t + "/volume/backups", t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine,
                     BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QCOMPARE(engine.lastReport()->errors, QStringList());
    // The backup lands under the link's target, and the link itself is left as it was.
    QCOMPARE(TestFiles::read(machineFolder(t + "/volume/backups") + "/Latest/Personal Files/src/a.txt"),
             QByteArray("a"));
    QVERIFY(QFileInfo(t + "/Dest").isSymLink());
}

void tst_BackupEngineNames::unreachableSourceItems_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder that cannot be listed") << "unlistable";
    QTest::newRow("a folder whose entries cannot be reached") << "unsearchable";
    QTest::newRow("a file that cannot be read") << "unreadable file";
    QTest::newRow("files beyond the path limit") << "deep";
}

// Puts one unreachable item into the source per row. The run must report it, count it as skipped
// and still copy everything else, including z/last.txt, which comes after it in name order.
void tst_BackupEngineNames::unreachableSourceItems()
{
    QFETCH(QString, kind);
    const PermissionsEnforced permissions;
    // The deep row does not rely on permissions, so it runs even where permissions cannot be made
    // to hold.
    if (kind != "deep" && !permissions.isActive())
        QSKIP("permissions cannot be made to hold here");
    const QString t = m_dir->path();
    const QString src = t + "/src";
    QVERIFY(TestFiles::write(src + "/a.txt", "a"));
    QVERIFY(TestFiles::write(src + "/z/last.txt", "z"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    QByteArray chain;
    QStringList expectedErrors;
    // Two files are always copied: a.txt and z/last.txt.
    qint64 expectedCopied = 2;
    qint64 expectedSkipped = 0;
    if (kind == "unlistable") {
        QVERIFY(TestFiles::write(src + "/locked/inside/secret.txt", "s"));
        // Write and search but no read: the folder cannot be listed, so it and all it holds count
        // as one skipped item.
        QVERIFY(QFile::setPermissions(src + "/locked", QFile::WriteOwner | QFile::ExeOwner));
        expectedErrors << "Cannot enumerate: " + src + "/locked";
        expectedSkipped = 1;
    } else if (kind == "unsearchable") {
        QVERIFY(TestFiles::write(src + "/closed/one.txt", "1"));
        QVERIFY(TestFiles::write(src + "/closed/sub/two.txt", "2"));
        // Read only: the folder lists, but its entries cannot be opened. Its subfolder fails to
        // enumerate and one.txt is skipped, so two items are skipped.
        QVERIFY(QFile::setPermissions(src + "/closed", QFile::ReadOwner));
        expectedErrors << "Cannot enumerate: " + src + "/closed/sub"
                       << "Skip one.txt: Permission denied";
        expectedSkipped = 2;
    } else if (kind == "unreadable file") {
        QVERIFY(TestFiles::write(src + "/private.txt", "p"));
        // Write only: the file is listed but cannot be opened for reading.
        QVERIFY(QFile::setPermissions(src + "/private.txt", QFile::WriteOwner));
        expectedErrors << "Skip private.txt: Permission denied";
        expectedSkipped = 1;
    } else {
        // These files lie deeper than the system path limit allows a full path to reach.
        // middle.txt sits part way down the chain and bottom.txt at its end, and both must still
        // be copied.
        chain = DeepTree::makeChain(src + "/deep", 600, "abcdefghij");
        QVERIFY(!chain.isEmpty());
        QVERIFY(DeepTree::write(src + "/deep", chain.left(11 * 180 - 1) + "/middle.txt", "middle"));
        QVERIFY(DeepTree::write(src + "/deep", chain + "/bottom.txt", "bottom"));
        expectedCopied += 2;
    }

    BackupEngine engine;
    const bool ended =
        runToEnd(engine, BackupJob({sourceAt(src)}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
    // Permissions are restored before any check can fail and return, so tearDownRun can remove
    // these folders. For rows without these folders, the calls have nothing to act on.
    QFile::setPermissions(src + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(src + "/closed", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(ended);
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    const BackupReport report = *engine.lastReport();
    QStringList errors = report.errors;
    errors.sort(); // in the order the folder lists its entries
    expectedErrors.sort();
    QCOMPARE(errors, expectedErrors);
    QCOMPARE(report.filesCopied, expectedCopied);
    QCOMPARE(report.filesSkipped, expectedSkipped);
    // What the sources would not give up is a warning: everything else is in the backup.
    QCOMPARE(BackupOutcome::of(report),
             expectedErrors.isEmpty() ? BackupOutcome::Kind::completed : BackupOutcome::Kind::completedWithWarnings);
    // The estimate shown during the run counts skipped items as well as copied ones.
    QCOMPARE(engine.progress().totalFilesEstimate, report.filesCopied + report.filesSkipped);
    const QString copyRoot = machineFolder(t + "/Dest") + "/Latest/Personal Files/src";
    // The file sorted last still arrives, so the walk went on past the unreachable item.
    QCOMPARE(TestFiles::read(copyRoot + "/z/last.txt"), QByteArray("z"));
    if (kind == "deep") {
        QCOMPARE(DeepTree::read(copyRoot + "/deep", chain.left(11 * 180 - 1) + "/middle.txt"),
                 std::optional<QByteArray>("middle"));
        QCOMPARE(DeepTree::read(copyRoot + "/deep", chain + "/bottom.txt"), std::optional<QByteArray>("bottom"));
        // The deep trees are removed with the same helper that built them, before teardown.
        QVERIFY(DeepTree::remove(src + "/deep"));
        QVERIFY(DeepTree::remove(copyRoot + "/deep"));
    }
}

void tst_BackupEngineNames::sparseFilesStaySparse()
{
    const QString t = m_dir->path();
    QFile file(t + "/src/disk.img");
    QVERIFY(TestFiles::makeDir(t + "/src") && file.open(QIODevice::WriteOnly));
    // A 64 MiB file with 8 KiB of data at 20 MiB: the rest is holes that take no disk blocks.
    QVERIFY(file.resize(64 * 1024 * 1024));
    QVERIFY(file.seek(20 * 1024 * 1024) && file.write(QByteArray(8192, 'd')) == 8192);
    file.close();
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine,
                     BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    const QString copy = machineFolder(t + "/Dest") + "/Latest/Personal Files/src/disk.img";
    struct stat original, copied;
    QVERIFY(::stat(QFile::encodeName(t + "/src/disk.img").constData(), &original) == 0);
    QVERIFY(::stat(QFile::encodeName(copy).constData(), &copied) == 0);
    QCOMPARE(copied.st_size, original.st_size);
    // The copy may use at most 64 more blocks than the original (st_blocks counts 512-byte units,
    // so about 32 KiB). Filling in the holes would use far more.
    QVERIFY2(copied.st_blocks <= original.st_blocks + 64, qPrintable(QString::number(copied.st_blocks)));
    QVERIFY(TestFiles::read(copy) == TestFiles::read(t + "/src/disk.img"));
    // bytesCopied counts the logical size, holes included.
    QCOMPARE(engine.lastReport()->bytesCopied, qint64(64 * 1024 * 1024));
}

void tst_BackupEngineNames::namesWithLineBreaksAreCopiedAsTheyAre_data()
{
    QTest::addColumn<QString>("rel"); // below the source
    QTest::newRow("a file's name") << "/line\nbreak.txt";
    QTest::newRow("a folder's name") << "/two\nlines/inside.txt";
    // A name made only of a line break, directly in the source.
    QTest::newRow("a name that is only a line break") << "/\n";
    QTest::newRow("a carriage return and a tab") << "/cr\r tab\t.txt";
}

void tst_BackupEngineNames::namesWithLineBreaksAreCopiedAsTheyAre()
{
    QFETCH(QString, rel);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/plain.txt", "plain"));
    QVERIFY(TestFiles::write(t + "/src" + rel, "odd"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine,
                     BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    QCOMPARE(engine.lastReport()->errors, QStringList());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(2));
    const QString copyRoot = machineFolder(t + "/Dest") + "/Latest/Personal Files/src";
    // Both lists are sorted, so the order in which the walk meets names does not matter.
    QStringList expected{"/plain.txt", rel};
    expected.sort();
    QStringList copied = BackupFixture::filesBelow(copyRoot);
    copied.sort();
    QCOMPARE(copied, expected);
    verifyCopy(copyRoot, t + "/src");
}

// The upkeep tools leave names that are not UTF-8 alone, since their text stands for other
// bytes; the backup walks and copies by the names' own bytes, so it keeps them whole.
void tst_BackupEngineNames::namesThatAreNotUtf8AreCopiedByteForByte()
{
    const QString t = m_dir->path();
    // The escaped "\xff" in each entry becomes the raw byte 0xFF in the name, as the lstat checks
    // below show.
    QVERIFY(FixtureTree::build(t, {"src/plain.txt:5", "src/\\xff:7", "src/dir\\xff/in\\xff.txt:9"}));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine,
                     BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    QCOMPARE(engine.lastReport()->errors, QStringList());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(3));
    // 21 is the sum of the three files' sizes: 5 + 7 + 9.
    QCOMPARE(engine.lastReport()->bytesCopied, qint64(21));
    const QByteArray copyRoot = QFile::encodeName(machineFolder(t + "/Dest") + "/Latest/Personal Files/src");
    // The names are built as raw bytes and checked with lstat, so no decoding to QString can hide
    // a changed byte.
    for (const auto &[name, size] : {std::pair<QByteArray, qint64>{"/\xff", 7}, {"/dir\xff/in\xff.txt", 9}}) {
        struct stat st;
        // A failure message gives the name in hex, since its raw bytes do not print.
        QVERIFY2(::lstat((copyRoot + name).constData(), &st) == 0 && S_ISREG(st.st_mode), name.toHex().constData());
        QCOMPARE(qint64(st.st_size), size);
    }
}

void tst_BackupEngineNames::leftoversOfKilledCopiesAreRemoved_data()
{
    // Relative to the test's folder; "P" is the backup's "Personal Files", "U" the name a copy
    // gives its temporary file.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<bool>("otherRun"); // another run writes into the same copy meanwhile
    const QString p = "Dest/Sorvane/Test Mac/Latest/Personal Files";
    const QString u = ".1B4E28BA-2FA1-11D2-883F-0016D3CCA427.tmp";
    const QString u2 = ".0F8FAD5B-D9CB-469F-A165-70867728950E.tmp";
    // One temporary file of the copy's exact form, directly beside the copied files.
    QTest::newRow("beside the copied files")
        << QStringList{p + "/Work/" + u + ":300"} << QStringList{p + "/Work/" + u} << false;
    // The copy folder "Gone" has no source in this run, yet its leftover is removed too, whatever
    // its size.
    QTest::newRow("two, deep down and in a copy whose source is gone")
        << QStringList{p + "/Work/sub/deeper/" + u + ":10", p + "/Gone/" + u2 + ":70000"}
        << QStringList{p + "/Work/sub/deeper/" + u, p + "/Gone/" + u2} << false;
    QTest::newRow("in a hidden folder of the copy")
        << QStringList{p + "/.config/" + u + ":10"} << QStringList{p + "/.config/" + u} << false;
    // Only the exact form counts. Lower case, braces, an extra suffix, a missing leading dot or
    // another name all stay.
    QTest::newRow("names of another form stay")
        << QStringList{p + "/Work/.1b4e28ba-2fa1-11d2-883f-0016d3cca427.tmp:10",
                       p + "/Work/.{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}.tmp:10",
                       p + "/Work/.1B4E28BA-2FA1-11D2-883F-0016D3CCA427.tmp.part:10",
                       p + "/Work/1B4E28BA-2FA1-11D2-883F-0016D3CCA427.tmp:10", p + "/Work/.notes.tmp:10"}
        << QStringList() << false;
    // Entries with "->" make links. Neither a folder of the temporary name nor a link with that
    // name is removed, and the file the link points to stays.
    QTest::newRow("a folder or a link of that name stays")
        << QStringList{p + "/Work/" + u + "/inside.txt:10", "outside/keep.txt:10",
                       p + "/Work/" + u2 + "->%1/outside/keep.txt"}
        << QStringList() << false;
    // The leftover-looking file outside is reachable only through a link in the copy, which the
    // sweep does not follow.
    QTest::newRow("nothing reached through a link")
        << QStringList{"outside/" + u + ":10", p + "/Work/elsewhere->%1/outside"} << QStringList() << false;
    // A run killed while it named its manifest or a report leaves its temporary beside them.
    const QString m = "Dest/Sorvane/Test Mac";
    // Leftovers directly in Latest and in Reports are swept too, two of them in Reports.
    QTest::newRow("beside the manifest and the reports")
        << QStringList{m + "/Latest/" + u + ":10", m + "/Reports/" + u + ":10", m + "/Reports/" + u2 + ":10"}
        << QStringList{m + "/Latest/" + u, m + "/Reports/" + u, m + "/Reports/" + u2} << false;
    // Beside the manifest, only a file of the exact form goes. A lower-case name, a folder, a link
    // and another ".tmp" name all stay.
    QTest::newRow("beside the manifest: only that form, only files")
        << QStringList{m + "/Latest/.1b4e28ba-2fa1-11d2-883f-0016d3cca427.tmp:10",
                       m + "/Latest/" + u2 + "/inside.txt:10", "outside/keep.txt:10",
                       m + "/Reports/" + u + "->%1/outside/keep.txt", m + "/Reports/keep.tmp:10"}
        << QStringList() << false;
    // The same names one level too high or in a subfolder of Latest or Reports are outside the
    // folders swept.
    QTest::newRow("nothing outside the run's folders")
        << QStringList{m + "/" + u + ":10", "Dest/Sorvane/" + u + ":10", "Dest/" + u + ":10",
                       m + "/Latest/Personal/" + u + ":10", m + "/Reports/old/" + u + ":10"}
        << QStringList() << false;
    // While another run holds the copy, nothing is swept beside the manifest or in the reports.
    QTest::newRow("beside the manifest: not while another run writes there")
        << QStringList{m + "/Latest/" + u + ":10", m + "/Reports/" + u + ":10"} << QStringList() << true;
    QTest::newRow("not while another run writes there")
        << QStringList{p + "/Work/" + u + ":300"} << QStringList() << true;
    // A folder a killed run made under a name no one else knew, with all it holds. Right in
    // "Personal Files" such a name is the copy of a folder of that name: it stays, and only what
    // a killed run left in it goes.
    const QString f = ".6BA7B810-9DAD-11D1-80B4-00C04FD430C8.new";
    // A folder of this form directly in "Personal Files" stays, with the files a source's copy
    // would hold. A folder of the form nested inside it or inside a copy, with everything it
    // holds, goes, links included.
    QTest::newRow("the new folders of a killed run")
        << QStringList{p + "/" + f + "/a.txt:10", p + "/" + f + "/sub/deeper/b.txt:20",
                       p + "/" + f + "/" + f + "/e.txt:5", p + "/Work/" + f + "/c.txt:5",
                       p + "/Work/" + f + "/sub/d->%1/outside"}
        << QStringList{p + "/" + f + "/" + f + "/e.txt", p + "/Work/" + f + "/c.txt", p + "/Work/" + f + "/sub/d"}
        << false;
    // Only a folder counts: a file or a link with the new folders' name stays, as does a
    // lower-case form.
    QTest::newRow("a file or a link of a new folder's name stays")
        << QStringList{p + "/Work/" + f + ":10", "outside/keep.txt:10", p + "/" + f + "->%1/outside",
                       p + "/Work/.6ba7b810-9dad-11d1-80b4-00c04fd430c8.new/e.txt:10"}
        << QStringList() << false;
    // While another run writes to the copy, a new folder of a killed run is not removed either.
    QTest::newRow("no new folder while another run writes there")
        << QStringList{p + "/Work/" + f + "/a.txt:10"} << QStringList() << true;
}

// Plants the row's leftovers around a copy of "Work", optionally while another run holds Latest.
// It then checks which items were swept, the exact lines the report gives for them, and that the
// copy itself is complete.
void tst_BackupEngineNames::leftoversOfKilledCopiesAreRemoved()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, gone);
    QFETCH(bool, otherRun);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/Work/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/Work/sub/b.txt", "b"));
    QVERIFY(FixtureTree::build(t, entries));
    const QString latest = machineFolder(t + "/Dest") + "/Latest";
    // An empty path takes no hold, so only otherRun rows hold Latest during the run.
    const SharedFolderHold otherRunsHold(otherRun ? latest : QString());
    QCOMPARE(otherRunsHold.isHeld(), otherRun);

    BackupEngine engine;
    QVERIFY(runToEnd(engine,
                     BackupJob({sourceAt(t + "/Work")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    const BackupReport report = *engine.lastReport();

    for (const QString &entry : std::as_const(entries)) {
        // The ":size" and "->target" parts are cut off, leaving the path relative to the test
        // folder.
        const QString rel = entry.section("->", 0, 0).section(':', 0, 0);
        const QFileInfo item(t + '/' + rel);
        // A link is checked with isSymLink, since exists() follows it and reports false for a link
        // to nothing.
        QVERIFY2((item.exists() || item.isSymLink()) != gone.contains(rel), qPrintable(rel));
    }
    QCOMPARE(TestFiles::read(latest + "/Personal Files/Work/a.txt"), QByteArray("a"));
    // One line for each folder swept, in the order they are swept.
    QStringList said;
    // The expected lines follow the order the folders are swept, one line each. Latest counts only
    // items directly in it, while the other folders count everything below them. For example, the
    // manifest-and-reports row gives the singular line for Latest and "Removed 2 ..." for Reports.
    for (const QString &folder : {latest + "/Personal Files", latest, machineFolder(t + "/Dest") + "/Reports"}) {
        const qsizetype count = std::count_if(gone.cbegin(), gone.cend(), [&](const QString &rel) {
            const QString path = t + '/' + rel;
            return folder == latest ? QFileInfo(path).path() == latest : path.startsWith(folder + '/');
        });
        // One item takes the singular wording and more than one the plural; a folder with none
        // gives no line.
        if (count == 1)
            said << "Removed 1 leftover temporary file of an interrupted copy from " + folder;
        else if (count > 1)
            said << QString("Removed %1 leftover temporary files of interrupted copies from ").arg(count) + folder;
    }
    // A folder right in "Personal Files" named as the new folders are is left alone, and told.
    const QString p = "Dest/Sorvane/Test Mac/Latest/Personal Files/";
    // Each top-level folder under "Personal Files" whose name has the new-folder form, and that
    // holds something, is told once as left alone, even when several entries lie inside it. No
    // such line is expected while another run holds the copy.
    for (const QString &entry : std::as_const(entries)) {
        const QString inside = entry.startsWith(p) && !otherRun ? entry.mid(p.size()) : QString();
        const QString folder = inside.section('/', 0, 0);
        const QString note = CopyFolderNames::leftAloneText(t + '/' + p + folder);
        if (inside.contains('/') && Platform::isTemporaryFolderName(QFile::encodeName(folder)) && !said.contains(note))
            said << note;
    }
    QCOMPARE(report.errors, said);
    QCOMPARE(engine.progress().errors, said);
    // The run's own clean-up is told, but it is no warning.
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::completed);
}

// A new folder of a source's copy is written unseen, under a name no one else knows, and takes
// its own name once complete; when something took that name meanwhile, nothing is merged into it
// or replaced, and what the run copied into it is not kept: the run failed, and says which folder.
void tst_BackupEngineNames::aNewFolderWhoseNameWasTakenKeepsNothing()
{
#if !SORVANE_LINUX_CALLS
    // This test needs the exclusive rename, which only the Linux calls provide.
    QSKIP("the portable build lands every file on its own, in folders named from the start");
#else
    const QString t = m_dir->path();
    QVERIFY(FixtureTree::build(t, {"src/a.txt:5", "src/sub/b.txt:7"}));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    // Just before a ".new" folder is renamed into place, a file of someone else's is written at
    // the target path, so the name is already taken.
    Platform::FileSystemCalls takenMeanwhile;
    takenMeanwhile.exclusiveRename = [&](int fromFd, const char *from, int toFd, const char *to) {
        if (QByteArray(from).endsWith(".new"))
            TestFiles::write(pf + "/src/sub/theirs.txt", "theirs");
        // RENAME_NOREPLACE makes the rename fail with EEXIST, instead of replacing or merging into
        // what now stands at the name.
        return ::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE);
    };
    BackupEngine engine;
    {
        // The calls are swapped only inside this block and restored when it ends, before the
        // report is checked.
        const ScopedFileSystemCalls calls(takenMeanwhile);
        QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                           QDateTime::currentDateTimeUtc())));
    }
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.errors,
             QStringList{"Cannot name " + pf + "/src/sub: File exists (nothing copied into it is kept)"});
    // The one error is of the kind "notWritten", and it makes the whole run fail.
    QCOMPARE(report.errorKinds, QList<BackupProblem::Kind>{BackupProblem::Kind::notWritten});
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::failed);
    // The counts agree with the words: the file in that folder is not in the backup.
    QCOMPARE(report.filesCopied, qint64(1));
    QCOMPARE(report.bytesCopied, qint64(5));
    QCOMPARE(report.filesSkipped, qint64(1));
    // No leftover of the unplaced ".new" folder stays beside a.txt and sub.
    QCOMPARE(QDir(pf + "/src").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"a.txt", "sub"}));
    // The folder that took the name holds only its own file; nothing from the run was merged into
    // it.
    QCOMPARE(contentsBelow(pf + "/src/sub"), (QHash<QString, QByteArray>{{"/theirs.txt", "theirs"}}));
#endif
}

QTEST_GUILESS_MAIN(tst_BackupEngineNames)
#include "tst_BackupEngineNames.moc"
