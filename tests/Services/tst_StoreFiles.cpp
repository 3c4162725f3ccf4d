#include "Services/StoreFiles.h"
#include "TestHome.h"

#include <QFile>
#include <QTest>

#include <cstdio>

class tst_StoreFiles : public QObject
{
    Q_OBJECT
private slots:
    // Made a piece at a time, the file's digest is that of its bytes, and a difference anywhere
    // counts, past the first piece too.
    void fileDigestComparesEveryByte_data()
    {
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QByteArray>("known");
        QTest::addColumn<bool>("same");
        const QByteArray large(200 * 1024, 'x');
        QTest::newRow("the same") << QByteArray("{\"a\" : 1}") << QByteArray("{\"a\" : 1}") << true;
        QTest::newRow("one byte differs") << QByteArray("{\"a\" : 1}") << QByteArray("{\"a\" : 2}") << false;
        QTest::newRow("shorter on disk") << QByteArray("{\"a\"") << QByteArray("{\"a\" : 1}") << false;
        QTest::newRow("longer on disk") << QByteArray("{\"a\" : 1}  ") << QByteArray("{\"a\" : 1}") << false;
        QTest::newRow("large, the same") << large << large << true;
        QTest::newRow("large, last byte differs") << large << QByteArray(large).replace(large.size() - 1, 1, "y")
                                                  << false;
    }
    void fileDigestComparesEveryByte()
    {
        QFETCH(QByteArray, onDisk);
        QFETCH(QByteArray, known);
        QFETCH(bool, same);
        TestHome home;
        const QString path = home.filePath("config.json");
        QVERIFY(TestFiles::write(path, onDisk));
        const std::optional<QByteArray> digest = StoreFiles::digestOfFile(path);
        QVERIFY(digest);
        QCOMPARE(*digest, StoreFiles::digestOf(onDisk));
        QCOMPARE(*digest == StoreFiles::digestOf(known), same);
        QVERIFY(!StoreFiles::digestOfFile(home.filePath("missing.json")));
    }

    // The stamp follows the file at the name: the same file keeps it, a file put in its place
    // (as every save does) or a change in place moves it, and one taken just after a change
    // says it cannot vouch for the file alone.
    void stampTellsAChangedFile()
    {
        TestHome home;
        const QString path = home.filePath("config.json");
        QVERIFY(!StoreFiles::stampOf(path));
        QVERIFY(TestFiles::write(path, "one"));

        QByteArray bytes;
        std::optional<StoreFiles::FileStamp> read;
        QCOMPARE(StoreFiles::readFile(path, &bytes, &read), StoreFiles::ReadResult::read);
        QCOMPARE(bytes, QByteArray("one"));
        QVERIFY(read && read->racy);
        QCOMPARE(StoreFiles::stampOf(path), read);

        const QString other = home.filePath("other.json");
        QVERIFY(TestFiles::write(other, "one"));
        QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        QVERIFY(StoreFiles::stampOf(path) != read);

        const std::optional<StoreFiles::FileStamp> replaced = StoreFiles::stampOf(path);
        QVERIFY(TestFiles::write(path, "two, longer"));
        QVERIFY(StoreFiles::stampOf(path) != replaced);
    }
};

QTEST_GUILESS_MAIN(tst_StoreFiles)
#include "tst_StoreFiles.moc"
