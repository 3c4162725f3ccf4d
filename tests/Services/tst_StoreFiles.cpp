#include "HostileFile.h"
#include "Platform/Files/MoveItem.h"
#include "Services/StoreFiles.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(StoreFiles::ReadResult)

using HostileFile::makeLink;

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
        QTest::newRow("large, last byte differs")
            << large << QByteArray(large).replace(large.size() - 1, 1, "y") << false;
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

    // Only a regular file of bounded size is read: a pipe would block the open for ever, a
    // device or an endless file would be read until memory runs out. Nothing here waits.
    void onlyBoundedRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<StoreFiles::ReadResult>("result");
        QTest::newRow("regular file") << "file" << StoreFiles::ReadResult::read;
        QTest::newRow("nothing") << "" << StoreFiles::ReadResult::missing;
        QTest::newRow("named pipe") << "pipe" << StoreFiles::ReadResult::refused;
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << StoreFiles::ReadResult::refused;
        QTest::newRow("link to a named pipe") << "link to a pipe" << StoreFiles::ReadResult::refused;
        QTest::newRow("folder") << "folder" << StoreFiles::ReadResult::refused;
        QTest::newRow("loop of links") << "loop of links" << StoreFiles::ReadResult::refused;
        QTest::newRow("file past the bound") << "file past the bound" << StoreFiles::ReadResult::refused;
        QTest::newRow("dangling link") << "dangling link" << StoreFiles::ReadResult::unreadable;
    }
    void onlyBoundedRegularFilesAreRead()
    {
        QFETCH(QString, what);
        QFETCH(StoreFiles::ReadResult, result);
        TestHome home;
        const QString path = home.filePath("config.json");
        if (!what.isEmpty())
            QVERIFY(HostileFile::place(what, path, StoreFiles::kReadLimit));
        QByteArray bytes;
        QString refusal;
        QCOMPARE(StoreFiles::readFile(path, &bytes, nullptr, &refusal), result);
        QCOMPARE(StoreFiles::digestOfFile(path).has_value(), result == StoreFiles::ReadResult::read);
        if (result == StoreFiles::ReadResult::refused) {
            QVERIFY(bytes.isEmpty());
            QVERIFY2(refusal.contains(path)
                         && (refusal.contains("not a regular file") || refusal.contains("larger than")),
                     qPrintable(refusal));
        }
    }

    // A configuration written for the first time (the window's first save, beside a move that
    // reads it) appears at its name between any two looks: it is read, or not there yet — never
    // taken for a link that leads nowhere, which would leave what must stay unknown.
    void aFileThatAppearsWhileOpenedIsReadOrMissing()
    {
        TestHome home;
        const QString path = home.filePath("config.json");
        const QString written = home.filePath("config.json.new");
        const QByteArray pathName = QFile::encodeName(path);
        const QByteArray writtenName = QFile::encodeName(written);
        std::atomic<int> round = 0;
        std::atomic<bool> stop = false;
        std::thread writer([&] {
            for (int done = 0; !stop.load();) {
                if (round.load() == done) {
                    std::this_thread::yield();
                    continue;
                }
                ++done;
                ::rename(writtenName.constData(), pathName.constData());
            }
        });
        const auto joined = qScopeGuard([&] {
            stop = true;
            writer.join();
        });
        int seenMissing = 0;
        int seenRead = 0;
        for (int i = 1; i <= 3000; ++i) {
            QFile::remove(path);
            QVERIFY(TestFiles::write(written, "{}"));
            round = i;
            QByteArray bytes;
            QString refusal;
            const StoreFiles::ReadResult got = StoreFiles::readFile(path, &bytes, nullptr, &refusal);
            if (got == StoreFiles::ReadResult::missing) {
                ++seenMissing;
            } else {
                QVERIFY2(got == StoreFiles::ReadResult::read, qPrintable(refusal));
                QCOMPARE(bytes, QByteArray("{}"));
                ++seenRead;
            }
            while (QFileInfo::exists(written))
                std::this_thread::yield();
        }
        QCOMPARE(seenMissing + seenRead, 3000);
    }

    // The bound is hundreds of megabytes, a store's file a few kilobytes: a file is read whole,
    // in one piece or in many, into room for what it holds and never into room for the bound.
    void aFileTakesRoomForWhatItHolds_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("a few kilobytes") << 3000;
        QTest::newRow("several pieces") << 200 * 1024 + 7;
    }
    void aFileTakesRoomForWhatItHolds()
    {
        QFETCH(int, size);
        TestHome home;
        const QString path = home.filePath("config.json");
        QByteArray onDisk(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            onDisk[i] = char('a' + i % 26);
        QVERIFY(TestFiles::write(path, onDisk));
        QByteArray bytes;
        QCOMPARE(StoreFiles::readFile(path, &bytes), StoreFiles::ReadResult::read);
        QCOMPARE(bytes, onDisk);
        QVERIFY2(bytes.capacity() <= 2 * size + 64 * 1024, qPrintable(QString::number(bytes.capacity())));
    }

    // Keeping a file aside never replaces what stands at the chosen name, nor writes through a
    // link there: it takes the next number.
    void keepingAsideTakesTheNextFreeName_data()
    {
        QTest::addColumn<QString>("atName");
        QTest::newRow("a file") << "file";
        QTest::newRow("a link leading outside") << "link out";
        QTest::newRow("a dangling link leading outside") << "dangling link out";
        QTest::newRow("a folder") << "folder";
    }
    void keepingAsideTakesTheNextFreeName()
    {
        QFETCH(QString, atName);
        TestHome home;
        const QDateTime now(QDate(2026, 12, 14), QTime(17, 0, 1), Qt::UTC);
        const QString path = home.filePath("data/activity.json");
        const QString taken = path + ".full-20261214-170001";
        const QString outside = home.filePath("outside/precious.txt");
        QVERIFY(TestFiles::write(path, "the log"));
        QVERIFY(TestFiles::write(outside, "precious"));
        if (atName == "file")
            QVERIFY(TestFiles::write(taken, "kept before"));
        else if (atName == "link out")
            QVERIFY(makeLink(outside, taken));
        else if (atName == "dangling link out")
            QVERIFY(makeLink(home.filePath("outside/new.txt"), taken));
        else
            QVERIFY(QDir().mkpath(taken));

        QString error;
        QCOMPARE(StoreFiles::keepAside(path, now, &error, "full"), std::optional<QString>(taken + "-2"));
        QCOMPARE(TestFiles::read(taken + "-2"), QByteArray("the log"));
        QCOMPARE(TestFiles::read(outside), QByteArray("precious"));
        QVERIFY(!QFileInfo::exists(home.filePath("outside/new.txt")));
        QVERIFY(!Platform::somethingExistsAt(path));
    }

    // A link put at the chosen name between any look at it and the rename is never written
    // through: the rename itself refuses a taken name, and is never a copy.
    void keepingAsideNeverWritesThroughALinkPutMeanwhile()
    {
        TestHome home;
        const QDateTime now(QDate(2026, 12, 14), QTime(17, 0, 1), Qt::UTC);
        const QString path = home.filePath("data/activity.json");
        const QByteArray taken = QFile::encodeName(path + ".full-20261214-170001");
        const QString outside = home.filePath("outside/precious.txt");
        const QByteArray outsideName = QFile::encodeName(outside);
        QVERIFY(TestFiles::write(outside, "precious"));

        std::atomic<bool> stop = false;
        std::thread attacker([&] {
            struct stat st;
            while (!stop.load()) {
                ::symlink(outsideName.constData(), taken.constData());
                if (::lstat(taken.constData(), &st) == 0 && S_ISLNK(st.st_mode))
                    ::unlink(taken.constData());
            }
        });
        for (int i = 0; i < 300; ++i) {
            QVERIFY(TestFiles::write(path, "the log"));
            const std::optional<QString> kept = StoreFiles::keepAside(path, now, nullptr, "full");
            if (kept) {
                QCOMPARE(QFileInfo(*kept).isSymLink(), false);
                QCOMPARE(TestFiles::read(*kept), QByteArray("the log"));
                QFile::remove(*kept);
            }
            if (TestFiles::read(outside) != "precious")
                break;
        }
        stop = true;
        attacker.join();
        QCOMPARE(TestFiles::read(outside), QByteArray("precious"));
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
