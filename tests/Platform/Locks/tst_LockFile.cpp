#include "HostileFile.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Locks/LockFile.h"
#include "TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using Attempt = Platform::LockFile::Attempt;
Q_DECLARE_METATYPE(Platform::LockFile::Attempt)

// What a lock finds at its name, and what it makes of it. A lock is written as QLockFile writes
// it: process id, program name, host name, machine id, boot id.
class tst_LockFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void judgesWhatItFinds_data();
    void judgesWhatItFinds();
    void takesTurnsWithQLockFile();
    void removesOnlyItsOwnFile();

private:
    QString lockPath() const { return m_dir.filePath("config.json.lock"); }
    // A process id that no process has now: one that has ended.
    qint64 endedProcess();
    // One that runs, and runs another program than this test.
    qint64 otherProgram();

    QTemporaryDir m_dir;
    QProcess m_sleeper;
};

void tst_LockFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sleeper.start("sleep", {"600"});
    QVERIFY(m_sleeper.waitForStarted());
}

qint64 tst_LockFile::endedProcess()
{
    QProcess ended;
    ended.start("true");
    if (!ended.waitForStarted())
        return 0;
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return pid;
}

qint64 tst_LockFile::otherProgram()
{
    return m_sleeper.processId();
}

void tst_LockFile::judgesWhatItFinds_data()
{
    QTest::addColumn<QString>("found");  // "lock", or a HostileFile kind; empty: nothing
    QTest::addColumn<QString>("holder"); // for a lock: "ended", "this test", "another program"
    QTest::addColumn<QString>("host");   // "here", "elsewhere", or "" (the line left empty)
    QTest::addColumn<int>("ageSeconds");
    // Its maker still holds the file open with the advisory lock it takes from making it to
    // letting go: a process that ended holds none.
    QTest::addColumn<bool>("makerHolds");
    QTest::addColumn<Attempt>("attempt");

    QTest::newRow("nothing there") << ""
                                   << ""
                                   << "" << 0 << false << Attempt::locked;
    QTest::newRow("left by a process that has ended") << "lock"
                                                      << "ended"
                                                      << "here" << 0 << false << Attempt::locked;
    QTest::newRow("left with no host name by a process that has ended") << "lock"
                                                                        << "ended"
                                                                        << "" << 0 << false << Attempt::locked;
    QTest::newRow("held by a process that runs") << "lock"
                                                 << "this test"
                                                 << "here" << 0 << false << Attempt::held;
    // The id was given again to another program: the holder has ended. Only the Linux calls tell
    // which program a process runs.
    QTest::newRow("its id now runs another program")
        << "lock"
        << "another program"
        << "here" << 0 << false << (SORVANE_LINUX_CALLS ? Attempt::locked : Attempt::held);
    QTest::newRow("another machine's, whose processes cannot be seen") << "lock"
                                                                       << "ended"
                                                                       << "elsewhere" << 0 << false << Attempt::held;
    QTest::newRow("held longer than anyone means it") << "lock"
                                                      << "this test"
                                                      << "here" << 60 << false << Attempt::locked;
    QTest::newRow("another machine's, kept that long") << "lock"
                                                       << "ended"
                                                       << "elsewhere" << 60 << false << Attempt::locked;
    // A maker that still holds its advisory lock means it: a stopped program, or one whose id
    // cannot be seen from here (another process namespace, a child that kept the file open).
    QTest::newRow("held by its maker, however old") << "lock"
                                                    << "this test"
                                                    << "here" << 3600 << true << Attempt::held;
    QTest::newRow("held by its maker, its id not seen here") << "lock"
                                                             << "ended"
                                                             << "here" << 0 << true << Attempt::held;
    QTest::newRow("another machine's, held by its maker that long") << "lock"
                                                                    << "ended"
                                                                    << "elsewhere" << 60 << true << Attempt::held;
    QTest::newRow("empty: its holder is writing it") << "empty"
                                                     << ""
                                                     << "" << 0 << true << Attempt::held;
    // A maker killed between making the file and writing its process id left words that name
    // nobody, and no advisory lock: nobody is ever going to let that one go.
    QTest::newRow("empty: its maker was killed before writing it") << "empty"
                                                                   << ""
                                                                   << "" << 0 << false << Attempt::locked;
    QTest::newRow("half written: its maker was killed while writing it") << "half written"
                                                                         << ""
                                                                         << "" << 0 << false << Attempt::locked;
    QTest::newRow("half written: its maker is writing it") << "half written"
                                                           << ""
                                                           << "" << 0 << true << Attempt::held;
    QTest::newRow("empty and old") << "empty"
                                   << ""
                                   << "" << 60 << false << Attempt::locked;
    // Nothing that is no lock file is opened as one, waited on, or removed.
    QTest::newRow("named pipe") << "pipe"
                                << ""
                                << "" << 0 << false << Attempt::notALockFile;
    QTest::newRow("link to a named pipe") << "link to a pipe"
                                          << ""
                                          << "" << 0 << false << Attempt::notALockFile;
    QTest::newRow("link to /dev/zero") << "link to /dev/zero"
                                       << ""
                                       << "" << 0 << false << Attempt::notALockFile;
    QTest::newRow("link to a stale lock") << "link out"
                                          << ""
                                          << "" << 0 << false << Attempt::notALockFile;
    QTest::newRow("dangling link") << "dangling link"
                                   << ""
                                   << "" << 0 << false << Attempt::notALockFile;
    QTest::newRow("folder") << "folder"
                            << ""
                            << "" << 0 << false << Attempt::notALockFile;
    QTest::newRow("large file") << "file past the bound"
                                << ""
                                << "" << 0 << false << Attempt::notALockFile;
}

void tst_LockFile::judgesWhatItFinds()
{
    QFETCH(QString, found);
    QFETCH(QString, holder);
    QFETCH(QString, host);
    QFETCH(int, ageSeconds);
    QFETCH(bool, makerHolds);
    QFETCH(Attempt, attempt);
    const QString path = lockPath();
    const QString elsewhere = m_dir.filePath("elsewhere.lock");
    const auto cleanUp = qScopeGuard([&] {
        for (const QString &p : {path, path + ".pipe", elsewhere})
            ::unlink(QFile::encodeName(p).constData());
        QDir(path).removeRecursively();
    });

    QFile maker(path);
    if (found == "lock" || found == "empty" || found == "half written") {
        QByteArray contents = found == "half written" ? QByteArray::number(QCoreApplication::applicationPid())
                                                      : QByteArray();
        if (found == "lock") {
            const qint64 pid = holder == "ended"       ? endedProcess()
                               : holder == "this test" ? QCoreApplication::applicationPid()
                                                       : otherProgram();
            QVERIFY(pid > 0);
            const QByteArray hostName = host == "here"        ? QSysInfo::machineHostName().toUtf8()
                                        : host == "elsewhere" ? QByteArray("elsewhere.example")
                                                              : QByteArray();
            const QByteArray machine = host == "elsewhere" ? QByteArray("0123456789abcdef")
                                                           : QSysInfo::machineUniqueId();
            contents = QByteArray::number(pid) + '\n'
                       + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' + hostName + '\n'
                       + machine + '\n' + QSysInfo::bootUniqueId() + '\n';
        }
        QVERIFY(TestFiles::write(path, contents));
        if (ageSeconds > 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
        }
        // A descriptor of its own: the advisory lock belongs to it, also against the lock under
        // test in this same process.
        if (makerHolds) {
            QVERIFY(maker.open(QIODevice::ReadOnly));
            QCOMPARE(::flock(maker.handle(), LOCK_EX | LOCK_NB), 0);
        }
    } else if (!found.isEmpty()) {
        if (found == "link out") {
            QVERIFY(TestFiles::write(elsewhere, QByteArray::number(endedProcess()) + "\nx\n\n"));
        }
        QVERIFY(HostileFile::place(found, path, 4096, elsewhere));
    }
    struct stat before = {};
    const bool wasThere = ::lstat(QFile::encodeName(path).constData(), &before) == 0;

    Platform::LockFile lock(path, 30 * 1000);
    QCOMPARE(lock.tryLock(), attempt);
    QCOMPARE(lock.isLocked(), attempt == Attempt::locked);
    struct stat after = {};
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &after), 0);
    if (attempt == Attempt::locked) {
        QVERIFY(S_ISREG(after.st_mode));
        QCOMPARE(TestFiles::read(path), Platform::LockFile::contents());
        QVERIFY(!QFileInfo::exists(path + ".rmlock"));
        lock.unlock();
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    // What was there is there still, untouched.
    QVERIFY(wasThere);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (attempt == Attempt::notALockFile)
        QVERIFY2(lock.errorText().contains(path), qPrintable(lock.errorText()));
}

// Other builds take the same lock through QLockFile: each sees the other's lock as held while its
// holder runs, and takes it once let go.
void tst_LockFile::takesTurnsWithQLockFile()
{
    const QString path = lockPath();
    {
        QLockFile theirs(path);
        QVERIFY(theirs.tryLock(0));
        Platform::LockFile mine(path, 30 * 1000);
        QCOMPARE(mine.tryLock(), Attempt::held);
        theirs.unlock();
        QCOMPARE(mine.tryLock(), Attempt::locked);

        QLockFile again(path);
        QVERIFY(!again.tryLock(0));
        qint64 pid = 0;
        QString host, program;
        QVERIFY(again.getLockInfo(&pid, &host, &program));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QCOMPARE(host, QSysInfo::machineHostName());
        QCOMPARE(program, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        mine.unlock();
        QVERIFY(again.tryLock(0));
    }
    QVERIFY(!QFileInfo::exists(path));
}

// Letting go removes the lock file made, and nothing that has taken its place since; the holder
// knows it no longer holds the lock once its file has gone from the name, even when another file
// with the same words took its place.
void tst_LockFile::removesOnlyItsOwnFile()
{
    const QString path = lockPath();
    Platform::LockFile lock(path, 30 * 1000);
    QCOMPARE(lock.tryLock(), Attempt::locked);
    QVERIFY(lock.stillHeld());
    QVERIFY(QFile::remove(path));
    QVERIFY(!lock.stillHeld());
    QVERIFY(TestFiles::write(path, Platform::LockFile::contents()));
    QVERIFY(!lock.stillHeld());
    QVERIFY(QFile::remove(path));
    QVERIFY(TestFiles::write(path, "another holder's"));
    lock.unlock();
    QCOMPARE(TestFiles::read(path), QByteArray("another holder's"));
    QVERIFY(QFile::remove(path));
}

QTEST_GUILESS_MAIN(tst_LockFile)
#include "tst_LockFile.moc"
