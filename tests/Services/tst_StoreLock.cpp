#include "Platform/Locks/LockFile.h"
#include "Platform/Locks/LockWait.h"
#include "Services/BackupConfigStore.h"
#include "Services/StoreLock.h"
#include "StoppedHolder.h"
#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstdio>

Q_DECLARE_METATYPE(StoreLock::State)
Q_DECLARE_METATYPE(StoppedHolder::Lock)

// How long a store's writer waits for the lock held by another program.
class tst_StoreLock : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Platform::LockWait::setForTesting(0); }

    // A writer gives up on one holder that keeps the lock past the bound, and waits as long as the
    // lock changes hands however long the queue ahead of it takes: each holder here lets go as
    // soon as the writer has found it, and together they keep the lock for well past the bound.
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
        // never finds the name free until the queue is through. The seconds pass on the waits'
        // own clock, which their pauses move on.
        Platform::LockWait::setForTesting(0, {}, true);
        const qint64 start = Platform::LockWait::now();
        const auto waited = [start] { return Platform::LockWait::now() - start; };
        const QByteArray next = QFile::encodeName(lock + ".next");
        Platform::LockWait::setForTesting(
            0,
            [&] {
                if (!handedOn)
                    return;
                if (waited() >= 3 * kBound) {
                    QFile::remove(lock);
                    return;
                }
                QFile made(QFile::decodeName(next));
                if (made.open(QIODevice::WriteOnly) && made.write(Platform::LockFile::contents()) > 0) {
                    made.close();
                    std::rename(next.constData(), QFile::encodeName(lock).constData());
                }
            },
            true);
        const StoreLock taken(store, kBound);
        const qint64 took = waited();
        QCOMPARE(taken.state(), state);
        // Either way the lock was held for longer than the bound.
        QVERIFY2(took >= kBound, qPrintable(QString::number(took)));
        if (handedOn)
            QVERIFY2(took >= 3 * kBound, qPrintable(QString::number(took)));
        else
            QCOMPARE(taken.busyLock(), "\"" + lock + "\"");
    }

    // A stopped program that holds one of the locks a change needs — the store's lock file, or
    // the stores' folder to itself, as its tidy step holds it — fails the change once the bound
    // has passed, with an error naming that lock, and the file stays as it was; a signal that
    // comes meanwhile ends the wait at once.
    void aStuckHolderFailsTheChange_data()
    {
        QTest::addColumn<StoppedHolder::Lock>("lock");
        QTest::addColumn<bool>("signal");
        QTest::addColumn<QString>("error"); // "%1": the configuration's path, "%2": its folder
        const QString tooLong = "Another program kept %1 for too long; nothing was changed.";
        const QString signalCame = "A signal came while waiting for %1; nothing was changed.";
        const QString file = "\"%1.lock\"";
        const QString folder = "the lock on the folder \"%2\"";
        QTest::newRow("the lock file") << StoppedHolder::Lock::lockFile << false << tooLong.arg(file);
        QTest::newRow("the folder") << StoppedHolder::Lock::folder << false << tooLong.arg(folder);
        QTest::newRow("the lock file, not yet written")
            << StoppedHolder::Lock::unwrittenLockFile << false << tooLong.arg(file);
        QTest::newRow("the lock file, and a signal") << StoppedHolder::Lock::lockFile << true << signalCame.arg(file);
        QTest::newRow("the folder, and a signal") << StoppedHolder::Lock::folder << true << signalCame.arg(folder);
    }
    void aStuckHolderFailsTheChange()
    {
        QFETCH(StoppedHolder::Lock, lock);
        QFETCH(bool, signal);
        QFETCH(QString, error);
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        const QString config = store.configPath();
        const QString folder = QFileInfo(config).path();
        AppConfiguration before;
        before.customSources = {BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(home.filePath("A")), true)};
        QVERIFY(store.save(before));
        const QByteArray saved = TestFiles::read(config);

        const StoppedHolder holder(lock, lock == StoppedHolder::Lock::folder ? folder : config + ".lock");
        QVERIFY2(holder.isHolding(), qPrintable(holder.whyNot()));
        // A short bound, or the signal the tool's handler tells of at the first pause; the
        // bound is then the real one, which the signal must not wait out. Either passes on the
        // waits' own clock.
        Platform::LockWait::setForTesting(
            signal ? 0 : 200,
            [signal] {
                if (signal)
                    Platform::LockWait::signalCame();
            },
            true);
        const qint64 start = Platform::LockWait::now();
        AppConfiguration after = before;
        after.customSources.clear();
        QVERIFY(!store.save(after));
        const qint64 took = Platform::LockWait::now() - start;
        QVERIFY2(took < Platform::LockWait::kLongestHoldMs, qPrintable(QString::number(took)));
        QCOMPARE(store.lastSaveError(), error.replace("%1", config).replace("%2", folder));
        QCOMPARE(TestFiles::read(config), saved);
    }

    // A save killed between making the lock file and writing its process id into it left a lock
    // that names nobody: the next change takes it over and is saved,
    // well within the bound that a live holder is given (the real one here, so a wait for it
    // shows as a failed change).
    void aKilledSaveHoldsUpNoChange()
    {
        TestHome home;
        BackupConfigStore store(home.filePath("data"));
        const QString config = store.configPath();
        QVERIFY(store.save(AppConfiguration()));
        StoppedHolder killed(StoppedHolder::Lock::unwrittenLockFile, config + ".lock");
        QVERIFY2(killed.isHolding(), qPrintable(killed.whyNot()));
        killed.kill();
        QVERIFY(QFileInfo::exists(config + ".lock"));

        AppConfiguration after;
        after.enabledRecommendedFolders = {"Documents"};
        QVERIFY2(store.save(after), qPrintable(store.lastSaveError()));
        QCOMPARE(store.load().enabledRecommendedFolders, QStringList{"Documents"});
        QVERIFY(!QFileInfo::exists(config + ".lock"));
    }
};

QTEST_MAIN(tst_StoreLock)
#include "tst_StoreLock.moc"
