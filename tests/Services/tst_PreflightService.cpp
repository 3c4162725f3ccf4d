/*
 * Tests the backup preflight check: from a list of sources and an optional destination,
 * PreflightService::run returns a PreflightResult with ordered errors and warnings, a file and
 * byte estimate, the destination's free space and the room the earlier copy gives back. Each case
 * builds real folders in a QTemporaryDir and then compares the result. The space rule is also
 * tested directly through requiredSpace, spaceError and isInside. Drive checks write a last run's
 * report and a recorded drive identity, and some cases mount small disks or bind folders inside
 * OwnMounts trials, skipping when the system allows no mounts. The last case starts a real
 * BackupEngine run to show that the estimate matches what the run counts.
 */
#include "BackupFixture.h"
#include "FixtureTree.h"
#include "OwnMounts.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Mounts/DiskSpace.h"
#include "Platform/System/MachineInfo.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Services/BackupEngine.h"
#include "Services/BackupPlace.h"
#include "Services/BackupReportWriter.h"
#include "Services/CopyFolderNames.h"
#include "Services/FileScanner.h"
#include "Services/PreflightService.h"
#include "SmallDisk.h"

#include <sys/stat.h>

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// The last run's report, before its drive is set, for a backup of the folder Documents (made,
// with one file) in `folder`.
BackupReport lastRunFrom(const QString &folder)
{
    // QVERIFY returns from the function it sits in, which must return void, so it is wrapped in a
    // lambda that runs at once. A failure only marks the test as failed, and every caller checks
    // QTest::currentTestFailed() right after this returns.
    [&] { QVERIFY(TestFiles::write(folder + "/Documents/a.txt", "a")); }();
    BackupReport last;
    last.id = QUuid::createUuid();
    // A fixed start time gives the same report file name whenever
    // BackupReportWriter::fileNames(startedAt) is asked, so a report the test writes sits at the
    // name the check looks for.
    last.startedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5), Qt::UTC);
    return last;
}

}

// Paths in the table are relative to a temporary folder holding:
//   Documents/ (two files), Documents/Backups/, "Documents Backup"/, Backup/Projects/ (one file),
//   Pictures/ (one file), notes.txt.
// A leading "-" marks a disabled source; "~" stands for the temporary folder in the texts.
class tst_PreflightService : public QObject
{
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void unwritableDestinationAndUnreadableSource();
    void spaceCheck_data();
    void spaceCheck();
    void fullDestinationIsNotEnoughSpace();
    void spaceWithTheEarlierCopy_data();
    void spaceWithTheEarlierCopy();
    void theEarlierCopyGivesItsRoomBack_data();
    void theEarlierCopyGivesItsRoomBack();
    void aDriveThatIsNotConnected_data();
    void aDriveThatIsNotConnected();
    void anotherDriveAtTheMountFolderIsMeasured();
    void aReportMountedFromTheDriveIsNotTheDrive_data();
    void aReportMountedFromTheDriveIsNotTheDrive();
    void insidePaths_data();
    void insidePaths();
    void theCopyReachedAnotherWayIsInsideTheDestination_data();
    void theCopyReachedAnotherWayIsInsideTheDestination();
    void estimatesTheFixtureLikeTheScanner();
    void estimatesWhatTheRunCounts_data();
    void estimatesWhatTheRunCounts();
};

void tst_PreflightService::checks_data()
{
    // Sources are relative to the temporary folder unless they start with '/', and a leading '-'
    // disables the source.
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("destination"); // "<none>" for no destination
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("warnings");
    // The estimated item count covers only the sources that pass every check. For example "valid"
    // counts Documents' two files (a.txt and Backups/b.txt) plus Pictures' one, giving 3.
    QTest::addColumn<qint64>("files");

    QTest::newRow("no destination") << QStringList{"Documents"} << "<none>" << QStringList{"No destination selected."}
                                    << QStringList() << qint64(0);
    QTest::newRow("valid") << QStringList{"Documents", "Pictures"} << "Backup" << QStringList() << QStringList()
                           << qint64(3);
    // A missing destination still lets the sources be estimated. Its free space cannot be
    // measured, so a warning is added and the free space stays 0.
    QTest::newRow("missing destination still estimates")
        << QStringList{"Documents"} << "Nowhere"
        << QStringList{"Destination folder does not exist or is not a directory."}
        << QStringList{"Could not determine free space on destination."} << qint64(2);
    QTest::newRow("destination is a file")
        << QStringList{"Pictures"} << "notes.txt"
        << QStringList{"Destination folder does not exist or is not a directory."} << QStringList() << qint64(1);
    // The only source is missing, so it is dropped with a warning, and the empty list that is left
    // is an error.
    QTest::newRow("missing source only warns, then nothing is left")
        << QStringList{"Gone"} << "Backup" << QStringList{"No valid source folders selected."}
        << QStringList{"Source folder missing: Gone"} << qint64(0);
    // A warning alone leaves canProceed() true, and the remaining source is still estimated:
    // Pictures gives one file.
    QTest::newRow("warnings alone do not block") << QStringList{"Gone", "Pictures"} << "Backup" << QStringList()
                                                 << QStringList{"Source folder missing: Gone"} << qint64(1);
    // Documents holds the destination, so it is excluded and only Pictures' one file is estimated.
    QTest::newRow("destination inside source")
        << QStringList{"Documents", "Pictures"} << "Documents/Backups"
        << QStringList{"Destination is inside source folder Documents, causing an infinite loop."} << QStringList()
        << qint64(1);
    // A destination equal to a source counts as inside it. Removing that source leaves none, so
    // both errors appear in this order.
    QTest::newRow("destination is the source")
        << QStringList{"Documents"} << "Documents"
        << QStringList{"Destination is inside source folder Documents, causing an infinite loop.",
                       "No valid source folders selected."}
        << QStringList() << qint64(0);
    // The paths are compared by folder, not by text prefix, so "Documents Backup" does not lie
    // inside "Documents".
    QTest::newRow("sibling with a longer name is not inside")
        << QStringList{"Documents"} << "Documents Backup" << QStringList() << QStringList() << qint64(2);
    QTest::newRow("source inside destination")
        << QStringList{"Backup/Projects", "Pictures"} << "Backup"
        << QStringList{"Source folder Projects is already inside the destination."} << QStringList() << qint64(1);
    // The root folder as a source is refused as dangerous, and nothing else is left to back up.
    QTest::newRow("root as source") << QStringList{"/"} << "Backup"
                                    << QStringList{"Dangerous system folder selected: /",
                                                   "No valid source folders selected."}
                                    << QStringList() << qint64(0);
    // Every folder lies below "/", so the only source is reported as already inside the
    // destination. The not-writable error this can add is handled in checks().
    QTest::newRow("root as destination") << QStringList{"Pictures"} << "/"
                                         << QStringList{"Source folder Pictures is already inside the destination.",
                                                        "No valid source folders selected."}
                                         << QStringList() << qint64(0);
    QTest::newRow("all disabled") << QStringList{"-Documents", "-Gone"} << "Backup"
                                  << QStringList{"No valid source folders selected."} << QStringList() << qint64(0);
    // Errors and warnings follow the order of the sources. Projects is excluded and Gone is
    // missing, which leaves Documents (2) and Pictures (1) for an estimate of 3.
    QTest::newRow("errors in order") << QStringList{"Documents", "Gone", "Backup/Projects", "Pictures"} << "Backup"
                                     << QStringList{"Source folder Projects is already inside the destination."}
                                     << QStringList{"Source folder missing: Gone"} << qint64(3);
}

void tst_PreflightService::checks()
{
    QFETCH(QStringList, sources);
    QFETCH(QString, destination);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, warnings);
    QFETCH(qint64, files);

    QTemporaryDir dir;
    const QString t = dir.path();
    QVERIFY(TestFiles::write(t + "/Documents/a.txt", "aa"));
    QVERIFY(TestFiles::write(t + "/Documents/Backups/b.txt", "b"));
    QVERIFY(TestFiles::makeDir(t + "/Documents Backup"));
    QVERIFY(TestFiles::write(t + "/Backup/Projects/p.txt", "p"));
    QVERIFY(TestFiles::write(t + "/Pictures/photo.jpg", "jpg"));
    QVERIFY(TestFiles::write(t + "/notes.txt", "n"));

    // Absolute entries such as "/" are used as they stand, and all other entries are placed under
    // the temporary folder.
    const auto resolve = [&](const QString &rel) { return rel.startsWith('/') ? rel : t + "/" + rel; };
    QList<BackupSource> list;
    // The loop takes each entry by value, so stripping the '-' does not change the table's list.
    for (QString s : sources) {
        const bool enabled = !s.startsWith('-');
        if (!enabled)
            s.remove(0, 1);
        list << sourceAt(resolve(s), enabled);
    }
    std::optional<BackupDestination> dest;
    if (destination != "<none>")
        dest = destinationAt(resolve(destination));

    // A user who cannot write to "/" gets the not-writable error before the other errors. Root
    // gets no such error, so the expected list is adjusted at run time.
    if (destination == "/" && ::access("/", W_OK) != 0)
        errors.prepend("Destination folder is not writable.");
    const PreflightResult result = PreflightService::run(list, dest);
    QCOMPARE(result.errors, errors);
    QCOMPARE(result.warnings, warnings);
    QCOMPARE(result.estimatedFileCount, files);
    // Only errors block a run, so canProceed() must follow exactly whether the expected error list
    // is empty.
    QCOMPARE(result.canProceed(), errors.isEmpty());
    // Without a destination, or when its free space could not be found, the reported free space is
    // 0. Any other destination here is a real folder with some room.
    if (!dest)
        QCOMPARE(result.destinationFreeSpace, qint64(0));
    else if (warnings.contains("Could not determine free space on destination."))
        QCOMPARE(result.destinationFreeSpace, qint64(0));
    else
        QVERIFY(result.destinationFreeSpace > 0);
}

void tst_PreflightService::unwritableDestinationAndUnreadableSource()
{
    // Root bypasses permission bits, so the unreadable source and the unwritable destination could
    // not be made.
    if (::geteuid() == 0)
        QSKIP("root reads and writes every folder");
    QTemporaryDir dir;
    QVERIFY(TestFiles::write(dir.path() + "/Closed/a.txt", "a"));
    QVERIFY(TestFiles::write(dir.path() + "/Open/b.txt", "b"));
    QVERIFY(TestFiles::makeDir(dir.path() + "/ReadOnly"));
    // ReadOnly keeps read and search but loses write, which makes it an unwritable destination.
    QVERIFY(QFile::setPermissions(dir.path() + "/ReadOnly", QFile::ReadOwner | QFile::ExeOwner));
    // Closed keeps only write, so it cannot be listed. That gives a warning rather than an error,
    // and the estimate counts only Open's one file.
    QVERIFY(QFile::setPermissions(dir.path() + "/Closed", QFile::WriteOwner));
    const PreflightResult result =
        PreflightService::run({sourceAt(dir.path() + "/Closed"), sourceAt(dir.path() + "/Open")},
                              destinationAt(dir.path() + "/ReadOnly"));
    // Permissions are restored before any QCOMPARE, because a failing compare returns at once and
    // would leave folders that the temporary folder cannot remove.
    QFile::setPermissions(dir.path() + "/ReadOnly", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(dir.path() + "/Closed", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(result.errors, QStringList{"Destination folder is not writable."});
    QCOMPARE(result.warnings, QStringList{"Source folder not readable: Closed"});
    QCOMPARE(result.estimatedFileCount, qint64(1));
    QVERIFY(result.destinationFreeSpace > 0);
}

// The required room is the estimate plus a margin of 1 GB or a tenth of the estimate, whichever is
// larger. For example 5 GB needs 6 GB and 20 GB needs 22 GB. A negative freeSpace in the table
// stands for unknown free space.
void tst_PreflightService::spaceCheck_data()
{
    QTest::addColumn<qint64>("freeSpace");
    QTest::addColumn<qint64>("estimate");
    QTest::addColumn<qint64>("required");
    QTest::addColumn<QString>("error");
    QTest::newRow("small estimate, margin of 1 GB")
        << qint64(6000000000) << qint64(5000000000) << qint64(6000000000) << "";
    // The formatter rounds, so one byte short of 6 GB still shows "6 GB" as available beside the
    // required "~6 GB".
    QTest::newRow("one byte short") << qint64(5999999999) << qint64(5000000000) << qint64(6000000000)
                                    << "Not enough space. Required: ~6 GB, Available: 6 GB.";
    QTest::newRow("large estimate, margin of a tenth")
        << qint64(21000000000) << qint64(20000000000) << qint64(22000000000)
        << "Not enough space. Required: ~22 GB, Available: 21 GB.";
    QTest::newRow("nothing to copy still needs 1 GB") << qint64(500000000) << qint64(0) << qint64(1000000000)
                                                      << "Not enough space. Required: ~1 GB, Available: 500 MB.";
    // Unknown free space gives no space error even for a huge estimate. The required room is still
    // 900 GB plus a tenth, 990 GB.
    QTest::newRow("unknown free space never blocks")
        << qint64(-1) << qint64(900000000000) << qint64(990000000000) << "";
    // Zero free space is known free space, so it blocks the run, and the formatter shows it as
    // "Zero KB".
    QTest::newRow("a full destination blocks")
        << qint64(0) << qint64(0) << qint64(1000000000) << "Not enough space. Required: ~1 GB, Available: Zero KB.";
    // Sparse files may claim exabytes: the margin added to such an estimate ends at the largest
    // count, and the destination is still too small, not suddenly large enough.
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    // Adding the 1 GB margin to kLargest - 5 would overflow qint64. The required room stops at the
    // largest value instead of wrapping to a negative number that any destination would meet.
    QTest::newRow("an estimate at the end of the range")
        << qint64(1000000000000) << kLargest - 5 << kLargest
        << "Not enough space. Required: ~" + Platform::formatByteCount(kLargest) + ", Available: 1 TB.";
}

void tst_PreflightService::spaceCheck()
{
    QFETCH(qint64, freeSpace);
    QFETCH(qint64, estimate);
    QFETCH(qint64, required);
    QFETCH(QString, error);
    QCOMPARE(PreflightService::requiredSpace(estimate), required);
    // The optional is left empty for the rows that stand for unknown free space, and otherwise
    // holds the value, including 0.
    const std::optional<qint64> known = freeSpace < 0 ? std::nullopt : std::optional<qint64>(freeSpace);
    // An empty error in the table means spaceError returned no message.
    QCOMPARE(PreflightService::spaceError(known, estimate).value_or(QString()), error);
}

// A destination with no room left at all is not one whose free space is unknown.
void tst_PreflightService::fullDestinationIsNotEnoughSpace()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Documents"));
    // The small disk holds 1 MiB. When it cannot be mounted the test is skipped with the reason
    // the disk gives.
    SmallDisk disk(dir.path() + "/Full", 1024 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    // After filling, the disk reports exactly 0 free bytes. That gives the "Zero KB" space error
    // rather than the unknown-space warning.
    QVERIFY(disk.fill());
    const PreflightResult result =
        PreflightService::run({BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(dir.path() + "/Documents"), true)},
                              BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(dir.path() + "/Full")));
    QCOMPARE(result.destinationFreeSpace, qint64(0));
    // With nothing in Documents the estimate is 0, so the required room is the 1 GB margin alone.
    QCOMPARE(result.errors, QStringList{"Not enough space. Required: ~1 GB, Available: Zero KB."});
    QVERIFY(!result.canProceed());
}

void tst_PreflightService::spaceWithTheEarlierCopy_data()
{
    QTest::addColumn<qint64>("freeSpace");
    QTest::addColumn<qint64>("estimate");
    QTest::addColumn<qint64>("reusable");
    QTest::addColumn<QString>("error");
    // A 3 GB drive that holds the first copy of 1.81 GB.
    QTest::newRow("the second backup of an unchanged copy")
        << qint64(1190000000) << qint64(1810000000) << qint64(1810000000) << "";
    // 1 GB free plus 1.81 GB reusable is exactly 2.81 GB, which meets the required 2.81 GB, so
    // equality passes.
    QTest::newRow("one copy and the margin, to the byte")
        << qint64(1000000000) << qint64(1810000000) << qint64(1810000000) << "";
    QTest::newRow("a byte short of that") << qint64(999999999) << qint64(1810000000) << qint64(1810000000)
                                          << "Not enough space. Required: ~2.81 GB, Available: 2.81 GB.";
    // An estimate of 2.81 GB needs 3.81 GB, but only 1.19 GB free plus 1.81 GB reusable, 3 GB, is
    // available. A tenth of 2.81 GB is below 1 GB, so the margin stays 1 GB.
    QTest::newRow("new files the drive has no room for")
        << qint64(1190000000) << qint64(2810000000) << qint64(1810000000)
        << "Not enough space. Required: ~3.81 GB, Available: 3 GB.";
}

// What the earlier copy of the files takes counts as available: every run writes each file in
// place of its earlier copy.
void tst_PreflightService::spaceWithTheEarlierCopy()
{
    QFETCH(qint64, freeSpace);
    QFETCH(qint64, estimate);
    QFETCH(qint64, reusable);
    QFETCH(QString, error);
    // The three-argument spaceError counts the reusable bytes as available on top of the free
    // space.
    QCOMPARE(PreflightService::spaceError(freeSpace, estimate, reusable).value_or(QString()), error);
}

void tst_PreflightService::theEarlierCopyGivesItsRoomBack_data()
{
    // Relative to the test's folder; "P" stands for the earlier copy's "Personal Files".
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<qint64>("reusable");
    // The source whose copy the run's record says "P/Work" holds; none when there is no record.
    QTest::addColumn<QString>("workHolds");
    // Each entry is a path with a size after ':', a link after "->", or a second name after "=>".
    // Only files whose copy has the same size as the source file give their room back, here 3000 +
    // 5000.
    QTest::newRow("an unchanged copy") << QStringList{"Work/a.txt:3000", "Work/sub/b.txt:5000", "P/Work/a.txt:3000",
                                                      "P/Work/sub/b.txt:5000"}
                                       << qint64(8000) << QString();
    // A file changed in size still gives back what its earlier copy takes, 3000, not the source's
    // 9000.
    QTest::newRow("a changed file gives back what its earlier copy takes")
        << QStringList{"Work/a.txt:9000", "P/Work/a.txt:3000"} << qint64(3000) << QString();
    // A file with no earlier copy and a copy with no source file both add nothing.
    QTest::newRow("a new file and a file gone from the source give nothing")
        << QStringList{"Work/new.txt:3000", "P/Work/gone.txt:3000"} << qint64(0) << QString();
    // A link at the copy's place is not counted, even when it leads to a file of the right size.
    QTest::newRow("a link in the copy where a file was")
        << QStringList{"Work/a.txt:3000", "outside/a.txt:3000", "P/Work/a.txt->%1/outside/a.txt"} << qint64(0)
        << QString();
    QTest::newRow("nothing is looked at through a link to a folder")
        << QStringList{"Work/sub/b.txt:5000", "outside/sub/b.txt:5000", "P/Work/sub->%1/outside/sub"} << qint64(0)
        << QString();
    // A copy that also has a second name gives nothing back, since writing over one name leaves
    // its room in use under the other.
    QTest::newRow("a file the copy holds under another name too")
        << QStringList{"Work/a.txt:3000", "P/Work/a.txt:3000", "P/Work/a-again.txt=>P/Work/a.txt"} << qint64(0)
        << QString();
    // Two sources named Work are copied to "Work" and "Work 2". Other/Work's c.txt matches the
    // 7000-byte copy in "Work 2". Work's a.txt has no copy in "Work", and that folder's 1-byte
    // c.txt matches nothing, so 7000 in all.
    QTest::newRow("the second source of one name, in its own folder")
        << QStringList{"Work/a.txt:3000", "Other/Work/c.txt:7000", "P/Work 2/c.txt:7000", "P/Work/c.txt:1"}
        << qint64(7000) << QString();
    // A folder that holds the copy of another source gives this one nothing back: the run copies
    // it into a folder of its own.
    QTest::newRow("a folder that holds another source's copy")
        << QStringList{"Work/a.txt:3000", "P/Work/a.txt:3000"} << qint64(0) << "Gone/Work";
    // When the record gives "Work" to this very source, its copy is reused as in the unchanged
    // case.
    QTest::newRow("a folder the record gives to that source")
        << QStringList{"Work/a.txt:3000", "P/Work/a.txt:3000"} << qint64(3000) << "Work";
}

void tst_PreflightService::theEarlierCopyGivesItsRoomBack()
{
    QFETCH(QStringList, entries);
    QFETCH(qint64, reusable);
    QFETCH(QString, workHolds);
    QTemporaryDir dir;
    // A fixed machine name fixes the folder that holds the latest copy, and the scope guard clears
    // the override even when a check returns early.
    Platform::setMachineNameOverride(QStringLiteral("Test Mac"));
    const auto forget = qScopeGuard([] { Platform::setMachineNameOverride(std::nullopt); });
    // Entries written with "P/" are moved into the latest copy's "Personal Files" folder. That
    // applies to their own path and to the target after "=>".
    const QString personal = "Dest/Sorvane/Test Mac/Latest/Personal Files/";
    for (QString &entry : entries) {
        if (entry.startsWith("P/"))
            entry = personal + entry.mid(2);
        entry.replace("=>P/", "=>" + personal);
    }
    // The destination and both source folders are added so they exist even when no entry lies in
    // them.
    entries << "Dest/"
            << "Work/"
            << "Other/Work/";
    QVERIFY(FixtureTree::build(dir.path(), entries));
    // Only the record rows write the record of which source each copy folder holds, mapping "Work"
    // to the given path under the test's folder.
    if (!workHolds.isEmpty())
        QVERIFY(TestFiles::write(dir.path() + "/Dest/Sorvane/Test Mac/Latest/" + CopyFolderNames::recordName(),
                                 CopyFolderNames::encoded({{"Work", dir.path() + '/' + workHolds}})));
    // The two sources share the name Work, which gives the second one a folder of its own in the
    // copy.
    const PreflightResult result =
        PreflightService::run({sourceAt(dir.path() + "/Work"), sourceAt(dir.path() + "/Other/Work")},
                              destinationAt(dir.path() + "/Dest"));
    QCOMPARE(result.reusableSpace, reusable);
}

void tst_PreflightService::aDriveThatIsNotConnected_data()
{
    // "none"; "this": the file system there now; "other": another; "replugged": this one under
    // another device number; "same number": another one under this device number.
    QTest::addColumn<QString>("lastDrive");
    // With anew set, the recorded drive carries a fresh id instead of the destination's. That
    // stands for a destination chosen again since the last run, which then needs no match.
    QTest::addColumn<bool>("anew"); // the destination was chosen again since
    // What stands at "Sorvane": "", "folder", "link"; or a report in its "Reports" folder:
    // "last report" (the one the last run wrote), "other report" (another run's, at the name the
    // last one has), "linked last report" (the last report, with "Sorvane" a link to it).
    QTest::addColumn<QString>("found");
    // How the check refuses the destination: "" not at all; "gone": the drive seems not to be
    // connected; "other": another backup drive is.
    QTest::addColumn<QString>("refused");
    QTest::newRow("the drive of the last backup") << "this" << false << "folder"
                                                  << "";
    QTest::newRow("its backup deleted by the user") << "this" << false << ""
                                                    << "";
    QTest::newRow("a copy written beneath the mount folder") << "other" << false << "folder"
                                                             << "gone";
    QTest::newRow("another drive holding another run's report") << "other" << false << "other report"
                                                                << "other";
    QTest::newRow("the drive under another number and id") << "other" << false << "last report"
                                                           << "";
    QTest::newRow("the last report behind a link") << "other" << false << "linked last report"
                                                   << "gone";
    QTest::newRow("another drive without a backup") << "other" << false << ""
                                                    << "gone";
    QTest::newRow("a link where the backup was") << "other" << false << "link"
                                                 << "gone";
    QTest::newRow("the folder chosen again") << "other" << true << ""
                                             << "";
    QTest::newRow("no drive known yet") << "none" << false << ""
                                        << "";
    QTest::newRow("the drive plugged in again") << "replugged" << false << ""
                                                << "";
    QTest::newRow("another drive where this one was plugged") << "same number" << false << ""
                                                              << "gone";
}

void tst_PreflightService::aDriveThatIsNotConnected()
{
    QFETCH(QString, lastDrive);
    QFETCH(bool, anew);
    QFETCH(QString, found);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    const QString dest = dir.path() + "/Backup Drive";
    QVERIFY(TestFiles::makeDir(dest));
    const BackupDestination destination = destinationAt(dest);
    const std::optional<Platform::FileSystemIdentity> here = Platform::fileSystemOf(dest);
    QVERIFY(here);
    BackupReport last = lastRunFrom(dir.path());
    QVERIFY(!QTest::currentTestFailed());
    // Writes a copy of the last report, under the given id, into the reports folder of a place. It
    // uses the file name the last run's report would have, so only the id tells the last report
    // from another run's.
    const auto writeReport = [&](const QString &at, const QUuid &id) {
        BackupReport report = last;
        report.id = id;
        const QString reports = BackupPlace(at).reports();
        return TestFiles::write(reports + "/" + BackupReportWriter::fileNames(last.startedAt).at(0),
                                QJsonDocument(report.toJson()).toJson());
    };
    // Each "found" case sets up what the check may find at the destination: a plain folder, a link
    // to a folder elsewhere, or a report directly or through a link.
    if (found == "folder")
        QVERIFY(TestFiles::makeDir(dest + "/Sorvane"));
    else if (found == "link")
        QVERIFY(TestFiles::makeDir(dir.path() + "/elsewhere")
                && QFile::link(dir.path() + "/elsewhere", dest + "/Sorvane"));
    else if (found == "last report")
        QVERIFY(writeReport(dest, last.id));
    else if (found == "other report")
        QVERIFY(writeReport(dest, QUuid::createUuid()));
    else if (found == "linked last report")
        QVERIFY(writeReport(dir.path() + "/elsewhere", last.id)
                && QFile::link(dir.path() + "/elsewhere/Sorvane", dest + "/Sorvane"));
    // The recorded drive starts from the destination's real device and file system id and shifts
    // either one by 1. "other" shifts both, "replugged" only the device and "same number" only the
    // file system id, so the row decides which parts still match.
    if (lastDrive != "none") {
        const bool otherDevice = lastDrive == "other" || lastDrive == "replugged";
        const bool otherId = lastDrive == "other" || lastDrive == "same number";
        last.destinationDrive = DestinationDrive{anew ? QUuid::createUuid() : destination.id,
                                                 here->device + (otherDevice ? 1 : 0),
                                                 here->fileSystemId + (otherId ? 1 : 0)};
    }
    const PreflightResult result =
        PreflightService::run({sourceAt(dir.path() + "/Documents")}, destination, BackupPlace::recordedDrive(last));
    const QString gone = "The backup drive seems not to be connected: \"" + dest
                         + "\" now lies on another drive than the last backup, and the last backup is not there. "
                           "Connect the drive, or choose the folder again as the destination to back up there.";
    // A drive with a backup of its own is not called missing: the user is told how to take it.
    const QString other = "Another backup drive is connected at \"" + dest
                          + "\": it holds another backup than the last one. To back up onto this drive, choose the "
                            "folder again as the destination (in Settings, or with 'sorvane config --dest'); "
                            "otherwise connect the drive of the last backup.";
    // Each refusing row expects exactly one error. Rows that pass expect none.
    QCOMPARE(result.errors, refused.isEmpty() ? QStringList() : QStringList{refused == u"gone" ? gone : other});
    // Another backup drive is there, and its room is what a run onto it would have; a folder left
    // by a mount lies on a disk that is not the drive's, and its room is not told as the drive's.
    QCOMPARE(result.destinationFreeSpace == 0, refused == u"gone");
}

// A drive other than the last backup's connected at the destination folder, with no backup on
// it: refused as not the drive, and the room measured is that of the drive there.
void tst_PreflightService::anotherDriveAtTheMountFolderIsMeasured()
{
    QTemporaryDir dir;
    const QString dest = dir.path() + "/Backup Drive";
    QVERIFY(TestFiles::makeDir(dest));
    const BackupDestination destination = destinationAt(dest);
    BackupReport last = lastRunFrom(dir.path());
    QVERIFY(!QTest::currentTestFailed());
    const qint64 driveBytes = 64 * 1024 * 1024;
    // The trial runs the lambda and returns its bytes as the answer. An empty return means the
    // step failed, with whyNot saying why.
    const OwnMounts trial([&](QString *whyNot) {
        // The file system is read before the mount, so the recorded drive is the disk that the
        // mounted disk then covers.
        const std::optional<Platform::FileSystemIdentity> before = Platform::fileSystemOf(dest);
        if (!before || !OwnMounts::mountSmallDisk(dest, whyNot, driveBytes))
            return QByteArray();
        // The last backup went onto the disk that the mount now covers.
        last.destinationDrive = DestinationDrive{destination.id, before->device, before->fileSystemId};
        const PreflightResult result =
            PreflightService::run({sourceAt(dir.path() + "/Documents")}, destination, BackupPlace::recordedDrive(last));
        // The error count and the free space travel back as one space-separated text, since the
        // trial answers only with bytes.
        return QByteArray::number(result.errors.size()) + ' ' + QByteArray::number(result.destinationFreeSpace);
    });
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    const QList<QByteArray> answer = trial.answer().split(' ');
    // Exactly one error is expected: the destination is refused as not the drive of the last
    // backup.
    QCOMPARE(answer.value(0), QByteArray("1"));
    const qint64 free = answer.value(1).toLongLong();
    // The free space must be that of the 64 MiB disk now at the destination, not that of the disk
    // below it.
    QVERIFY2(free > 0 && free <= driveBytes, trial.answer().constData());
}

void tst_PreflightService::aReportMountedFromTheDriveIsNotTheDrive_data()
{
    QTest::addColumn<bool>("wholeFolder"); // the drive's reports folder is mounted, not only the report
    QTest::newRow("the last report") << false;
    QTest::newRow("the folder of reports") << true;
}

// The last report shown in the empty mount folder by a mount (no link) from the drive itself
// lies on the drive, not where the backup would be written: only a report on the destination's
// own file system tells that the drive is there.
void tst_PreflightService::aReportMountedFromTheDriveIsNotTheDrive()
{
    QFETCH(bool, wholeFolder);
    QTemporaryDir dir;
    const QString dest = dir.path() + "/Backup Drive";
    const QString drive = dir.path() + "/drive";
    QVERIFY(TestFiles::makeDir(dest) && TestFiles::makeDir(drive));
    const BackupDestination destination = destinationAt(dest);
    const std::optional<Platform::FileSystemIdentity> fileSystem = Platform::fileSystemOf(dest);
    QVERIFY(fileSystem);
    BackupReport last = lastRunFrom(dir.path());
    QVERIFY(!QTest::currentTestFailed());
    const Platform::FileSystemIdentity &here = *fileSystem;
    // Shifting both the device and the file system id makes the recorded drive differ from the
    // destination's own file system.
    last.destinationDrive = DestinationDrive{destination.id, here.device + 1, here.fileSystemId + 1};
    const QString name = BackupReportWriter::fileNames(last.startedAt).at(0);
    const OwnMounts trial([&](QString *whyNot) {
        // The small disk mounted at "drive" stands for the backup drive, and its report is then
        // shown at the destination.
        if (!OwnMounts::mountSmallDisk(drive, whyNot))
            return QByteArray();
        const QString driveReports = BackupPlace(drive).reports();
        const QString shownReports = BackupPlace(dest).reports();
        // A bind mount of a single file needs an existing file as its target, so an empty
        // placeholder report is written when only the report is shown. When the whole folder is
        // shown, only the empty reports folder is made.
        if (!TestFiles::write(driveReports + "/" + name, QJsonDocument(last.toJson()).toJson())
            || !TestFiles::makeDir(shownReports)
            || (!wholeFolder && !TestFiles::write(shownReports + "/" + name, QByteArray()))
            || !OwnMounts::bind(wholeFolder ? driveReports : driveReports + "/" + name,
                                wholeFolder ? shownReports : shownReports + "/" + name, whyNot))
            return QByteArray();
        // The last report now appears at the destination's reports path but lies on the small
        // disk. The check must still call the drive not connected.
        const PreflightResult result =
            PreflightService::run({sourceAt(dir.path() + "/Documents")}, destination, BackupPlace::recordedDrive(last));
        // The errors are joined with '|' so that a single expected message compares as one string.
        return result.errors.join(u'|').toUtf8();
    });
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    QCOMPARE(QString::fromUtf8(trial.answer()),
             "The backup drive seems not to be connected: \"" + dest
                 + "\" now lies on another drive than the last backup, and the last backup is not there. "
                   "Connect the drive, or choose the folder again as the destination to back up there.");
}

void tst_PreflightService::insidePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("inside");
    // isInside is strict: a child is inside, and the same path, a parent or a sibling sharing a
    // text prefix is not.
    QTest::newRow("child") << "/Users/me/Documents/Backups"
                           << "/Users/me/Documents" << true;
    QTest::newRow("same") << "/Users/me/Documents"
                          << "/Users/me/Documents" << false;
    QTest::newRow("sibling with longer name") << "/Users/me/Documents Backup"
                                              << "/Users/me/Documents" << false;
    // Every absolute path below "/" is inside the root folder.
    QTest::newRow("below root") << "/Volumes/Backup"
                                << "/" << true;
    QTest::newRow("parent") << "/Users"
                            << "/Users/me" << false;
}

void tst_PreflightService::insidePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, other);
    QFETCH(bool, inside);
    QCOMPARE(PreflightService::isInside(path, other), inside);
}

// A source is told apart from the destination by what the folders are: the backup's own copy
// reached through a link or a bind mount is inside the destination as its plain path is, and
// every run would otherwise copy the copy once more into itself.
void tst_PreflightService::theCopyReachedAnotherWayIsInsideTheDestination_data()
{
    // Relative to a temporary folder holding Backup/Sorvane/Mac/Latest/Personal Files/Documents/
    // (a backup's copy) and Outside/; "a->b" is a symbolic link a to b, "a=>b" shows a at b by
    // a bind mount.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("inside");
    // The copy is the latest "Personal Files" folder of one machine's backup in the Backup
    // destination.
    const QString pf = "Backup/Sorvane/Mac/Latest/Personal Files";
    QTest::newRow("a link to the copy") << QStringList{"copy->" + pf} << "copy"
                                        << "Backup" << true;
    QTest::newRow("a folder of the copy through a link") << QStringList{"copy->" + pf} << "copy/Documents"
                                                         << "Backup" << true;
    QTest::newRow("a link to the destination itself") << QStringList{"drive->Backup"} << "drive"
                                                      << "Backup" << true;
    QTest::newRow("a link to a folder outside") << QStringList{"elsewhere->Outside"} << "elsewhere"
                                                << "Backup" << false;
    QTest::newRow("the copy by a bind mount") << QStringList{pf + "=>copy"} << "copy"
                                              << "Backup" << true;
    QTest::newRow("a folder of the copy by a bind mount") << QStringList{pf + "=>copy"} << "copy/Documents"
                                                          << "Backup" << true;
    QTest::newRow("the machine's folder by a bind mount, the copy below it")
        << QStringList{"Backup/Sorvane/Mac=>machine"} << "machine/Latest/Personal Files"
        << "Backup" << true;
    QTest::newRow("the destination by a bind mount, the copy below it")
        << QStringList{"Backup=>drive"} << "drive/Sorvane/Mac/Latest"
        << "Backup" << true;
    QTest::newRow("the destination chosen through a bind mount, the copy by its own path")
        << QStringList{"Backup=>drive"} << pf << "drive" << true;
    QTest::newRow("a folder outside by a bind mount") << QStringList{"Outside=>copy"} << "copy"
                                                      << "Backup" << false;
    QTest::newRow("a folder outside, shown inside the destination by a bind mount")
        << QStringList{"Outside=>Backup/Outside"} << "Outside"
        << "Backup" << false;
}

void tst_PreflightService::theCopyReachedAnotherWayIsInsideTheDestination()
{
    QFETCH(QStringList, made);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, inside);
    // A row uses either links or bind mounts, so its first item tells which kind it uses.
    const bool mounts = made.first().contains("=>");
    // Without the Linux calls, a bind mount of the same file system cannot be told from a plain
    // folder, so such rows are skipped.
    if (mounts && !SORVANE_LINUX_CALLS)
        QSKIP("a bind mount of the same file system is told apart only by the system's mount identities");
    QTemporaryDir dir;
    const QString t = dir.path();
    QVERIFY(TestFiles::write(t + "/Backup/Sorvane/Mac/Latest/Personal Files/Documents/a.txt", "copied"));
    QVERIFY(TestFiles::write(t + "/Outside/o.txt", "o"));

    // Makes each link or bind mount and then runs the check. A failed link only sets whyNot, which
    // the caller tests, while a failed bind returns empty so that the trial reports the failure.
    const auto check = [&](QString *whyNot) {
        for (const QString &item : std::as_const(made)) {
            if (item.contains("->")) {
                // section("->", 1) is the target and section("->", 0, 0) the link's own path.
                if (!QFile::link(t + '/' + item.section("->", 1), t + '/' + item.section("->", 0, 0)))
                    *whyNot = "cannot make the link " + item;
            } else {
                // The bind mount's target folder is made first, because a mount needs an existing
                // folder to cover.
                const QString to = t + '/' + item.section("=>", 1);
                if (!QDir().mkpath(to) || !OwnMounts::bind(t + '/' + item.section("=>", 0, 0), to, whyNot))
                    return QByteArray();
            }
        }
        const PreflightResult result =
            PreflightService::run({sourceAt(t + '/' + source)}, destinationAt(t + '/' + destination));
        return result.errors.join('\n').toUtf8();
    };
    QByteArray errors;
    // Bind mounts run inside an OwnMounts trial, which may skip or fail. Links need no trial and
    // are checked in this process.
    if (mounts) {
        const OwnMounts trial(check);
        if (trial.outcome() == OwnMounts::Outcome::skipped)
            QSKIP(qPrintable(trial.whyNot()));
        QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
        errors = trial.answer();
    } else {
        QString whyNot;
        errors = check(&whyNot);
        QVERIFY2(whyNot.isEmpty(), qPrintable(whyNot));
    }
    // The error names the source by its last path part, such as "Documents" for "copy/Documents".
    const QString name = source.section('/', -1);
    // A source found inside the destination is excluded, and with no other source a second error
    // follows.
    QCOMPARE(QString::fromUtf8(errors),
             inside ? "Source folder " + name + " is already inside the destination.\nNo valid source folders selected."
                    : QString());
}

void tst_PreflightService::estimatesTheFixtureLikeTheScanner()
{
    QTemporaryDir dir;
    const BackupFixture::Tree tree = BackupFixture::make(dir.path());
    QVERIFY(!tree.root.isEmpty());
    QVERIFY(TestFiles::makeDir(dir.path() + "/Dest"));
    const PreflightResult result = PreflightService::run({sourceAt(tree.root)}, destinationAt(dir.path() + "/Dest"));
    // The fixture is unlocked before the compares, since a failing compare returns early and would
    // leave it locked for the temporary folder's cleanup.
    BackupFixture::unlock(tree);
    // Every item the run counts: what it copies and what it passes over.
    QCOMPARE(result.estimatedFileCount, qint64(tree.copied.size() + tree.skippedItems));
    QCOMPARE(result.estimatedBytes, tree.copiedBytes);
}

// The estimate is what the run then counts, item by item, copied or skipped: a pipe the run
// passes over, a folder the skip rule leaves out and hidden items it never meets included.
void tst_PreflightService::estimatesWhatTheRunCounts_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<qint64>("items");
    // The two files hold "a" and "bb", 3 bytes. That stays the byte estimate in every row, since
    // no extra item is copied.
    QTest::newRow("files only") << QString() << qint64(2);
    // The named pipe is passed over but still counted as one item, giving 3.
    QTest::newRow("a named pipe") << "pipe" << qint64(3);
    // The left-out folder counts as one item, 3 in all, and its m.js is not counted.
    QTest::newRow("a folder the skip rule leaves out") << "node_modules/m.js" << qint64(3);
    // The hidden file is never met, so the count stays at 2.
    QTest::newRow("a hidden file") << ".hidden" << qint64(2);
}

void tst_PreflightService::estimatesWhatTheRunCounts()
{
    QFETCH(QString, extra);
    QFETCH(qint64, items);
    QTemporaryDir dir;
    const QString src = dir.path() + "/src";
    QVERIFY(TestFiles::write(src + "/a.txt", "a"));
    QVERIFY(TestFiles::write(src + "/sub/b.txt", "bb"));
    if (extra == "pipe")
        QVERIFY(::mkfifo(QFile::encodeName(src + "/pipe").constData(), 0600) == 0);
    else if (!extra.isEmpty())
        QVERIFY(TestFiles::write(src + "/" + extra, "x"));
    QVERIFY(TestFiles::makeDir(dir.path() + "/Dest"));
    const PreflightResult result = PreflightService::run({sourceAt(src)}, destinationAt(dir.path() + "/Dest"));
    QCOMPARE(result.estimatedFileCount, items);
    QCOMPARE(result.estimatedBytes, qint64(3));
    // A real run over the same source must count the same items: its progress estimate, and its
    // copied plus skipped totals, both equal the preflight estimate.
    BackupEngine engine;
    engine.startBackup(
        BackupJob({sourceAt(src)}, destinationAt(dir.path() + "/Dest"), QDateTime::currentDateTimeUtc()));
    // The wait processes events for up to 60 seconds until the engine stops running.
    QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000));
    QVERIFY(engine.lastReport());
    QCOMPARE(engine.progress().totalFilesEstimate, result.estimatedFileCount);
    QCOMPARE(engine.lastReport()->filesCopied + engine.lastReport()->filesSkipped, result.estimatedFileCount);
}

// QTEST_GUILESS_MAIN gives the tests a QCoreApplication, whose event loop the engine run and
// qWaitFor use.
QTEST_GUILESS_MAIN(tst_PreflightService)
#include "tst_PreflightService.moc"
