#include "OwnMounts.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Mounts/MountTable.h"
#include "Platform/Walks/DeepSizeWalk.h"
#include "TestHome.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if SORVANE_LINUX_CALLS
#include <sys/sysmacros.h>
#endif

namespace {

// "major:minor", as the table names the file system of a device.
QByteArray fileSystemOf(quint64 device)
{
#if SORVANE_LINUX_CALLS
    return QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
#else
    return QByteArray::number(device);
#endif
}

}

// Where the mounts of a process show the folders of its file systems, from a table in the
// kernel's own form: which file system and which path on it a folder is, and where else the
// folders holding it, or lying inside it, can be reached.
class tst_MountTable : public QObject
{
    Q_OBJECT

private slots:
    void placeOf_data();
    void placeOf();
    void holdersAndInside_data();
    void holdersAndInside();
    void thisProcessTableKnowsItsRoot();
    void typeOfAFileSystem();
    void mountedAtOrBelow_data();
    void mountedAtOrBelow();
    void tableThatCannotBeKnown_data();
    void tableThatCannotBeKnown();
    void tableIsReadAgainOnlyAfterAChange();
    void everyReaderTakesTheTestTable();

private:
    // The root file system (254:0) at "/", shown again by bind mounts: its folder
    // /home/u/Library/Caches/hb/inner at /home/u/bm2 (with a small disk mounted over that later,
    // at the very same place), the home folder at a mount point with a space, and Documents/sub
    // inside the Caches; a removable disk (0:50) at /mnt/usb whose Backups folder shows at
    // /home/u/dest. The last line is cut short.
    const QByteArray m_table = "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                               "40 27 254:0 /home/u/Library/Caches/hb/inner /home/u/bm2 rw shared:7 - ext4 /dev/vda "
                               "rw\n"
                               "41 27 0:50 / /mnt/usb rw,nosuid - vfat /dev/sdb1 rw\n"
                               "42 27 254:0 /home/u /mnt/home\\040copy rw - ext4 /dev/vda rw\n"
                               "43 41 0:50 /Backups /home/u/dest rw - vfat /dev/sdb1 rw\n"
                               "44 40 0:60 / /home/u/bm2 rw - tmpfs tmpfs rw\n"
                               "45 27 254:0 /home/u/Documents/sub /home/u/Library/Caches/kmount rw - ext4 /dev/vda rw\n"
                               "46 27 254:0 /home/u/Library/Caches/hb/inner/deeper /srv/deeper rw - ext4 /dev/vda rw\n"
                               "47 27 254:0 /home/u/Documents /home/u/cut";
};

void tst_MountTable::placeOf_data()
{
    QTest::addColumn<QString>("realPath");
    QTest::addColumn<quint64>("mountId");
    QTest::addColumn<QString>("place"); // "file system path", empty for none

    QTest::newRow("a bind mount's root") << "/home/u/bm2" << quint64(40) << "254:0 /home/u/Library/Caches/hb/inner";
    QTest::newRow("below a bind mount") << "/home/u/bm2/a/b" << quint64(40)
                                        << "254:0 /home/u/Library/Caches/hb/inner/a/b";
    QTest::newRow("the mount over it, at the same place, told by its id")
        << "/home/u/bm2/a" << quint64(44) << "0:60 /a";
    QTest::newRow("a space in the mount point")
        << "/mnt/home copy/Documents" << quint64(42) << "254:0 /home/u/Documents";
    QTest::newRow("the root file system") << "/home/u/Documents" << quint64(27) << "254:0 /home/u/Documents";
    QTest::newRow("the root folder") << "/" << quint64(27) << "254:0 /";
    QTest::newRow("a path its mount does not show") << "/elsewhere" << quint64(40) << "";
    QTest::newRow("a name that merely starts alike") << "/home/u/bm22" << quint64(40) << "";
    QTest::newRow("a mount not listed") << "/home/u" << quint64(99) << "";
    QTest::newRow("a line cut short is not read") << "/home/u/cut" << quint64(47) << "";
}

void tst_MountTable::placeOf()
{
    QFETCH(QString, realPath);
    QFETCH(quint64, mountId);
    QFETCH(QString, place);
    const std::optional<Platform::MountTable::Place> found =
        Platform::MountTable::parse(m_table).placeOf(realPath, mountId);
    QCOMPARE(found ? QString::fromLatin1(found->fileSystem) + u' ' + found->path : QString(), place);
}

void tst_MountTable::holdersAndInside_data()
{
    QTest::addColumn<QString>("place");       // "file system path"
    QTest::addColumn<QStringList>("holders"); // "mount id path", in the table's order
    QTest::addColumn<QStringList>("inside");

    QTest::newRow("a folder shown by a bind mount") << "254:0 /home/u/Library/Caches/hb/inner"
                                                    << QStringList{"27 /",
                                                                   "27 /home",
                                                                   "27 /home/u",
                                                                   "27 /home/u/Library",
                                                                   "27 /home/u/Library/Caches",
                                                                   "27 /home/u/Library/Caches/hb",
                                                                   "42 /mnt/home copy",
                                                                   "42 /mnt/home copy/Library",
                                                                   "42 /mnt/home copy/Library/Caches",
                                                                   "42 /mnt/home copy/Library/Caches/hb"}
                                                    << QStringList{"46 /srv/deeper"};
    QTest::newRow("a folder with a part of it shown elsewhere")
        << "254:0 /home/u/Documents" << QStringList{"27 /", "27 /home", "27 /home/u", "42 /mnt/home copy"}
        << QStringList{"45 /home/u/Library/Caches/kmount"};
    QTest::newRow("a folder of another disk") << "0:50 /Backups" << QStringList{"41 /mnt/usb"} << QStringList();
    QTest::newRow("a disk's own root") << "0:50 /" << QStringList() << QStringList{"43 /home/u/dest"};
    QTest::newRow("a file system not mounted") << "0:77 /a/b" << QStringList() << QStringList();
}

void tst_MountTable::holdersAndInside()
{
    QFETCH(QString, place);
    QFETCH(QStringList, holders);
    QFETCH(QStringList, inside);
    const Platform::MountTable table = Platform::MountTable::parse(m_table);
    const Platform::MountTable::Place at{place.section(u' ', 0, 0).toLatin1(), place.section(u' ', 1)};
    const auto texts = [](const QList<Platform::MountTable::Shown> &shown) {
        QStringList out;
        for (const Platform::MountTable::Shown &folder : shown)
            out << QString::number(folder.mountId) + u' ' + folder.path;
        return out;
    };
    QCOMPARE(texts(table.holdersOf(at)), holders);
    QCOMPARE(texts(table.mountedInside(at)), inside);
}

// The table read from the system, within its bound: the root folder has its place there. The
// portable build knows no mounts, and decides by the paths and the walk up alone.
void tst_MountTable::thisProcessTableKnowsItsRoot()
{
    const Platform::MountTable::Snapshot snapshot = Platform::MountTable::watched();
    const Platform::MountTable &table = *snapshot.table;
    const std::optional<Platform::MountTable::Status> root = Platform::MountTable::statusAt(AT_FDCWD, "/");
    if (!SORVANE_LINUX_CALLS) {
        QVERIFY(table.isEmpty());
        QVERIFY(!root);
        return;
    }
    QVERIFY(root);
    const std::optional<Platform::MountTable::Place> place = table.placeOf("/", root->mountId);
    QVERIFY(place);
    QVERIFY(place->path.startsWith(u'/'));
}

// The kind of a file system comes after the separator, however many optional fields stand
// before it; one not mounted, or known only from a line cut short, has none.
void tst_MountTable::typeOfAFileSystem()
{
    const Platform::MountTable table =
        Platform::MountTable::parse(m_table + "\n48 27 0:5 / /dev rw,nosuid shared:2 shared:9 - devtmpfs udev rw\n");
    QCOMPARE(table.typeOf("254:0"), QByteArray("ext4"));
    QCOMPARE(table.typeOf("0:60"), QByteArray("tmpfs"));
    QCOMPARE(table.typeOf("0:5"), QByteArray("devtmpfs"));
    QCOMPARE(table.typeOf("9:9"), QByteArray());
}

// Where each mount point lies, as its parent mount's file system knows it: a folder holds the
// mounts made on it through any mount of its file system. The root file system (254:0) shows
// Documents a second time inside the Caches (40), and the whole home folder at /mnt/home (42),
// through which a small disk is mounted in the Caches (43); another small disk sits on the bind
// of Documents (44), and a removable disk (41) has a folder of the root file system bound inside
// it (45).
void tst_MountTable::mountedAtOrBelow_data()
{
    QTest::addColumn<QString>("place"); // "file system path"
    QTest::addColumn<QString>("held");  // the ids of the mounts held, in the table's order

    QTest::newRow("a cache folder holding a bind of Documents, with the disk on it")
        << "254:0 /home/u/Library/Caches/junk"
        << "40 44";
    QTest::newRow("and one holding a disk mounted through the other view") << "254:0 /home/u/Library/Caches"
                                                                           << "40 43 44";
    QTest::newRow("the mount point itself") << "254:0 /home/u/Library/Caches/junk/docs"
                                            << "40 44";
    QTest::newRow("Documents, where a disk sits on its bind") << "254:0 /home/u/Documents"
                                                              << "44";
    QTest::newRow("the home folder holds them all") << "254:0 /home/u"
                                                    << "40 43 44";
    QTest::newRow("the root of the removable disk") << "0:50 /"
                                                    << "45";
    QTest::newRow("a sibling whose name starts alike") << "254:0 /home/u/Library/Caches/junk2"
                                                       << "";
    QTest::newRow("a folder holding no mount") << "254:0 /srv"
                                               << "";
    QTest::newRow("a file system not mounted") << "9:9 /"
                                               << "";
}

void tst_MountTable::mountedAtOrBelow()
{
    QFETCH(QString, place);
    QFETCH(QString, held);
    const Platform::MountTable table = Platform::MountTable::parse(
        "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "40 27 254:0 /home/u/Documents /home/u/Library/Caches/junk/docs rw - ext4 /dev/vda rw\n"
        "41 27 0:50 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
        "42 27 254:0 /home/u /mnt/home rw - ext4 /dev/vda rw\n"
        "43 42 0:60 / /mnt/home/Library/Caches/tmp rw - tmpfs tmpfs rw\n"
        "44 40 0:61 / /home/u/Library/Caches/junk/docs/sub rw - tmpfs tmpfs rw\n"
        "45 41 254:0 /srv /mnt/usb/srv rw - ext4 /dev/vda rw\n");
    const Platform::MountTable::Place at{place.section(u' ', 0, 0).toLatin1(), place.section(u' ', 1)};
    QStringList ids;
    for (const Platform::MountTable::Mount &mount : table.mountedAtOrBelow(at))
        ids << QString::number(mount.id);
    QCOMPARE(ids.join(u' '), held);
}

// A table that cannot be read whole is not one to decide by: it is unknown, with the reason,
// never a part of it taken for the whole.
void tst_MountTable::tableThatCannotBeKnown_data()
{
    QTest::addColumn<QString>("source"); // "missing", "pipe", "folder", "too large" or "whole"
    QTest::addColumn<QString>("why");    // a part of the reason; empty: known

    QTest::newRow("missing") << "missing"
                             << "cannot be opened";
    QTest::newRow("a named pipe") << "pipe"
                                  << "is not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "is not a regular file";
    QTest::newRow("larger than any table") << "too large"
                                           << "is larger than";
    QTest::newRow("read whole") << "whole"
                                << "";
}

void tst_MountTable::tableThatCannotBeKnown()
{
    QFETCH(QString, source);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("mountinfo");
    const QByteArray line = "27 1 254:0 / / rw - ext4 /dev/vda rw\n";
    if (source == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (source == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (source == "too large")
        QVERIFY(TestFiles::write(path, line.repeated(4 * 1024 * 1024 / line.size() + 1)));
    else if (source == "whole")
        QVERIFY(TestFiles::write(path, line.repeated(1000)));
    Platform::MountTable::setSourceForTesting(path);
    const auto restore = qScopeGuard([] { Platform::MountTable::setSourceForTesting(QString()); });
    const Platform::MountTable::Snapshot snapshot = Platform::MountTable::watched();
    QVERIFY(snapshot.table);
    QCOMPARE(snapshot.known, why.isEmpty());
    QVERIFY2(snapshot.whyUnknown.contains(why), qPrintable(snapshot.whyUnknown));
    QCOMPARE(snapshot.table->isEmpty(), !why.isEmpty());
}

// The system's table is read once, and again only after the system tells a change: a mount made
// since is in the next one.
void tst_MountTable::tableIsReadAgainOnlyAfterAChange()
{
    if (!SORVANE_LINUX_CALLS)
        QSKIP("this system tells no mount table");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString point = dir.filePath("point");
    QVERIFY(QDir().mkdir(point));
    const OwnMounts trial([&](QString *whyNot) {
        const Platform::MountTable::Snapshot first = Platform::MountTable::watched();
        const Platform::MountTable::Snapshot unchanged = Platform::MountTable::watched();
        if (!OwnMounts::mountSmallDisk(point, whyNot))
            return QByteArray();
        const Platform::MountTable::Snapshot changed = Platform::MountTable::watched();
        const std::optional<Platform::MountTable::Status> status =
            Platform::MountTable::statusAt(AT_FDCWD, QFile::encodeName(point));
        const bool listed = status && changed.table->placeOf(point, status->mountId).has_value();
        return QByteArray::number(first.known) + QByteArray::number(unchanged.generation == first.generation)
               + QByteArray::number(changed.generation != first.generation) + QByteArray::number(listed);
    });
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    QCOMPARE(trial.answer(), QByteArray("1111"));
}

// Every reader of the table learns it from one place, the test's source included: a memory
// disk the table calls the kernel's device files is one no size walk enters.
void tst_MountTable::everyReaderTakesTheTestTable()
{
    if (!SORVANE_LINUX_CALLS)
        QSKIP("this system tells no mount table");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString memory = "/dev/shm";
    const std::optional<Platform::MountTable::Status> status = Platform::MountTable::statusAt(AT_FDCWD, "/dev/shm");
    const Platform::MountTable::Snapshot system = Platform::MountTable::watched();
    if (!status || system.table->typeOf(fileSystemOf(status->id.device)) != "tmpfs")
        QSKIP("no memory disk at /dev/shm");
    QVERIFY(!Platform::DeepSizeWalk::isOnVirtualFileSystem(memory));
    const QString source = dir.filePath("mountinfo");
    QVERIFY(TestFiles::write(source, "1 0 " + fileSystemOf(status->id.device) + " / /dev/shm rw - devtmpfs udev rw\n"));
    Platform::MountTable::setSourceForTesting(source);
    const auto restore = qScopeGuard([] { Platform::MountTable::setSourceForTesting(QString()); });
    QVERIFY(Platform::DeepSizeWalk::isOnVirtualFileSystem(memory));
}

QTEST_GUILESS_MAIN(tst_MountTable)
#include "tst_MountTable.moc"
