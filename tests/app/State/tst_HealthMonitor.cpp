#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "State/HealthMonitor.h"
#include "TestHome.h"

#include <QtTest>

class tst_HealthMonitor : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;

private slots:
    void init() { QFile::remove(BackupConfigStore::shared().configPath()); }

    // The score weighs the time since the last backup: each computation must be given the time
    // the state holds when it is asked for, also one a run has just set.
    void asksWithTheLastBackupTime_data()
    {
        QTest::addColumn<bool>("afterARun");
        QTest::newRow("never backed up") << false;
        QTest::newRow("after a run") << true;
    }
    void asksWithTheLastBackupTime()
    {
        QFETCH(bool, afterARun);
        QList<std::optional<QDateTime>> asked;
        AppState state;
        state.health()->setProvider([&](const std::optional<QDateTime> &lastBackupTime) {
            asked.append(lastBackupTime);
            return QFuture<HealthScore>(); // never answers
        });
        std::optional<QDateTime> expected;
        if (afterARun) {
            const QDateTime end = QDateTime(QDate(2026, 12, 10), QTime(8, 30), Qt::UTC);
            state.engine()->setRunning(true);
            state.engine()->setLastReport(
                BackupReport(QUuid::createUuid(), end.addSecs(-60), end, {}, "/d", "/d/p", 1, 0, 1, {}, "/m"));
            state.engine()->setRunning(false);
            QTRY_VERIFY(state.lastBackupTime());
            expected = end;
        }
        state.health()->refreshHealthScore();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].has_value(), afterARun);
        QCOMPARE(asked[0].value_or(QDateTime()), expected.value_or(QDateTime()));
    }

    // The dashboard's junk figure leaves out a cache folder the window backs up, since the guard
    // would keep it where it is.
    void junkLeavesOutWhatTheGuardKeeps_data()
    {
        QTest::addColumn<bool>("backedUp");
        QTest::addColumn<qint64>("junk");
        QTest::newRow("nothing backed up") << false << qint64(1007);
        QTest::newRow("a cache folder backed up") << true << qint64(7);
    }
    void junkLeavesOutWhatTheGuardKeeps()
    {
        QFETCH(bool, backedUp);
        QFETCH(qint64, junk);
        const QString caches = m_home.filePath("Library/Caches");
        QDir(caches).removeRecursively();
        QVERIFY(TestFiles::write(caches + "/Keep/save.dat", QByteArray(1000, 'k')));
        QVERIFY(TestFiles::write(caches + "/other.db", QByteArray(7, 'o')));
        AppState state;
        if (backedUp)
            state.addCustomSource(QUrl::fromLocalFile(caches + "/Keep"));
        state.health()->refreshHealthScore();
        QTRY_VERIFY(state.health()->healthScore());
        QCOMPARE(state.health()->healthScore()->junkEstimateBytes(), junk);
    }
};

QTEST_MAIN(tst_HealthMonitor)
#include "tst_HealthMonitor.moc"
