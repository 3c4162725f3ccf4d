/*
 * Checks which items Platform::KeptFolders::reasonToKeep refuses to let go to the Trash, and with
 * what reason, on a fixture that initTestCase builds once under a TestHome and a temporary folder
 * outside it. Data rows spell paths with "~" and "@", and expand turns them into real paths just
 * before each KeptFolders is constructed. Each test builds a KeptFolders from at most one
 * backed-up folder and a destination, then compares the returned reason, where an empty string
 * means the item may go. The permission test locks a folder only around the one call and restores
 * it, and the mount test makes its bind mounts only inside the callback handed to OwnMounts. Rows
 * that need the system's mount identities or passable-only folders are skipped or answered
 * differently where SORVANE_LINUX_CALLS is false.
 */
#include "OwnMounts.h"
#include "PermissionsEnforced.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Folders/KeptFolders.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Which items a move to the Trash must leave alone, on a real fixture: a home folder with a
// backed-up folder that the configuration names through a link, a sibling whose name starts
// alike, and a backup destination outside the home folder. "~" stands for the home folder and
// "@" for the folder outside it.
class tst_KeptFolders : public QObject
{
    Q_OBJECT

private slots:
    // Builds the shared fixture that every later test function reads.
    void initTestCase();
    void decidesByWhatTheFoldersAre_data();
    void decidesByWhatTheFoldersAre();
    void whatLiesInsideGoesOnlyWhenTheUserPickedIt_data();
    void whatLiesInsideGoesOnlyWhenTheUserPickedIt();
    void foldersThatCannotBeRead_data();
    void foldersThatCannotBeRead();
    void foldersShownByOtherMounts_data();
    void foldersShownByOtherMounts();

private:
    // Turns a row's spelling into a real path. Only a leading "~" or "@" is replaced, so
    // "~/KeepLink" becomes the home folder's path followed by "/KeepLink", while "/" and the empty
    // string come back unchanged. An empty destination therefore stays empty.
    QString expand(const QString &spelled) const
    {
        QString path = spelled;
        // Only the first character is looked at; a "~" or "@" later in the path is left as it is.
        if (path.startsWith(u'~'))
            path.replace(0, 1, m_home.path());
        else if (path.startsWith(u'@'))
            path.replace(0, 1, m_outside.path());
        return path;
    }

    // The folder that "~" expands to. Both folders are members, so the files and links made in
    // initTestCase last for every test function of this object.
    TestHome m_home;
    // The folder that "@" expands to, outside the home folder, where the backup destination lies.
    QTemporaryDir m_outside;
};

void tst_KeptFolders::initTestCase()
{
    // Both folders are checked before anything is written into them.
    QVERIFY(m_home.isValid() && m_outside.isValid());
    // Each file gives its folder content, so rows can ask about a folder and about an item inside
    // it: Keep2 is the sibling whose name starts alike, hb/inner and Keep/sub are the sources of
    // the bind mounts, and Drive/Other sits beside the destination.
    for (const char *file : {"~/Library/Application Support/Keep/save.dat", "~/Library/Application Support/Keep/sub/x",
                             "~/Library/Application Support/Keep2/x", "~/Library/Caches/com.example.app/x",
                             "~/Library/Caches/hb/inner/x", "@/Drive/Backups/run/x", "@/Drive/Other/x"})
        QVERIFY(TestFiles::write(expand(file), "x"));
    // A symbolic link to Keep, so rows can name the backed-up folder as "~/KeepLink" and still
    // expect it to be recognized as Keep.
    QVERIFY(QFile::link(expand("~/Library/Application Support/Keep"), expand("~/KeepLink")));
    // A link inside the home folder to a destination outside it.
    QVERIFY(QFile::link(expand("@/Drive/Backups"), expand("~/BackupsLink")));
}

void tst_KeptFolders::decidesByWhatTheFoldersAre_data()
{
    // An empty entry means no backed-up folder at all, not a folder with an empty path.
    QTest::addColumn<QString>("backedUp"); // as the configuration spells it
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("reason"); // empty: the item may go

    // The real path that every spelling in the rows below must resolve to.
    const QString keep = "~/Library/Application Support/Keep";
    const QString isBackedUp = "it is a folder that is backed up.";
    // These rows name one folder in different spellings and expect the same reason every time.
    QTest::newRow("named through a link") << "~/KeepLink"
                                          << "" << keep << isBackedUp;
    QTest::newRow("named through a link with a trailing slash") << "~/KeepLink/"
                                                                << "" << keep << isBackedUp;
    QTest::newRow("named with ..") << "~/Library/Caches/../Application Support/Keep"
                                   << "" << keep << isBackedUp;
    // Library/Missing does not exist, yet the row still expects ".." to lead to Keep.
    QTest::newRow("named with .. through a missing folder") << "~/Library/Missing/../Application Support/Keep"
                                                            << "" << keep << isBackedUp;
    QTest::newRow("item spelled with a trailing slash") << keep << "" << keep + "/" << isBackedUp;
    QTest::newRow("item spelled with ..") << keep << ""
                                          << "~/Library/Caches/../Application Support/Keep" << isBackedUp;
    QTest::newRow("a file inside it") << "~/KeepLink"
                                      << "" << keep + "/save.dat"
                                      << "it lies inside a folder that is backed up.";
    // The item, not the configuration, goes through the link here, and it still counts as inside
    // Keep.
    QTest::newRow("inside it, reached through the link") << keep << ""
                                                         << "~/KeepLink/save.dat"
                                                         << "it lies inside a folder that is backed up.";
    // Every folder above a backed-up folder is kept too, up to the Library and beyond.
    QTest::newRow("the folder holding it") << "~/KeepLink"
                                           << ""
                                           << "~/Library/Application Support"
                                           << "it holds a folder that is backed up.";
    QTest::newRow("the Library, further up") << "~/KeepLink"
                                             << ""
                                             << "~/Library"
                                             << "it holds a folder that is backed up.";
    // Keep2 begins with the same characters as Keep; a plain string-prefix test would wrongly
    // count it as inside Keep.
    QTest::newRow("a sibling whose name starts alike") << keep << ""
                                                       << "~/Library/Application Support/Keep2"
                                                       << "";
    // Removing the link leaves Keep itself untouched, so the link may go.
    QTest::newRow("a link to it is only a link") << keep << ""
                                                 << "~/KeepLink"
                                                 << "";
    // A destination is set here, but the cache has nothing to do with it or with Keep.
    QTest::newRow("an unrelated cache") << "~/KeepLink"
                                        << "@/Drive/Backups"
                                        << "~/Library/Caches/com.example.app"
                                        << "";
    // With nothing configured, the home folder is still kept.
    QTest::newRow("the home folder") << ""
                                     << ""
                                     << "~"
                                     << "it is the home folder.";
    QTest::newRow("the home folder, with .. and a slash") << ""
                                                          << ""
                                                          << "~/Library/../"
                                                          << "it is the home folder.";
    // "~/.." is the folder holding the home folder, whatever its name.
    QTest::newRow("a folder holding the home folder") << ""
                                                      << ""
                                                      << "~/.."
                                                      << "it holds the home folder.";
    QTest::newRow("the root folder") << ""
                                     << ""
                                     << "/"
                                     << "it holds the home folder.";
    // Being inside the home folder alone gives no reason; only the home folder and the folders
    // above it are kept.
    QTest::newRow("inside the home folder is no reason") << ""
                                                         << ""
                                                         << "~/Library/Caches"
                                                         << "";
    // The destination is named through the link inside the home folder, while the item is its real
    // path outside.
    QTest::newRow("the destination through a link") << ""
                                                    << "~/BackupsLink"
                                                    << "@/Drive/Backups"
                                                    << "it is the backup destination.";
    // A trailing slash on the destination must not change what counts as inside it.
    QTest::newRow("inside the destination") << ""
                                            << "@/Drive/Backups/"
                                            << "@/Drive/Backups/run"
                                            << "it lies inside the backup destination.";
    QTest::newRow("the folder holding the destination") << ""
                                                        << "@/Drive/Backups"
                                                        << "@/Drive"
                                                        << "it holds the backup destination.";
    QTest::newRow("beside the destination") << ""
                                            << "@/Drive/Backups"
                                            << "@/Drive/Other"
                                            << "";
    // Neither ~/Gone nor @/Gone exists; configured folders that are missing must give the cache no
    // reason and raise no error.
    QTest::newRow("a kept folder that is gone keeps nothing") << "~/Gone"
                                                              << "@/Gone"
                                                              << "~/Library/Caches"
                                                              << "";
}

void tst_KeptFolders::decidesByWhatTheFoldersAre()
{
    QFETCH(QString, backedUp);
    QFETCH(QString, destination);
    QFETCH(QString, item);
    QFETCH(QString, reason);
    // An empty backedUp becomes an empty list, and expand("") keeps an empty destination empty.
    // The two-argument constructor's answers here match the program-found answers of the next
    // test.
    const Platform::KeptFolders keep(backedUp.isEmpty() ? QStringList() : QStringList{expand(backedUp)},
                                     expand(destination));
    QCOMPARE(keep.reasonToKeep(expand(item)), reason);
}

// The folders themselves, and what holds them, stay whoever chose the item; what lies inside
// them stays only when the program found it by itself.
void tst_KeptFolders::whatLiesInsideGoesOnlyWhenTheUserPickedIt_data()
{
    // Same columns as above, plus one expected reason for each way the item was chosen.
    QTest::addColumn<QString>("backedUp");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("foundByProgram"); // the reason when the program found the item
    QTest::addColumn<QString>("pickedByUser");   // and when the user picked it

    // Real path of the backed-up folder, used both as configuration and as item.
    const QString keep = "~/Library/Application Support/Keep";
    // A file inside a backed-up folder is kept only when the program found it; a user who picked
    // it may trash it.
    QTest::newRow("a file inside a backed-up folder") << "~/KeepLink"
                                                      << "" << keep + "/save.dat"
                                                      << "it lies inside a folder that is backed up."
                                                      << "";
    // Inside the destination works the same way, here with the destination named through a link.
    QTest::newRow("inside the destination") << ""
                                            << "~/BackupsLink"
                                            << "@/Drive/Backups/run"
                                            << "it lies inside the backup destination."
                                            << "";
    // From here on, both columns agree: the folders themselves and what holds them stay whoever
    // chose them.
    QTest::newRow("the backed-up folder itself") << "~/KeepLink"
                                                 << "" << keep << "it is a folder that is backed up."
                                                 << "it is a folder that is backed up.";
    QTest::newRow("a folder holding it") << keep << ""
                                         << "~/Library"
                                         << "it holds a folder that is backed up."
                                         << "it holds a folder that is backed up.";
    QTest::newRow("the destination itself") << ""
                                            << "~/BackupsLink"
                                            << "@/Drive/Backups/"
                                            << "it is the backup destination."
                                            << "it is the backup destination.";
    QTest::newRow("a folder holding the destination") << ""
                                                      << "@/Drive/Backups"
                                                      << "@/Drive"
                                                      << "it holds the backup destination."
                                                      << "it holds the backup destination.";
    // Keep is configured, but the item is the home folder, so that reason applies to both.
    QTest::newRow("the home folder") << keep << ""
                                     << "~"
                                     << "it is the home folder."
                                     << "it is the home folder.";
    QTest::newRow("a folder holding the home folder") << ""
                                                      << ""
                                                      << "~/.."
                                                      << "it holds the home folder."
                                                      << "it holds the home folder.";
}

void tst_KeptFolders::whatLiesInsideGoesOnlyWhenTheUserPickedIt()
{
    QFETCH(QString, backedUp);
    QFETCH(QString, destination);
    QFETCH(QString, item);
    QFETCH(QString, foundByProgram);
    QFETCH(QString, pickedByUser);
    // The list is built once and shared by both constructions, so only ChosenBy differs between
    // the two calls.
    const QStringList backedUpFolders = backedUp.isEmpty() ? QStringList() : QStringList{expand(backedUp)};
    using ChosenBy = Platform::KeptFolders::ChosenBy;
    // Two separate objects are built, one per ChosenBy, each asked about the same expanded item.
    QCOMPARE(Platform::KeptFolders(backedUpFolders, expand(destination), ChosenBy::program).reasonToKeep(expand(item)),
             foundByProgram);
    QCOMPARE(Platform::KeptFolders(backedUpFolders, expand(destination), ChosenBy::user).reasonToKeep(expand(item)),
             pickedByUser);
}

// Folders on the way that can be passed through but not read. Where folders can be opened just
// to pass through them (Linux), the answer is what the folders are; elsewhere a folder has to be
// read to be opened, and what cannot be looked at is taken for inside a kept folder.
void tst_KeptFolders::foldersThatCannotBeRead_data()
{
    QTest::addColumn<QString>("locked"); // made passable only: no reading
    QTest::addColumn<QString>("backedUp");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("reasonPassing"); // where folders open just to pass through
    QTest::addColumn<QString>("reasonReading"); // where opening a folder reads it

    // Read-only rows expect this when a folder on the way cannot be read, even where the item is
    // not inside anything kept.
    const QString inside = "it lies inside a folder that is backed up.";
    // Locking @/Drive hides what it holds, yet the destination itself is still recognized either
    // way.
    QTest::newRow("the destination itself") << "@/Drive"
                                            << ""
                                            << "@/Drive/Backups"
                                            << "@/Drive/Backups"
                                            << "it is the backup destination."
                                            << "it is the backup destination.";
    QTest::newRow("a folder that is backed up itself") << "~/Library/Application Support"
                                                       << "~/KeepLink"
                                                       << ""
                                                       << "~/Library/Application Support/Keep"
                                                       << "it is a folder that is backed up."
                                                       << "it is a folder that is backed up.";
    // Where folders can only be read, @/Drive cannot be looked into, so Other is taken for inside
    // a kept folder.
    QTest::newRow("beside the destination") << "@/Drive"
                                            << ""
                                            << "@/Drive/Backups"
                                            << "@/Drive/Other"
                                            << "" << inside;
    // The locked Library sits above both the item and Keep.
    QTest::newRow("a cache, further down") << "~/Library"
                                           << "~/KeepLink"
                                           << ""
                                           << "~/Library/Caches/com.example.app"
                                           << "" << inside;
}

void tst_KeptFolders::foldersThatCannotBeRead()
{
    QFETCH(QString, locked);
    QFETCH(QString, backedUp);
    QFETCH(QString, destination);
    QFETCH(QString, item);
    QFETCH(QString, reasonPassing);
    QFETCH(QString, reasonReading);
    // Built before the lock, so the lock reaches only the reasonToKeep call and not the
    // construction.
    const Platform::KeptFolders keep(backedUp.isEmpty() ? QStringList() : QStringList{expand(backedUp)},
                                     expand(destination));
    // Where permission bits are not enforced, the lock would change nothing, and the rows would
    // prove nothing.
    const PermissionsEnforced permissions;
    if (!permissions.isActive())
        QSKIP("permission bits cannot be enforced here");
    // Saved so the fixture can be restored for the rows that follow.
    const QFileDevice::Permissions before = QFile::permissions(expand(locked));
    // Only write and pass-through for the owner: no read bit, and nothing for group or others.
    QVERIFY(QFile::setPermissions(expand(locked), QFile::WriteOwner | QFile::ExeOwner));
    // The only call made while the folder is locked.
    const QString reason = keep.reasonToKeep(expand(item));
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the folder locked for later rows.
    QVERIFY(QFile::setPermissions(expand(locked), before));
    // Picks the expected column by platform: Linux calls can open a folder just to pass through
    // it.
    QCOMPARE(reason, SORVANE_LINUX_CALLS ? reasonPassing : reasonReading);
}

// Kept folders named where a bind mount shows them, and folders inside them shown elsewhere by
// one. A bind mount of the same file system keeps its device number, and ".." at its root leads
// to the mount point's parent: neither the path nor the walk up meets the folder that really
// holds, or really is, the kept one.
void tst_KeptFolders::foldersShownByOtherMounts_data()
{
    QTest::addColumn<QStringList>("mounts"); // "folder=>where it is shown too"
    QTest::addColumn<QString>("backedUp");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("foundByProgram");
    QTest::addColumn<QString>("pickedByUser");
    QTest::addColumn<bool>("onlyTheMountsTell"); // the paths and the walk up alone find no reason

    // Shows hb/inner again at ~/bm2, inside the same file system.
    const QStringList inner{"~/Library/Caches/hb/inner=>~/bm2"};
    const QString holdsBackedUp = "it holds a folder that is backed up.";
    // Going up from ~/bm2 leads to the home folder, never to hb, so only the mount table ties hb
    // to the backed-up folder.
    QTest::newRow("the folder really holding a backed-up folder named through a bind mount")
        << inner << "~/bm2"
        << ""
        << "~/Library/Caches/hb" << holdsBackedUp << holdsBackedUp << true;
    QTest::newRow("and the one holding that") << inner << "~/bm2"
                                              << ""
                                              << "~/Library/Caches" << holdsBackedUp << holdsBackedUp << true;
    // Marked false, so this row runs even without the system's mount table.
    QTest::newRow("the folder itself, at its own place") << inner << "~/bm2"
                                                         << ""
                                                         << "~/Library/Caches/hb/inner"
                                                         << "it is a folder that is backed up."
                                                         << "it is a folder that is backed up." << false;
    // A bind mount nearby must not make unrelated caches kept.
    QTest::newRow("a cache beside it still goes") << inner << "~/bm2"
                                                  << ""
                                                  << "~/Library/Caches/com.example.app"
                                                  << ""
                                                  << "" << false;
    // The destination is named by its bind mount ~/dm, whose walk up never meets @/Drive.
    QTest::newRow("the folder really holding the destination") << QStringList{"@/Drive/Backups=>~/dm"} << ""
                                                               << "~/dm"
                                                               << "@/Drive"
                                                               << "it holds the backup destination."
                                                               << "it holds the backup destination." << true;
    // The backed-up folder is named through ~/lib2, which shows the whole Library, while the item
    // is the real hb folder.
    QTest::newRow("a backed-up folder named through a mount over its holder's parent")
        << QStringList{"~/Library=>~/lib2"} << "~/lib2/Caches/hb/inner"
        << ""
        << "~/Library/Caches/hb" << holdsBackedUp << holdsBackedUp << false;
    // ~/drive2 shows @/Drive, so it holds the destination although its path lies in the home
    // folder.
    QTest::newRow("a mount of the destination's holder") << QStringList{"@/Drive=>~/drive2"} << ""
                                                         << "@/Drive/Backups"
                                                         << "~/drive2"
                                                         << "it holds the backup destination."
                                                         << "it holds the backup destination." << false;
    // Keep/sub is shown again inside the Caches.
    const QStringList sub{"~/Library/Application Support/Keep/sub=>~/Library/Caches/kmount"};
    const QString inside = "it lies inside a folder that is backed up.";
    // Found by the program, the item is inside Keep through the mount; picked by the user, it may
    // go.
    QTest::newRow("inside a backed-up folder, shown in the Caches by a bind mount")
        << sub << "~/Library/Application Support/Keep"
        << ""
        << "~/Library/Caches/kmount/x" << inside << "" << true;
    // The mount point itself counts as inside Keep, not as a cache.
    QTest::newRow("that mount's root") << sub << "~/Library/Application Support/Keep"
                                       << ""
                                       << "~/Library/Caches/kmount" << inside << "" << true;
    // Same pattern for the destination: run is shown at the same Caches spot.
    QTest::newRow("inside the destination, shown in the Caches by a bind mount")
        << QStringList{"@/Drive/Backups/run=>~/Library/Caches/kmount"} << ""
        << "@/Drive/Backups"
        << "~/Library/Caches/kmount/x"
        << "it lies inside the backup destination."
        << "" << true;
}

void tst_KeptFolders::foldersShownByOtherMounts()
{
    QFETCH(QStringList, mounts);
    QFETCH(QString, backedUp);
    QFETCH(QString, destination);
    QFETCH(QString, item);
    QFETCH(QString, foundByProgram);
    QFETCH(QString, pickedByUser);
    QFETCH(bool, onlyTheMountsTell);
    // Rows that only the mount table can decide are skipped where that table is not used.
    if (onlyTheMountsTell && !SORVANE_LINUX_CALLS)
        QSKIP("without the system's mount table, the paths and the walk up are all the guard knows");
    // Every mount and every KeptFolders construction happens inside this callback. A failed bind
    // returns an empty answer, and bind fills whyNot.
    const OwnMounts trial([&](QString *whyNot) {
        for (const QString &mount : std::as_const(mounts)) {
            // The part after "=>" is where the folder is shown too, and it is created first as the
            // mount point.
            const QString to = expand(mount.section("=>", 1));
            // section("=>", 0, 0) is the folder being shown; an mkpath or bind failure stops the
            // loop at once.
            if (!QDir().mkpath(to) || !OwnMounts::bind(expand(mount.section("=>", 0, 0)), to, whyNot))
                return QByteArray();
        }
        // Learnt with the mounts in place, as a batch of moves learns them.
        const QStringList backedUpFolders = backedUp.isEmpty() ? QStringList() : QStringList{expand(backedUp)};
        using ChosenBy = Platform::KeptFolders::ChosenBy;
        // Builds a fresh KeptFolders on every call, so each ChosenBy sees the mounts already in
        // place.
        const auto reason = [&](ChosenBy chosenBy) {
            return Platform::KeptFolders(backedUpFolders, expand(destination), chosenBy).reasonToKeep(expand(item));
        };
        // Both answers are packed into the byte array the trial returns; "inside|" means the
        // program's reason was "inside" and the user's was empty.
        return (reason(ChosenBy::program) + u'|' + reason(ChosenBy::user)).toUtf8();
    });
    // The trial tells a skip apart from a failure; only a skip ends the row without failing.
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    // Anything other than an answer fails, showing why.
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    // Compares both answers at once, split by the same "|" used to pack them.
    QCOMPARE(QString::fromUtf8(trial.answer()), foundByProgram + u'|' + pickedByUser);
}

// A plain QObject test with no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_KeptFolders)
#include "tst_KeptFolders.moc"
