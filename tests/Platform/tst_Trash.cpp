#include "Platform/Trash.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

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
        QCOMPARE(trashed, trashRoot + "/files/" + name);
        QVERIFY(QFileInfo::exists(isFolder ? trashed + "/inner/file.txt" : trashed));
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
        QVERIFY(first != second);
        QCOMPARE(TestFiles::read(first), QByteArray("first"));
        QCOMPARE(TestFiles::read(second), QByteArray("second"));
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
};

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_Trash.moc"
