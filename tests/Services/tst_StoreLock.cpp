#include "Platform/LockFile.h"
#include "Services/StoreLock.h"
#include "TestHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

Q_DECLARE_METATYPE(StoreLock::State)

// How long a store's writer waits for the lock held by another program.
class tst_StoreLock : public QObject
{
    Q_OBJECT

private slots:
    // A writer gives up on one holder that keeps the lock past the bound, and waits as long as the
    // lock changes hands however long the queue ahead of it takes: each holder here is quick,
    // and together they keep the lock for well past the bound.
    void waitsOutAQueueButNotAStuckHolder_data()
    {
        QTest::addColumn<bool>("handedOn");
        QTest::addColumn<StoreLock::State>("state");
        QTest::newRow("one holder keeps it") << false << StoreLock::State::busy;
        QTest::newRow("holders one after another") << true << StoreLock::State::locked;
    }
    void waitsOutAQueueButNotAStuckHolder()
    {
        QFETCH(bool, handedOn);
        QFETCH(StoreLock::State, state);
        constexpr qint64 kBound = 1000;
        TestHome home;
        const QString store = home.filePath("config.json");
        const QString lock = store + ".lock";
        Platform::LockFile first(lock, 0);
        QCOMPARE(first.tryLock(), Platform::LockFile::Attempt::locked);

        // Each next holder's lock takes the place of the last one's at once, so that the writer
        // never finds the name free until the queue is through.
        QElapsedTimer waited;
        waited.start();
        std::atomic<bool> stop{false};
        std::thread queue([&] {
            if (!handedOn)
                return;
            const QByteArray next = QFile::encodeName(lock + ".next");
            while (!stop && waited.elapsed() < 3 * kBound) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                QFile made(QFile::decodeName(next));
                if (!made.open(QIODevice::WriteOnly) || made.write(Platform::LockFile::contents()) < 0)
                    return;
                made.close();
                std::rename(next.constData(), QFile::encodeName(lock).constData());
            }
            QFile::remove(lock);
        });
        const StoreLock taken(store, kBound);
        const qint64 took = waited.elapsed();
        stop = true;
        queue.join();
        QCOMPARE(taken.state(), state);
        // Either way the lock was held for longer than the bound.
        QVERIFY2(took >= kBound, qPrintable(QString::number(took)));
        if (handedOn)
            QVERIFY2(took >= 3 * kBound, qPrintable(QString::number(took)));
    }
};

QTEST_MAIN(tst_StoreLock)
#include "tst_StoreLock.moc"
