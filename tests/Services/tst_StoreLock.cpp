#include "Platform/Locks/LockFile.h"
#include "Platform/Locks/LockWait.h"
#include "SecondUser.h"
#include "Services/BackupConfigStore.h"
#include "Services/StoreLock.h"
#include "StoppedHolder.h"
#include "TestHome.h"
#include "UnreadableSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstdio>
#include <optional>

Q_DECLARE_METATYPE(StoreLock::State)
Q_DECLARE_METATYPE(StoppedHolder::Lock)

namespace {
// A settings store in a home of its own that has saved the settings once, with the paths of its
// file and of the lock its changes take, and what that save wrote.
struct SavedStore
{
    TestHome home;
    BackupConfigStore store{home.filePath("data")};
    const QString config = store.configPath();
    const QString lock = config + ".lock";
    const bool firstSaved = store.save(AppConfiguration());
    const QByteArray saved = TestFiles::read(config);
};
}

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
        // How long ago the lock file was last changed: a holder that still holds it means it,
        // however old it is.
        QTest::addColumn<int>("ageSeconds");
        const QString tooLong = "Another program kept %1 for too long; nothing was changed.";
        const QString signalCame = "A signal came while waiting for %1; nothing was changed.";
        const QString file = "\"%1.lock\"";
        const QString folder = "the lock on the folder \"%2\"";
        QTest::newRow("the lock file") << StoppedHolder::Lock::lockFile << false << tooLong.arg(file) << 0;
        QTest::newRow("the folder") << StoppedHolder::Lock::folder << false << tooLong.arg(folder) << 0;
        QTest::newRow("the lock file, not yet written")
            << StoppedHolder::Lock::unwrittenLockFile << false << tooLong.arg(file) << 0;
        QTest::newRow("the lock file, held past the stale age")
            << StoppedHolder::Lock::lockFile << false << tooLong.arg(file) << 3600;
        QTest::newRow("the lock file, not yet written, held past the stale age")
            << StoppedHolder::Lock::unwrittenLockFile << false << tooLong.arg(file) << 3600;
        QTest::newRow("the lock file, and a signal")
            << StoppedHolder::Lock::lockFile << true << signalCame.arg(file) << 0;
        QTest::newRow("the folder, and a signal") << StoppedHolder::Lock::folder << true << signalCame.arg(folder) << 0;
    }
    void aStuckHolderFailsTheChange()
    {
        QFETCH(StoppedHolder::Lock, lock);
        QFETCH(bool, signal);
        QFETCH(QString, error);
        QFETCH(int, ageSeconds);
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
        if (ageSeconds > 0) {
            QFile lockFile(config + ".lock");
            QVERIFY(lockFile.open(QIODevice::ReadWrite));
            QVERIFY(lockFile.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                                         QFileDevice::FileModificationTime));
        }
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
        QCOMPARE(store.lastSaveOutcome(), StoreWriteOutcome::lockBusy);
        QCOMPARE(TestFiles::read(config), saved);
    }

    // A holder whose lock was removed, or taken over and made again by another, while it held it
    // (as where the holder could not be asked and its lock was judged by age) writes nothing:
    // the other may have saved meanwhile.
    void aHolderThatLostTheLockWritesNothing_data()
    {
        QTest::addColumn<bool>("madeAgain");
        QTest::newRow("removed") << false;
        QTest::newRow("made again by another") << true;
    }
    void aHolderThatLostTheLockWritesNothing()
    {
        QFETCH(bool, madeAgain);
        SavedStore fixture;
        auto &[home, store, config, lock, firstSaved, saved] = fixture;
        QVERIFY(firstSaved);

        std::optional<Platform::LockFile> other;
        const bool changed = store.update([&](AppConfiguration &configuration) {
            QFile::remove(lock);
            if (madeAgain) {
                other.emplace(lock, 0);
                other->tryLock();
            }
            configuration.enabledRecommendedFolders = {"Music"};
            return true;
        });
        QVERIFY(!madeAgain || (other && other->isLocked()));
        QVERIFY(!changed);
        QCOMPARE(store.lastSaveError(),
                 "Another program removed or took \"" + lock + "\" meanwhile; nothing was changed.");
        QCOMPARE(store.lastSaveOutcome(), StoreWriteOutcome::lockLost);
        QCOMPARE(TestFiles::read(config), saved);
        QCOMPARE(QFileInfo::exists(lock), madeAgain);
        QCOMPARE(QDir(home.filePath("data")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 madeAgain ? QStringList({"config.json", "config.json.lock"}) : QStringList{"config.json"});
    }

    // Something at the lock's name that is no lock file this program can use — a named pipe,
    // another user's lock that cannot be read — is neither waited on nor passed by: the change is
    // refused at once, in words that name it, and nothing is written.
    void aLockThatIsNoLockRefusesTheChange_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("error"); // "%1": the lock's path
        QTest::newRow("named pipe") << "pipe"
                                    << "The lock cannot be used: \"%1\" is not a regular file; nothing was changed.";
        QTest::newRow("another user's, unreadable")
            << "unreadable"
            << "The lock cannot be used: Cannot read \"%1\": Permission denied; nothing was changed.";
    }
    void aLockThatIsNoLockRefusesTheChange()
    {
        QFETCH(QString, what);
        QFETCH(QString, error);
        SavedStore fixture;
        auto &[home, store, config, lock, firstSaved, saved] = fixture;
        QVERIFY(firstSaved);
        std::unique_ptr<PermissionsEnforced> enforced;
        QVERIFY(UnreadableSettings::place(what, lock, enforced));
        if (enforced && !enforced->isActive())
            QSKIP("permissions cannot be enforced here");
        if (const auto other = SecondUser::find(); other && what == "unreadable")
            QVERIFY(other->give(lock));

        // The real bound: a wait on the thing would show as a failure to time out in the test.
        AppConfiguration after;
        after.enabledRecommendedFolders = {"Music"};
        QVERIFY(!store.save(after));
        enforced.reset();
        QCOMPARE(store.lastSaveError(), error.arg(lock));
        QCOMPARE(store.lastSaveOutcome(), StoreWriteOutcome::lockRefused);
        QCOMPARE(TestFiles::read(config), saved);
        QVERIFY(QFileInfo::exists(lock));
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
