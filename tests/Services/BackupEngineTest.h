#pragma once

// What the engine's test programs share: each run writes below a temporary folder of its own,
// in a home of its own, on a machine named "Test Mac", and is checked by the same means.

#include "BackupFixture.h"
#include "DeepTree.h"
#include "FailingDrive.h"
#include "FixedClock.h"
#include "FixtureTree.h"
#include "Models/BackupManifest.h"
#include "Models/BackupOutcome.h"
#include "PermissionsEnforced.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Mounts/DiskSpace.h"
#include "Platform/System/MachineInfo.h"
#include "Platform/Text/SystemError.h"
#include "Platform/Walks/DeepEnumerator.h"
#include "ScopedFileSystemCalls.h"
#include "Services/BackupEngine.h"
#include "Services/BackupRunner.h"
#include "Services/CopyFolderNames.h"
#include "SharedFolderHold.h"
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <mutex>
#include <set>
#include <sys/stat.h>

#include <memory>

namespace BackupEngineChecks {

inline QString machineFolder(const QString &destination)
{
    return destination + "/Sorvane/Test Mac";
}

// Blocks the main thread, its events untouched, until the condition holds (a minute at most).
template <typename Condition>
inline bool waitWithoutEvents(Condition condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.hasExpired(60000))
            return false;
        QThread::msleep(2);
    }
    return true;
}

inline bool runToEnd(BackupEngine &engine, const BackupJob &job)
{
    engine.startBackup(job);
    return QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000);
}

inline QByteArray linkText(const QString &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QByteArray() : QByteArray(buffer, n);
}

// Every file below folder (through no link) with its content.
inline QHash<QString, QByteArray> contentsBelow(const QString &folder)
{
    QHash<QString, QByteArray> contents;
    for (const QString &rel : BackupFixture::filesBelow(folder))
        contents.insert(rel, QFileInfo(folder + rel).isSymLink() ? "link to " + linkText(folder + rel)
                                                                 : TestFiles::read(folder + rel));
    return contents;
}

// Every regular file or link below folder other than the run's own files must equal its source.
inline void verifyCopy(const QString &copyRoot, const QString &sourceRoot, qint64 *files = nullptr)
{
    const QStringList copied = BackupFixture::filesBelow(copyRoot);
    if (files)
        *files = copied.size();
    for (const QString &rel : copied) {
        QVERIFY2(!rel.endsWith(".tmp"), qPrintable("temporary file left: " + rel));
        const QFileInfo copy(copyRoot + rel);
        const QFileInfo original(sourceRoot + rel);
        if (original.isSymLink()) {
            QVERIFY2(copy.isSymLink(), qPrintable(rel));
            QCOMPARE(linkText(copyRoot + rel), linkText(sourceRoot + rel));
        } else {
            QVERIFY2(TestFiles::read(copyRoot + rel) == TestFiles::read(sourceRoot + rel), qPrintable(rel));
            QCOMPARE(copy.lastModified(), original.lastModified());
            QCOMPARE(copy.permissions(), original.permissions());
        }
    }
}

}

Q_DECLARE_METATYPE(BackupOutcome::Kind)

// The folders and the machine name every test of the engine starts from, and leaves behind.
class BackupEngineTest : public QObject
{
protected:
    void setUpRun()
    {
        m_home.reset(new TestHome);
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        Platform::setMachineNameOverride(QStringLiteral("Test Mac"));
    }
    void tearDownRun()
    {
        Platform::setMachineNameOverride(std::nullopt);
        DeepTree::remove(m_dir->path()); // reaches below the path limit, and into locked folders
        m_dir.reset();
        m_home.reset();
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};
