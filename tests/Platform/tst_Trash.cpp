/*
 * Tests Platform::moveToTrash and the home Trash location functions inside a TestHome, a temporary
 * home whose data folder holds the Trash. A trashed item must be gone from its path, appear under
 * Trash/files at the path returned through the out parameter, and get a .trashinfo file under
 * Trash/info. The rows cover folders, a data folder not yet made, two items of the same name,
 * names near the length limit, Trash parts blocked by plain files, a missing item, and
 * XDG_DATA_HOME set or unset. After a failure the item stays where it was.
 */
#include "Platform/Trash.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

class TestTrash : public QObject
{
    Q_OBJECT
private slots:
    void itemLandsInTheHomeTrash_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("dataFolderMissing");
        QTest::newRow("file") << "Downloads/setup.dmg" << false << false;
        QTest::newRow("folder with content") << "Projects/Old App" << true << false;
        // Removing .local takes the data folder with it, so the Trash's parent folders must be
        // made on the way.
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
        QVERIFY2(Platform::moveToTrash(path, &trashed, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(path));
        const QString name = QFileInfo(path).fileName();
        const QString trashRoot = home.dataHome() + "/Trash";
        // The first item of a name keeps that name inside the Trash.
        QCOMPARE(trashed, trashRoot + "/files/" + name);
        QVERIFY(QFileInfo::exists(isFolder ? trashed + "/inner/file.txt" : trashed));
        // The info file is named after the trashed name plus ".trashinfo".
        const QByteArray info = TestFiles::read(trashRoot + "/info/" + name + ".trashinfo");
        QVERIFY2(info.contains("[Trash Info]"), info.constData());
        QVERIFY2(info.contains("DeletionDate="), info.constData());
    }

    void sameNameTwiceKeepsBoth()
    {
        TestHome home;
        QVERIFY(TestFiles::write(home.filePath("a/report.txt"), "first"));
        QVERIFY(TestFiles::write(home.filePath("b/report.txt"), "second"));
        QString first, second;
        QVERIFY(Platform::moveToTrash(home.filePath("a/report.txt"), &first));
        QVERIFY(Platform::moveToTrash(home.filePath("b/report.txt"), &second));
        // The second item of the same name is given another name, and reading both back shows
        // which content went where.
        QVERIFY(first != second);
        QCOMPARE(TestFiles::read(first), QByteArray("first"));
        QCOMPARE(TestFiles::read(second), QByteArray("second"));
    }

    // Names near the file system's limit leave no room for the ".trashinfo" of the desktop
    // Trash; they still go to the Trash, under a shortened unique name, with the full original
    // path in the info file.
    void longNamesLandInTheTrash_data()
    {
        QTest::addColumn<QString>("name");
        // 246 letters plus ".txt" is 250 bytes; adding ".trashinfo" (10 bytes) would give 260,
        // past the 255-byte name limit common to Linux file systems.
        QTest::newRow("ascii, 250 bytes") << QString(246, u'a') + ".txt";
        // U+00E9 takes two bytes in UTF-8, so 127 of them make 254 bytes.
        QTest::newRow("two-byte letters, 254 bytes") << QString(127, QChar(0x00E9));
    }
    void longNamesLandInTheTrash()
    {
        QFETCH(QString, name);
        TestHome home;
        // The same long name in two folders checks that the shortened names still differ.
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
        // The info file follows the shortened name in the Trash, not the original one.
        const QByteArray info = TestFiles::read(home.dataHome() + "/Trash/info/"
                                                + QFileInfo(trashedFirst).fileName() + ".trashinfo");
        // Path= holds the full original path, percent-encoded with "/" left as it is.
        QVERIFY2(info.contains("Path=" + QUrl::toPercentEncoding(first, "/")), info.constData());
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
        // A plain file stands where the Trash, its files folder or its info folder should be.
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
        // An empty path must fail as well as a missing file.
        QTest::newRow("empty path") << "";
    }
    void missingItemFails()
    {
        QFETCH(QString, relative);
        TestHome home;
        // An empty row gives a null QString rather than the home folder's path.
        const QString path = relative.isEmpty() ? QString() : home.filePath(relative);
        QString trashed = "unchanged", error;
        QVERIFY(!Platform::moveToTrash(path, &trashed, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(trashed, QStringLiteral("unchanged"));
        // A failed move must not create the Trash folders.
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
        // With XDG_DATA_HOME unset, the Trash is expected under .local/share in the home folder.
        const QString trash = home.filePath(dataHome.isEmpty() ? ".local/share" : dataHome) + "/Trash";
        QCOMPARE(Platform::homeTrashFolder(), trash);
        QCOMPARE(Platform::homeTrashFilesFolder(), trash + "/files");
        QVERIFY(!QFileInfo::exists(trash)); // only tells where
        QVERIFY(TestFiles::write(home.filePath("Desktop/old.txt"), "old"));
        QString trashed, error;
        QVERIFY2(Platform::moveToTrash(home.filePath("Desktop/old.txt"), &trashed, &error), qPrintable(error));
        // Where the item actually lands must be the folder that homeTrashFilesFolder() reports.
        QCOMPARE(QFileInfo(trashed).absolutePath(), Platform::homeTrashFilesFolder());
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_Trash.moc"
