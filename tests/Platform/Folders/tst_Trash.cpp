#include "FailingDrive.h"
#include "FixedClock.h"
#include "MountCases.h"
#include "OwnMounts.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Folders/KeptFolders.h"
#include "Platform/Folders/Trash.h"
#include "Platform/Mounts/MountTable.h"
#include "ScopedFileSystemCalls.h"
#include "SecondUser.h"
#include "SmallDisk.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>

Q_DECLARE_METATYPE(Platform::TrashFailure)

namespace {

// The Path= value of an information file, as the file holds it.
QByteArray infoPathValue(const QByteArray &info)
{
    for (const QByteArray &line : info.split('\n'))
        if (line.startsWith("Path="))
            return line.mid(5);
    return {};
}

}

class tst_Trash : public QObject
{
    Q_OBJECT
private slots:
    void tellsWhatIsAlreadyInTheTrash_data()
    {
        QTest::addColumn<QString>("relative"); // below the home folder
        QTest::addColumn<bool>("inTrash");
        QTest::newRow("the files folder itself") << ".local/share/Trash/files" << true;
        QTest::newRow("an item in it") << ".local/share/Trash/files/old.log" << true;
        QTest::newRow("deep inside, spelled with dots") << ".local/share/Trash/files/a/../b/c.txt" << true;
        QTest::newRow("a name that only starts alike") << ".local/share/Trash/files-old/x" << false;
        QTest::newRow("the information records") << ".local/share/Trash/info/old.log.trashinfo" << false;
        QTest::newRow("elsewhere in the home folder") << "Library/Caches/app" << false;
        QTest::newRow("leaving it through ..") << ".local/share/Trash/files/../../Documents" << false;
    }
    void tellsWhatIsAlreadyInTheTrash()
    {
        QFETCH(QString, relative);
        QFETCH(bool, inTrash);
        TestHome home;
        QCOMPARE(Platform::isInHomeTrash(home.filePath(relative)), inTrash);
    }
    void itemLandsInTheHomeTrash_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("dataFolderMissing");
        QTest::newRow("file") << "Downloads/setup.dmg" << false << false;
        QTest::newRow("folder with content") << "Projects/Old App" << true << false;
        QTest::newRow("data folder not made yet") << "Desktop/note.txt" << false << true;
    }
    void itemLandsInTheHomeTrash()
    {
        QFETCH(QString, relative);
        QFETCH(bool, isFolder);
        QFETCH(bool, dataFolderMissing);
        TestHome home;
        const QString path = home.filePath(relative);
        if (isFolder)
            QVERIFY(TestFiles::write(path + "/inner/file.txt", "content"));
        else
            QVERIFY(TestFiles::write(path, "content"));
        if (dataFolderMissing)
            QVERIFY(QDir(home.filePath(".local")).removeRecursively());

        QString trashed, error;
        const QDateTime when(QDate(2026, 7, 1), QTime(12, 34, 56), Qt::UTC);
        {
            const FixedClock clock(when);
            QVERIFY2(Platform::moveToTrash(path, &trashed, &error), qPrintable(error));
        }
        QVERIFY(!QFileInfo::exists(path));
        const QString name = QFileInfo(path).fileName();
        const QString trashRoot = home.dataHome() + "/Trash";
        QCOMPARE(trashed, trashRoot + "/files/" + name);
        QVERIFY(QFileInfo::exists(isFolder ? trashed + "/inner/file.txt" : trashed));
        const QByteArray info = TestFiles::read(trashRoot + "/info/" + name + ".trashinfo");
        QVERIFY2(info.contains("[Trash Info]"), info.constData());
        QVERIFY2(info.contains("DeletionDate="), info.constData());
        // The one clock's time, in the local time every reader of the Trash expects.
        const QByteArray date = when.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss").toUtf8();
        QVERIFY2(info.contains("\nDeletionDate=" + date + "\n"), info.constData());
        // Where the user's things came from is the user's own to read.
        struct stat made;
        QCOMPARE(::stat(QFile::encodeName(trashRoot + "/info/" + name + ".trashinfo").constData(), &made), 0);
        QCOMPARE(made.st_mode & 0777, mode_t(0600));
    }

    void sameNameTwiceKeepsBoth()
    {
        TestHome home;
        QVERIFY(TestFiles::write(home.filePath("a/report.txt"), "first"));
        QVERIFY(TestFiles::write(home.filePath("b/report.txt"), "second"));
        QString first, second;
        QVERIFY(Platform::moveToTrash(home.filePath("a/report.txt"), &first));
        QVERIFY(Platform::moveToTrash(home.filePath("b/report.txt"), &second));
        QVERIFY(first != second);
        QCOMPARE(TestFiles::read(first), QByteArray("first"));
        QCOMPARE(TestFiles::read(second), QByteArray("second"));
    }

    // An information file another program holds under the item's name is never replaced nor
    // written through: the item takes the next name, with its own information file.
    void takenInformationFileIsPassedOver_data()
    {
        QTest::addColumn<bool>("isLink");
        QTest::newRow("a file") << false;
        QTest::newRow("a dangling link") << true;
    }
    void takenInformationFileIsPassedOver()
    {
        QFETCH(bool, isLink);
        TestHome home;
        const QString infos = home.filePath(".local/share/Trash/info");
        QVERIFY(TestFiles::makeDir(infos));
        QVERIFY(TestFiles::makeDir(home.filePath(".local/share/Trash/files")));
        const QString taken = infos + "/report.txt.trashinfo";
        const QString target = home.filePath("elsewhere.txt");
        if (isLink)
            QVERIFY(QFile::link(target, taken));
        else
            QVERIFY(TestFiles::write(taken, "someone else's"));
        QVERIFY(TestFiles::write(home.filePath("a/report.txt"), "mine"));
        QString trashed, error;
        QVERIFY2(Platform::moveToTrash(home.filePath("a/report.txt"), &trashed, &error), qPrintable(error));
        QCOMPARE(QFileInfo(trashed).fileName(), QStringLiteral("report.txt (1)"));
        QVERIFY(TestFiles::read(infos + "/report.txt (1).trashinfo").contains("/a/report.txt\n"));
        if (isLink) {
            QVERIFY(QFileInfo(taken).isSymLink());
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QCOMPARE(TestFiles::read(taken), QByteArray("someone else's"));
        }
    }

    // An information file that cannot be written whole keeps the item where it was and leaves
    // nothing in the Trash; the reason names the step that failed.
    void unwritableInformationKeepsTheItem_data()
    {
        QTest::addColumn<QString>("failing"); // the call that fails
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        const QString written = QStringLiteral("the Trash's information file cannot be written: ");
        QTest::newRow("no file can be made") << "open" << EACCES << "Permission denied";
        QTest::newRow("the disk is full") << "write" << ENOSPC << written + "No space left on device";
        QTest::newRow("the file system reports a lost write at close")
            << "close" << EIO << written + "Input/output error";
        QTest::newRow("the file system turned read-only") << "link" << EROFS << written + "Read-only file system";
    }
    void unwritableInformationKeepsTheItem()
    {
        QFETCH(QString, failing);
        QFETCH(int, code);
        QFETCH(QString, reason);
        TestHome home;
        const QString path = home.filePath("Desktop/keep.txt");
        QVERIFY(TestFiles::write(path, "keep"));
        QVERIFY(TestFiles::makeDir(home.dataHome() + "/Trash/info"));
        QString error;
        {
            const std::optional<FailingDrive> drive =
                failing == u"link" ? std::make_optional<FailingDrive>(home.dataHome() + "/Trash/info", 0, code)
                                   : std::nullopt;
            Platform::FileSystemCalls calls = drive ? drive->calls() : Platform::FileSystemCalls();
            const auto fail = [code] {
                errno = code;
                return -1;
            };
            if (failing == u"open")
                calls.open = [fail](int, const char *, int, mode_t) { return fail(); };
            else if (failing == u"write")
                calls.write = [fail](int, const void *, size_t) -> ssize_t { return fail(); };
            else if (failing == u"close")
                calls.close = [fail](int fd) {
                    ::close(fd);
                    return fail();
                };
            const ScopedFileSystemCalls scoped(calls);
            QVERIFY(!Platform::moveToTrash(path, nullptr, &error));
        }
        QVERIFY2(error.endsWith(reason), qPrintable(error));
        QCOMPARE(TestFiles::read(path), QByteArray("keep"));
        for (const char *folder : {"/Trash/files", "/Trash/info"})
            QCOMPARE(QDir(home.dataHome() + folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
    }

    // A name taken in files/ without an information file (left there by another program) is
    // passed over: what holds it, even a dangling link, stays as it was.
    void nameTakenWithoutInformationIsPassedOver_data()
    {
        QTest::addColumn<QString>("taker");
        QTest::newRow("a file") << "file";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a dangling link") << "link";
    }
    void nameTakenWithoutInformationIsPassedOver()
    {
        QFETCH(QString, taker);
        TestHome home;
        const QString files = home.filePath(".local/share/Trash/files");
        QVERIFY(TestFiles::makeDir(files));
        const QString taken = files + "/report.txt";
        if (taker == u"file")
            QVERIFY(TestFiles::write(taken, "someone else's"));
        else if (taker == u"folder")
            QVERIFY(TestFiles::makeDir(taken));
        else
            QVERIFY(QFile::link(home.filePath("nowhere"), taken));
        QVERIFY(TestFiles::write(home.filePath("a/report.txt"), "mine"));
        QString trashed;
        QVERIFY(Platform::moveToTrash(home.filePath("a/report.txt"), &trashed));
        QCOMPARE(trashed, files + "/report.txt (1)");
        QCOMPARE(TestFiles::read(trashed), QByteArray("mine"));
        if (taker == u"file")
            QCOMPARE(TestFiles::read(taken), QByteArray("someone else's"));
        else if (taker == u"folder")
            QVERIFY(QFileInfo(taken).isDir());
        else
            QVERIFY(QFileInfo(taken).isSymLink());
        QVERIFY(!QFileInfo::exists(home.filePath(".local/share/Trash/info/report.txt.trashinfo")));
    }

    // Names near the file system's limit leave no room for the ".trashinfo" of the desktop
    // Trash; they still go to the Trash, under a shortened unique name, with the full original
    // path in the info file.
    void longNamesLandInTheTrash_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ascii, 250 bytes") << QString(246, u'a') + ".txt";
        QTest::newRow("two-byte letters, 254 bytes") << QString(127, QChar(0x00E9));
    }
    void longNamesLandInTheTrash()
    {
        QFETCH(QString, name);
        TestHome home;
        const QString first = home.filePath("one/" + name);
        const QString second = home.filePath("two/" + name);
        QVERIFY(TestFiles::write(first, "first"));
        QVERIFY(TestFiles::write(second, "second"));

        QString trashedFirst, trashedSecond, error;
        QVERIFY2(Platform::moveToTrash(first, &trashedFirst, &error), qPrintable(error));
        QVERIFY2(Platform::moveToTrash(second, &trashedSecond, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(first) && !QFileInfo::exists(second));
        QVERIFY(trashedFirst != trashedSecond);
        QVERIFY(trashedFirst.startsWith(home.dataHome() + "/Trash/files/"));
        QCOMPARE(TestFiles::read(trashedFirst), QByteArray("first"));
        QCOMPARE(TestFiles::read(trashedSecond), QByteArray("second"));
        const QByteArray info =
            TestFiles::read(home.dataHome() + "/Trash/info/" + QFileInfo(trashedFirst).fileName() + ".trashinfo");
        QVERIFY2(info.contains("Path=" + QUrl::toPercentEncoding(first, "/")), info.constData());
    }

    // Every information file names the item as the desktop Trash requires, percent-encoded, so
    // that any Trash client puts the item back under its own name: a line break or a "%" in the
    // name must not cut or change it.
    void infoFileRestoresTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("line break") << "new\nline cache";
        QTest::newRow("percent sign before digits") << "a %20 b.cache";
        QTest::newRow("percent sign at the end") << "100%";
        QTest::newRow("letters beyond ASCII and a hash") << "caf\u00e9 #1 [x].tmp";
        QTest::newRow("over 200 bytes with both") << QString(200, u'n') + "\n%41 end";
    }
    void infoFileRestoresTheName()
    {
        QFETCH(QString, name);
        TestHome home;
        const QString folder = home.filePath("Library/Caches");
        const QString path = folder + "/" + name;
        QVERIFY(TestFiles::write(path, "content"));

        QString trashed, error;
        QVERIFY2(Platform::moveToTrash(path, &trashed, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(path));
        const QByteArray info =
            TestFiles::read(home.dataHome() + "/Trash/info/" + QFileInfo(trashed).fileName() + ".trashinfo");
        QVERIFY2(info.startsWith("[Trash Info]\nPath="), info.constData());
        QCOMPARE(info.count('\n'), 3);
        const QByteArray value = infoPathValue(info);
        QCOMPARE(value, QUrl::toPercentEncoding(path, "/"));
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(value)), path);

        // A real Trash client puts it back where it was.
        const QString restore = QStandardPaths::findExecutable("trash-restore");
        if (restore.isEmpty())
            QSKIP("trash-cli is not installed; the information file was checked above");
        QProcess client;
        client.setWorkingDirectory(folder);
        client.start(restore, {});
        QVERIFY(client.waitForStarted());
        client.write("0\n");
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(60000));
        QVERIFY2(QFileInfo::exists(path), client.readAll().constData());
        QCOMPARE(TestFiles::read(path), QByteArray("content"));
    }

    // An item on another volume goes to that volume's own Trash (a move to the home Trash would
    // be a copy), chosen by the desktop's rules, with its path recorded below the volume's top.
    // "@" stands for the volume, "<uid>" for the user's number.
    void otherVolumeUsesItsOwnTrash_data()
    {
        QTest::addColumn<QString>("prepare"); // what the volume holds beforehand
        QTest::addColumn<QString>("trash");   // where the item must land; empty: refused
        QTest::newRow("no Trash yet") << ""
                                      << "@/.Trash-<uid>";
        QTest::newRow("shared Trash with the sticky bit") << "sticky .Trash"
                                                          << "@/.Trash/<uid>";
        QTest::newRow("shared Trash without the sticky bit is passed over") << "plain .Trash"
                                                                            << "@/.Trash-<uid>";
        QTest::newRow("shared Trash that is a link is passed over") << "linked .Trash"
                                                                    << "@/.Trash-<uid>";
        QTest::newRow("own Trash that is a link is refused") << "linked .Trash-<uid>"
                                                             << "";
        // The shared Trash may belong to another user, who may then put anything at its names.
        QTest::newRow("shared Trash's own folder of another user is passed over") << "another's .Trash/<uid>"
                                                                                  << "@/.Trash-<uid>";
        QTest::newRow("shared Trash's own folder open to others is passed over") << "open .Trash/<uid>"
                                                                                 << "@/.Trash-<uid>";
        QTest::newRow("own Trash of another user is refused") << "another's .Trash-<uid>"
                                                              << "";
        QTest::newRow("own Trash open to others is refused") << "open .Trash-<uid>"
                                                             << "";
    }
    void otherVolumeUsesItsOwnTrash()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, trash);
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        TestHome home;
        const QString uid = QString::number(::getuid());
        const auto at = [&](QString text) { return text.replace("@", disk.path()).replace("<uid>", uid); };
        const QString elsewhere = home.filePath("elsewhere");
        QVERIFY(TestFiles::makeDir(elsewhere));
        if (prepare.startsWith("sticky ") || prepare.startsWith("plain ")) {
            QVERIFY(TestFiles::makeDir(disk.path() + "/.Trash"));
            QVERIFY(::chmod(QFile::encodeName(disk.path() + "/.Trash").constData(),
                            prepare.startsWith("sticky ") ? 01777 : 0777)
                    == 0);
        } else if (prepare.startsWith("linked ")) {
            QVERIFY(QFile::link(elsewhere, at("@/" + prepare.section(' ', 1))));
        } else if (!prepare.isEmpty()) {
            const QString own = at("@/" + prepare.section(' ', 1));
            if (own.contains("/.Trash/")) {
                QVERIFY(TestFiles::makeDir(disk.path() + "/.Trash"));
                QVERIFY(::chmod(QFile::encodeName(disk.path() + "/.Trash").constData(), 01777) == 0);
            }
            QVERIFY(TestFiles::makeDir(own + "/files") && TestFiles::makeDir(own + "/info"));
            QVERIFY(::chmod(QFile::encodeName(own).constData(), 0777) == 0);
            if (prepare.startsWith("another's ")) {
                const std::optional<SecondUser> other = SecondUser::find();
                if (!other)
                    QSKIP("no second user to own the folder");
                QVERIFY(other->give(own));
            }
        }
        const QString path = disk.path() + "/Projects/old\nnotes %41.txt";
        QVERIFY(TestFiles::write(path, "content"));

        QString trashed, error;
        const bool moved = Platform::moveToTrash(path, &trashed, &error);
        QVERIFY(QDir(elsewhere).isEmpty());
        if (trash.isEmpty()) {
            QVERIFY(!moved);
            QVERIFY2(error.contains("no Trash"), qPrintable(error));
            QVERIFY(QDir(at("@/.Trash-<uid>/files")).isEmpty());
            QCOMPARE(TestFiles::read(path), QByteArray("content"));
            return;
        }
        QVERIFY2(moved, qPrintable(error));
        QCOMPARE(trashed, at(trash) + "/files/old\nnotes %41.txt");
        QCOMPARE(TestFiles::read(trashed), QByteArray("content"));
        QVERIFY(!QFileInfo::exists(home.dataHome() + "/Trash/files/old\nnotes %41.txt"));
        const QByteArray info = TestFiles::read(at(trash) + "/info/old\nnotes %41.txt.trashinfo");
        QCOMPARE(infoPathValue(info), QByteArray("Projects/old%0Anotes%20%2541.txt"));
    }

    // The owner of the shared Trash, or of the volume's top folder, may rename what lies there:
    // the Trash's folders are held open from the moment they are checked, so a link swapped
    // into the place of the user's own Trash folder afterwards steers neither the item nor its
    // record into a folder that other user reaches.
    void aTrashSwappedForALinkKeepsTheItem_data()
    {
        QTest::addColumn<QString>("trash"); // below the volume
        QTest::newRow("shared Trash of another user") << ".Trash/<uid>";
        QTest::newRow("own Trash on a volume of another user") << ".Trash-<uid>";
    }
    void aTrashSwappedForALinkKeepsTheItem()
    {
        QFETCH(QString, trash);
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const std::optional<SecondUser> other = SecondUser::find();
        if (!other)
            QSKIP("no second user to own the volume's Trash");
        TestHome home;
        const QString own = disk.path() + "/" + QString(trash).replace("<uid>", QString::number(::getuid()));
        const QString holder = QFileInfo(own).path();
        if (holder != disk.path()) {
            QVERIFY(TestFiles::makeDir(holder));
            QVERIFY(::chmod(QFile::encodeName(holder).constData(), 01777) == 0);
        }
        QVERIFY(other->give(holder));
        // The other user's own Trash-like folder, and a link to it beside the user's.
        const QString evil = disk.path() + "/.evil";
        QVERIFY(TestFiles::makeDir(evil + "/files") && TestFiles::makeDir(evil + "/info"));
        QVERIFY(::chmod(QFile::encodeName(evil + "/files").constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(evil + "/info").constData(), 0777) == 0);
        QVERIFY(other->give(evil) && other->give(evil + "/files") && other->give(evil + "/info"));
        const QString link = holder + "/lnk";
        QVERIFY(QFile::link(QDir(holder).relativeFilePath(evil), link));
        const QString path = disk.path() + "/Caches/com.example.cache";
        QVERIFY(TestFiles::write(path + "/data", "cached"));

        Platform::FileSystemCalls calls;
        int swaps = 0;
        calls.trashChosen = [&] {
            if (int(::syscall(SYS_renameat2, AT_FDCWD, QFile::encodeName(own).constData(), AT_FDCWD,
                              QFile::encodeName(link).constData(), 2 /* exchange */))
                == 0)
                ++swaps;
        };
        const ScopedFileSystemCalls scoped(calls);
        QString trashed, error;
        const bool moved = Platform::moveToTrash(path, &trashed, &error);
        QCOMPARE(swaps, 1);
        QVERIFY2(QDir(evil + "/files").isEmpty(), qPrintable(trashed));
        QVERIFY(QDir(evil + "/info").isEmpty());
        // The user's own folder, now at the link's name, holds the item and its record together.
        QVERIFY2(moved, qPrintable(error));
        QCOMPARE(TestFiles::read(link + "/files/com.example.cache/data"), QByteArray("cached"));
        QCOMPARE(infoPathValue(TestFiles::read(link + "/info/com.example.cache.trashinfo")),
                 QByteArray("Caches/com.example.cache"));
    }

    // An item of the home Trash's own disk, seen through a bind mount, cannot be renamed into the
    // home Trash (a rename never crosses from one mount to another): it goes to the Trash at the
    // top of the mount that shows it, by the same rules as another volume's, its path recorded
    // below that top. Never a copy.
    void aBindMountOfTheHomeDiskUsesItsOwnTrash_data()
    {
        QTest::addColumn<QString>("item"); // below the bind mount of Documents
        QTest::newRow("a file") << "thesis.txt";
        QTest::newRow("a folder") << "sub";
    }
    void aBindMountOfTheHomeDiskUsesItsOwnTrash()
    {
        QFETCH(QString, item);
        TestHome home;
        QVERIFY(TestFiles::write(home.filePath("Documents/thesis.txt"), "the thesis"));
        QVERIFY(TestFiles::write(home.filePath("Documents/sub/notes.txt"), "notes"));
        const QString point = home.filePath("Elsewhere/docs");
        QVERIFY(TestFiles::makeDir(point));
        const QString uid = QString::number(::getuid());
        const OwnMounts trial([&](QString *whyNot) {
            if (!OwnMounts::bind(home.filePath("Documents"), point, whyNot))
                return QByteArray();
            QString trashed, error;
            if (!Platform::moveToTrash(point + "/" + item, &trashed, &error))
                return "refused: " + error.toUtf8();
            return trashed.toUtf8() + '|'
                   + infoPathValue(TestFiles::read(point + "/.Trash-" + uid + "/info/" + item + ".trashinfo"));
        });
        if (trial.outcome() == OwnMounts::Outcome::skipped)
            QSKIP(qPrintable(trial.whyNot()));
        QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
        // Where the mounts cannot be told apart, the move says so plainly.
        if (!SORVANE_LINUX_CALLS) {
            QCOMPARE(QString::fromUtf8(trial.answer()), "refused: Cannot move \"" + point + "/" + item
                                                            + "\" to the Trash: it lies on another mount than the "
                                                              "Trash \""
                                                            + home.dataHome()
                                                            + "/Trash\", and a move to the Trash never copies.");
            QVERIFY(QFileInfo::exists(home.filePath("Documents/" + item)));
            return;
        }
        QCOMPARE(QString::fromUtf8(trial.answer()), point + "/.Trash-" + uid + "/files/" + item + "|" + item);
        // What the mount showed now lies in that Trash, on the disk itself.
        QVERIFY(!QFileInfo::exists(home.filePath("Documents/" + item)));
        QVERIFY(QFileInfo::exists(home.filePath("Documents/.Trash-" + uid + "/files/" + item)));
        QVERIFY(QDir(home.dataHome() + "/Trash/files").isEmpty());
    }

    // A move starts at the place the item was listed in and opens every folder below it without
    // following a link: a folder swapped for a link since the listing leads nowhere else, and
    // a folder that must stay is left where it is. "a->b" in `swap` replaces the folder a by a
    // link to b, as happens between a listing and the answer to its question.
    void movesOnlyFromWhereItWasListed_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("swap");     // "folder->target": a link; "folder->": a file; "folder": moved away
        QTest::addColumn<QString>("backedUp"); // empty: none
        QTest::addColumn<QString>("refusal");  // a part of the reason; empty: it moves
        QTest::addColumn<Platform::TrashFailure>("kind");

        using Kind = Platform::TrashFailure;
        const QString item = "Library/Caches/Projects";
        QTest::newRow("nothing changed") << "" << item << ""
                                         << ""
                                         << "" << Kind::none;
        QTest::newRow("its folder became a link") << "" << item << "Library/Caches->Documents"
                                                  << ""
                                                  << "symbolic link" << Kind::refused;
        QTest::newRow("a folder higher up became a link") << "" << item << "Library->Decoy"
                                                          << ""
                                                          << "symbolic link" << Kind::refused;
        QTest::newRow("its folder became a link to where nothing is")
            << "" << item << "Library/Caches->Nowhere"
            << ""
            << "Caches\" is now a symbolic link" << Kind::refused;
        QTest::newRow("its folder became a file") << "" << item << "Library/Caches->"
                                                  << ""
                                                  << "Caches\" is no longer a folder" << Kind::refused;
        QTest::newRow("it was moved away") << "" << item << item << ""
                                           << "Projects\" does not exist" << Kind::gone;
        QTest::newRow("its folder was moved away") << "" << item << "Library/Caches"
                                                   << ""
                                                   << "Caches\" does not exist" << Kind::gone;
        QTest::newRow("the place listed is followed") << "Lib"
                                                      << "Lib/Caches/Projects"
                                                      << ""
                                                      << ""
                                                      << "" << Kind::none;
        QTest::newRow("climbing out with ..") << "Library"
                                              << "Library/Caches/../../Documents/Projects"
                                              << ""
                                              << ""
                                              << "does not lie inside" << Kind::refused;
        QTest::newRow("not below the place listed") << "Library/Caches"
                                                    << "Documents/Projects"
                                                    << ""
                                                    << ""
                                                    << "does not lie inside" << Kind::refused;
        QTest::newRow("a folder that is backed up") << "" << item << ""
                                                    << "CachedProjects"
                                                    << "backed up" << Kind::refused;
        QTest::newRow("a folder holding one that is backed up") << ""
                                                                << "Library/Caches"
                                                                << ""
                                                                << "CachedProjects"
                                                                << "holds a folder that is backed up" << Kind::refused;
        QTest::newRow("the home folder itself") << "Library/.."
                                                << ""
                                                << ""
                                                << ""
                                                << "not an item inside" << Kind::refused;
    }
    void movesOnlyFromWhereItWasListed()
    {
        QFETCH(QString, base);
        QFETCH(QString, item);
        QFETCH(QString, swap);
        QFETCH(QString, backedUp);
        QFETCH(QString, refusal);
        QFETCH(Platform::TrashFailure, kind);
        TestHome home;
        QVERIFY(TestFiles::write(home.filePath("Library/Caches/Projects/cache.bin"), "cache"));
        for (const char *precious : {"Documents/Projects/plan.txt", "Decoy/Caches/Projects/plan.txt"})
            QVERIFY(TestFiles::write(home.filePath(precious), "precious"));
        QVERIFY(QFile::link(home.filePath("Library"), home.filePath("Lib")));
        QVERIFY(QFile::link(home.filePath("Library/Caches/Projects"), home.filePath("CachedProjects")));
        QString listed = home.filePath(item);
        if (!swap.isEmpty()) {
            const QString folder = home.filePath(swap.section("->", 0, 0));
            const QString target = swap.section("->", 1);
            QVERIFY(QFile::rename(folder, folder + ".listed"));
            if (swap.contains("->"))
                QVERIFY(target.isEmpty() ? TestFiles::write(folder, "a file")
                                         : QFile::link(home.filePath(target), folder));
            listed.replace(folder, folder + ".listed");
        }

        std::optional<Platform::KeptFolders> keep;
        if (!backedUp.isEmpty())
            keep.emplace(QStringList{home.filePath(backedUp)});
        Platform::TrashedItem trashed;
        QString error;
        Platform::TrashFailure failure = Platform::TrashFailure::gone;
        const bool moved = Platform::moveToTrashWithin(home.filePath(base), home.filePath(item),
                                                       keep ? &*keep : nullptr, &trashed, &error, &failure);
        QCOMPARE(failure, kind);
        for (const char *precious : {"Documents/Projects/plan.txt", "Decoy/Caches/Projects/plan.txt"})
            QCOMPARE(TestFiles::read(home.filePath(precious)), QByteArray("precious"));
        if (!refusal.isEmpty()) {
            QVERIFY(!moved);
            QVERIFY2(error.contains(refusal), qPrintable(error));
            QVERIFY(QDir(home.dataHome() + "/Trash/files").isEmpty());
            if (!item.isEmpty() && !item.contains(".."))
                QVERIFY(QFileInfo::exists(listed));
            return;
        }
        QVERIFY2(moved, qPrintable(error));
        QVERIFY(!QFileInfo::exists(home.filePath("Library/Caches/Projects")));
        QCOMPARE(TestFiles::read(trashed.path + "/cache.bin"), QByteArray("cache"));
        QVERIFY(trashed.isFolder);
        QCOMPARE(trashed.freedBytes(5), qint64(5));
        // Restored, it goes back to its real place, not to a spelling that may lead elsewhere.
        const QByteArray info = TestFiles::read(home.dataHome() + "/Trash/info/Projects.trashinfo");
        QCOMPARE(infoPathValue(info),
                 QUrl::toPercentEncoding(QFileInfo(home.path()).canonicalFilePath() + "/Library/Caches/Projects", "/"));
    }

    // A Trash that is not a folder must not make the item vanish somewhere else.
    void brokenTrashRefusesAndKeepsTheItem_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("Trash is a file") << "Trash";
        QTest::newRow("files is a file") << "Trash/files";
        QTest::newRow("info is a file") << "Trash/info";
    }
    void brokenTrashRefusesAndKeepsTheItem()
    {
        QFETCH(QString, blocker);
        TestHome home;
        QVERIFY(TestFiles::write(home.dataHome() + "/" + blocker, "not a folder"));
        const QString path = home.filePath("Desktop/keep.txt");
        QVERIFY(TestFiles::write(path, "keep"));
        QString error;
        QVERIFY(!Platform::moveToTrash(path, nullptr, &error));
        QVERIFY(error.contains("not a folder"));
        QCOMPARE(TestFiles::read(path), QByteArray("keep"));
    }

    void missingItemFails_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing file") << "nothing-here.txt";
        QTest::newRow("empty path") << "";
    }
    void missingItemFails()
    {
        QFETCH(QString, relative);
        TestHome home;
        const QString path = relative.isEmpty() ? QString() : home.filePath(relative);
        QString trashed = "unchanged", error;
        QVERIFY(!Platform::moveToTrash(path, &trashed, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(trashed, QStringLiteral("unchanged"));
        QVERIFY(!QFileInfo::exists(home.dataHome() + "/Trash/files"));
    }

    // Whoever looks into the Trash (the junk scanner, the clean command) finds it where
    // moveToTrash() puts things.
    void locationIsWhereItemsLand_data()
    {
        QTest::addColumn<QString>("dataHome"); // relative to the home folder; empty: unset
        QTest::newRow("data folder set") << "elsewhere/data";
        QTest::newRow("data folder unset") << "";
    }
    void locationIsWhereItemsLand()
    {
        QFETCH(QString, dataHome);
        TestHome home; // puts the environment back when it goes
        if (dataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", home.filePath(dataHome).toUtf8());
        const QString trash = home.filePath(dataHome.isEmpty() ? ".local/share" : dataHome) + "/Trash";
        QCOMPARE(Platform::homeTrashFolder(), trash);
        QCOMPARE(Platform::homeTrashFilesFolder(), trash + "/files");
        QVERIFY(!QFileInfo::exists(trash)); // only tells where
        QVERIFY(TestFiles::write(home.filePath("Desktop/old.txt"), "old"));
        QString trashed, error;
        QVERIFY2(Platform::moveToTrash(home.filePath("Desktop/old.txt"), &trashed, &error), qPrintable(error));
        QCOMPARE(QFileInfo(trashed).absolutePath(), Platform::homeTrashFilesFolder());
    }

    // Whoever asks, with kept folders or none, a folder holding a mount point stays: emptying
    // the Trash would delete through the mount what it shows.
    void neverTakesAMountAlong_data()
    {
        MountCases::addColumns();
        MountCases::addRows([](const char *name) -> QTestData & { return QTest::newRow(name); });
    }
    void neverTakesAMountAlong()
    {
        QFETCH(QStringList, mounts);
        QFETCH(bool, onlyTheTableTells);
        QFETCH(QString, reason);
        if (onlyTheTableTells && !SORVANE_LINUX_CALLS)
            QSKIP("without the system's mount table, only a mount of another device shows");
        TestHome home;
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        QVERIFY(MountCases::build(home.path(), outside.path()));
        const QString junk = home.filePath("Library/Caches/junk");
        const OwnMounts trial([&](QString *whyNot) {
            if (!MountCases::mount(mounts, home.path(), outside.path(), whyNot))
                return QByteArray();
            QString error;
            return Platform::moveToTrash(junk, nullptr, &error) ? QByteArray() : error.toUtf8();
        });
        if (trial.outcome() == OwnMounts::Outcome::skipped)
            QSKIP(qPrintable(trial.whyNot()));
        QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
        const QString error = QString::fromUtf8(trial.answer());
        QVERIFY(MountCases::documentsWhole(home.path()));
        if (reason.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            return;
        }
        // Without kept folders nothing is named but the mount point.
        const QString cannot = "Cannot move \"" + junk + "\" to the Trash: ";
        QVERIFY2(error.startsWith(cannot + (reason.startsWith("it is ") ? "it is a mount point" : "it holds \""))
                     && !error.contains("backed up") && !error.contains("destination"),
                 qPrintable(error));
        QVERIFY(QFileInfo::exists(junk + "/cache.db"));
    }

    // A mount made inside a folder after it was looked at and before it moved travels into the
    // Trash with it: the folder is looked at again where it landed and put back where it was, so
    // emptying the Trash never deletes through the mount; where it cannot be put back, the
    // failure names the mount. The mount is made at the move's own rename. "a real mount" needs
    // mount rights; "the table tells" stands in for one through the mount table read instead.
    void aMountMadeDuringTheMoveSendsItBack_data()
    {
        QTest::addColumn<bool>("realMount");
        QTest::addColumn<bool>("readBetween"); // another look at the mounts reads the change before the rename
        QTest::addColumn<bool>("nameTaken");   // something takes the folder's name once it has left
        QTest::addColumn<QString>("reason");   // "<landed>": where it lay in the Trash; "<junk>": its place
        const auto held = [](const QString &folder) {
            return "it holds \"" + folder
                   + "/docs\", a mount point: what is mounted there is not part of it, and "
                     "emptying the Trash would delete it.";
        };
        QTest::newRow("a real mount") << true << false << false
                                      << "it changed while it was being moved, and was put back where it was: "
                                             + held("<junk>");
        // The rename moves the mount's point without the system telling a change: the table read
        // before it names the mount where it was.
        QTest::newRow("a real mount, its change read before the rename")
            << true << true << false
            << "it changed while it was being moved, and was put back where it was: " + held("<junk>");
        // The table read instead still tells the mount where the folder landed.
        QTest::newRow("the table tells") << false << false << false
                                         << "it changed while it was being moved, and was put back where it was: "
                                                + held("<landed>");
        QTest::newRow("its name taken meanwhile")
            << false << false << true
            << "it changed while it was being moved and now lies in the Trash at \"<landed>\", where it cannot stay "
               "(it cannot be put back: File exists): "
                   + held("<landed>");
    }
    void aMountMadeDuringTheMoveSendsItBack()
    {
        QFETCH(bool, realMount);
        QFETCH(bool, readBetween);
        QFETCH(bool, nameTaken);
        QFETCH(QString, reason);
        if (!SORVANE_LINUX_CALLS)
            QSKIP("the move's rename is the system's exclusive one only where the system has it");
        TestHome home;
        const QString junk = home.filePath("Library/Caches/junk");
        QVERIFY(TestFiles::write(junk + "/cache.db", "cache"));
        QVERIFY(TestFiles::write(home.filePath("Documents/thesis.txt"), "the thesis"));
        QVERIFY(TestFiles::makeDir(junk + "/docs"));
        const QString files = Platform::homeTrashFilesFolder();
        QVERIFY(TestFiles::makeDir(files));
        const QString landed = files + "/junk";
        const QString table = home.filePath("mountinfo");
        // The table as the system tells it now, and as it would after a mount inside the folder
        // that landed in the Trash.
        const QByteArray system = TestFiles::read("/proc/self/mountinfo");
        const std::optional<Platform::MountTable::Status> ground =
            Platform::MountTable::statusAt(AT_FDCWD, QFile::encodeName(files));
        QVERIFY(!system.isEmpty() && ground);
        const QByteArray mounted = system + "99999 " + QByteArray::number(ground->mountId) + " 0:99999 / "
                                   + QFile::encodeName(landed) + "/docs rw - tmpfs tmpfs rw\n";
        const auto tryIt = [&](QString *whyNot) -> QByteArray {
            bool first = true;
            Platform::FileSystemCalls calls;
            calls.exclusiveRename = [&](int fromFd, const char *from, int toFd, const char *to) {
                const bool moving = first;
                first = false;
                if (moving
                    && (realMount ? !OwnMounts::bind(home.filePath("Documents"), junk + "/docs", whyNot)
                                  : !TestFiles::write(table, mounted)))
                    return -1;
                if (moving && readBetween)
                    Platform::MountTable::watched();
                const int renamed = int(::syscall(SYS_renameat2, fromFd, from, toFd, to, 1 /* no replace */));
                if (moving && renamed == 0 && nameTaken && !TestFiles::write(junk, "taken"))
                    return -1;
                return renamed;
            };
            const ScopedFileSystemCalls scoped(calls);
            QString error;
            const bool moved = Platform::moveToTrash(junk, nullptr, &error);
            return QByteArray::number(moved) + '|' + error.toUtf8();
        };
        QByteArray answer;
        if (realMount) {
            const OwnMounts trial(tryIt);
            if (trial.outcome() == OwnMounts::Outcome::skipped)
                QSKIP(qPrintable(trial.whyNot()));
            QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
            answer = trial.answer();
        } else {
            QVERIFY(TestFiles::write(table, system));
            Platform::MountTable::setSourceForTesting(table);
            const auto restore = qScopeGuard([] { Platform::MountTable::setSourceForTesting(QString()); });
            QString whyNot;
            answer = tryIt(&whyNot);
            QVERIFY2(whyNot.isEmpty(), qPrintable(whyNot));
        }
        QCOMPARE(QString::fromUtf8(answer), "0|Cannot move \"" + junk + "\" to the Trash: "
                                                + QString(reason).replace("<landed>", landed).replace("<junk>", junk));
        QCOMPARE(TestFiles::read(home.filePath("Documents/thesis.txt")), QByteArray("the thesis"));
        const QString holder = nameTaken ? landed : junk;
        QCOMPARE(TestFiles::read(holder + "/cache.db"), QByteArray("cache"));
        QCOMPARE(QDir(files).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 nameTaken ? QStringList{"junk"} : QStringList());
        QCOMPARE(QDir(home.dataHome() + "/Trash/info").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 nameTaken ? QStringList{"junk.trashinfo"} : QStringList());
    }

    // A file shown over another file is a mount point as a folder is, told as one rather than
    // left to the system's refusal: of another file system, or of the same one, where only the
    // mount it lies on differs.
    void aFileMountedOverAFileIsAMountPoint_data()
    {
        QTest::addColumn<bool>("sameFileSystem");
        QTest::newRow("of the same file system") << true;
        QTest::newRow("of a small disk") << false;
    }
    void aFileMountedOverAFileIsAMountPoint()
    {
        QFETCH(bool, sameFileSystem);
        if (sameFileSystem && !SORVANE_LINUX_CALLS)
            QSKIP("without the system's mount table, only a mount of another device shows");
        TestHome home;
        const QString item = home.filePath("Library/Caches/cache.db");
        const QString shown = home.filePath("Documents/thesis.txt");
        QVERIFY(TestFiles::write(item, "cache"));
        QVERIFY(TestFiles::write(shown, "the thesis"));
        const QString disk = home.filePath("disk");
        QVERIFY(TestFiles::makeDir(disk));
        const OwnMounts trial([&](QString *whyNot) {
            const bool mounted = sameFileSystem ? OwnMounts::bind(shown, item, whyNot)
                                                : OwnMounts::mountSmallDisk(disk, whyNot)
                                                      && TestFiles::write(disk + "/other.txt", "other")
                                                      && OwnMounts::bind(disk + "/other.txt", item, whyNot);
            if (!mounted)
                return QByteArray();
            QString error;
            return Platform::moveToTrash(item, nullptr, &error) ? QByteArray() : error.toUtf8();
        });
        if (trial.outcome() == OwnMounts::Outcome::skipped)
            QSKIP(qPrintable(trial.whyNot()));
        QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
        QCOMPARE(QString::fromUtf8(trial.answer()),
                 "Cannot move \"" + item
                     + "\" to the Trash: it is a mount point: what is mounted there is not part of it.");
        QCOMPARE(TestFiles::read(shown), QByteArray("the thesis"));
        QCOMPARE(TestFiles::read(item), QByteArray("cache"));
    }

    // Where the mounts below a folder cannot be known, the folder stays, with why; a file, which
    // nothing lies below, goes. Where the system keeps a mount table, a table that cannot be read
    // whole is such a case; elsewhere the walk below the folder gives up past its bounds.
    void foldersStayWhereTheMountsCannotBeKnown_data()
    {
        QTest::addColumn<QString>("table");  // the mount table read instead: "missing", "too large" or none
        QTest::addColumn<int>("levels");     // folders nested in the item
        QTest::addColumn<bool>("onLinux");   // whether the case is one where the system keeps a table
        QTest::addColumn<QString>("reason"); // a part of it; empty: the item goes
        QTest::newRow("no mount table") << "missing" << 1 << true << "cannot be opened";
        QTest::newRow("a table larger than any") << "too large" << 1 << true << "is larger than";
        QTest::newRow("a file goes all the same") << "missing" << 0 << true << "";
        QTest::newRow("folders deeper than the walk looks") << "" << 300 << false << "levels deep";
        QTest::newRow("folders the walk sees whole") << "" << 50 << false << "";
    }
    void foldersStayWhereTheMountsCannotBeKnown()
    {
        QFETCH(QString, table);
        QFETCH(int, levels);
        QFETCH(bool, onLinux);
        QFETCH(QString, reason);
        if (onLinux != bool(SORVANE_LINUX_CALLS))
            QSKIP(onLinux ? "this system keeps no mount table" : "the mount table tells, and no walk is made");
        TestHome home;
        QString item = home.filePath("Library/Caches/item");
        QString file = item;
        for (int level = 0; level < levels; ++level)
            file += "/f";
        QVERIFY(TestFiles::write(levels == 0 ? item : file + "/x", "x"));
        if (!table.isEmpty()) {
            const QString source = home.filePath("mountinfo");
            if (table == "too large")
                QVERIFY(TestFiles::write(source, QByteArray(4 * 1024 * 1024 + 1, ' ')));
            Platform::MountTable::setSourceForTesting(source);
        }
        const auto restore = qScopeGuard([] { Platform::MountTable::setSourceForTesting(QString()); });
        QString error;
        const bool moved = Platform::moveToTrash(item, nullptr, &error);
        QCOMPARE(moved, reason.isEmpty());
        if (moved)
            return;
        QVERIFY2(error.startsWith("Cannot move \"" + item
                                  + "\" to the Trash: it is a folder, and whether a mount lies inside it cannot be "
                                    "known: ")
                     && error.contains(reason),
                 qPrintable(error));
        QVERIFY(QFileInfo::exists(item));
    }
};

QTEST_GUILESS_MAIN(tst_Trash)
#include "tst_Trash.moc"
