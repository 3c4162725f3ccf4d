#include "CliFixtures.h"
#include "CliRunner.h"
#include "HostileFile.h"
#include "ShortBoundsTool.h"
#include "StoppedHolder.h"
#include "TestHome.h"

#include "Models/ActivityEntry.h"
#include "Services/ActivityStore.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QTest>

// A command that changes a store, while its lock cannot be had: another program stopped while it
// holds it (however long ago it took it), or something at the lock's name that is no lock file.
// The tool writes nothing, says which change or entry was not recorded in words that name the
// lock, and ends with status 1; the moves of a clean or an organise are made all the same.
class tst_LockNotHad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toldAndNothingWritten_data();
    void toldAndNothingWritten();

private:
    TestHome m_home;
};

void tst_LockNotHad::initTestCase()
{
    QVERIFY(m_home.isValid());
}

void tst_LockNotHad::toldAndNothingWritten_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("atLock"); // "stopped holder", or a HostileFile kind
    // After "Failed to encode or write config: " or "Note: The activity log could not be
    // updated: "; "%1" is the lock's path, "%2" what was not done.
    QTest::addColumn<QString>("said");
    const QString tooLong = "Another program kept \"%1\" for too long; %2.";
    const QString pipe = "The lock cannot be used: \"%1\" is not a regular file; %2.";
    for (const QString command : {"config", "clean", "organise"}) {
        const QByteArray name = command.toUtf8();
        QTest::newRow(name + ", held by a stopped program for an hour") << command << "stopped holder" << tooLong;
        QTest::newRow(name + ", a named pipe") << command << "pipe" << pipe;
    }
}

void tst_LockNotHad::toldAndNothingWritten()
{
    QFETCH(QString, command);
    QFETCH(QString, atLock);
    QFETCH(QString, said);
    const QString data = m_home.sorvaneDataFolder();
    QVERIFY(QDir(data).removeRecursively());
    QVERIFY(TestFiles::makeDir(data));
    const QString junk = m_home.path() + "/Library/Caches/app/cache.db";
    const QString inbox = m_home.path() + "/Inbox";
    QVERIFY(TestFiles::write(junk, "junk"));
    QVERIFY(TestFiles::write(inbox + "/paper.pdf", "pdf"));
    const auto cleanUp = qScopeGuard([&] {
        QDir(m_home.path() + "/Library").removeRecursively();
        QDir(inbox).removeRecursively();
    });

    const bool config = command == u"config";
    const QString lock = data + (config ? "/config.json.lock" : "/activity.json.lock");
    std::unique_ptr<StoppedHolder> holder;
    if (atLock == u"stopped holder") {
        holder = std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile, lock);
        QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    } else {
        QVERIFY(HostileFile::place(atLock, lock));
    }

    const QStringList arguments = config                ? QStringList{"config", "--enable", "Documents"}
                                  : command == u"clean" ? QStringList{"clean", "--yes"}
                                                        : QStringList{"organise", "--yes", inbox};
    const CliRun run = runProgram(QCoreApplication::applicationFilePath(), ShortBoundsTool::arguments(arguments));
    const QString notDone = config                ? "nothing was changed"
                            : command == u"clean" ? "the entry \"Junk files moved to Trash (CLI)\" was not recorded"
                                                  : "the entry \"Files organised (CLI)\" was not recorded";
    const QString told =
        (config ? "Failed to encode or write config: " : "Note: The activity log could not be updated: ")
        + said.arg(lock, notDone) + '\n';
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.text().contains(told), qPrintable(run.text()));
    QVERIFY2(!run.text().contains("Enabled recommended folder"), qPrintable(run.text()));
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(lock).fileName()});
    // The moves themselves were made and told.
    QCOMPARE(QFileInfo::exists(junk), command != u"clean");
    QCOMPARE(QFileInfo::exists(inbox + "/paper.pdf"), command != u"organise");
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // As the tool, the bounds of its waits shortened so that a holder is waited out within the test.
    if (const std::optional<int> status = ShortBoundsTool::runIfAsked(argc, argv, 300))
        return *status;
    tst_LockNotHad test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_LockNotHad.moc"
