#include "Services/LeftToWrite.h"

#include <QTest>

// The figure told while a run's last flush lasts, reading after reading of the system's own.
class tst_LeftToWrite : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
};

void tst_LeftToWrite::figures_data()
{
    QTest::addColumn<qint64>("written");
    QTest::addColumn<qint64>("storedForSure");
    QTest::addColumn<QList<qint64>>("readings"); // the system's figure; -1: it does not tell
    QTest::addColumn<QList<qint64>>("told");
    QTest::newRow("the drive catches up")
        << qint64(500) << qint64(0) << QList<qint64>{300, 200, 0} << QList<qint64>{300, 200, 0};
    // Other programs' writes grow the system's figure: the run's own does not grow.
    QTest::newRow("other programs write meanwhile")
        << qint64(500) << qint64(0) << QList<qint64>{300, 1200, 900, 100} << QList<qint64>{300, 300, 300, 100};
    QTest::newRow("never more than the run wrote")
        << qint64(500) << qint64(0) << QList<qint64>{9000, 800, 400} << QList<qint64>{500, 500, 400};
    QTest::newRow("what a flush stored meanwhile is not left")
        << qint64(500) << qint64(450) << QList<qint64>{9000, 20} << QList<qint64>{50, 20};
    QTest::newRow("the system does not tell")
        << qint64(500) << qint64(0) << QList<qint64>{-1, -1} << QList<qint64>{-1, -1};
    QTest::newRow("it stops telling: the last figure stays")
        << qint64(500) << qint64(0) << QList<qint64>{-1, 200, -1} << QList<qint64>{-1, 200, 200};
    QTest::newRow("nothing written") << qint64(0) << qint64(0) << QList<qint64>{700} << QList<qint64>{0};
}

void tst_LeftToWrite::figures()
{
    QFETCH(qint64, written);
    QFETCH(qint64, storedForSure);
    QFETCH(QList<qint64>, readings);
    QFETCH(QList<qint64>, told);
    LeftToWrite left(written, storedForSure);
    QList<qint64> figures;
    for (const qint64 reading : readings)
        figures << left.after(reading);
    QCOMPARE(figures, told);
}

QTEST_GUILESS_MAIN(tst_LeftToWrite)
#include "tst_LeftToWrite.moc"
