#include "Platform/Text/Result.h"

#include <QTest>

#include <cerrno>

// A failure is decided by its number: one that came back without a number (errno read after
// something else reset it) must still read as a failure, and be told in words that say so.
class tst_Result : public QObject
{
    Q_OBJECT

private slots:
    void failureKeepsItsKind_data();
    void failureKeepsItsKind();
    void successHasNoKind();
};

void tst_Result::failureKeepsItsKind_data()
{
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("the system's words") << ENOSPC << QString() << ENOSPC << Platform::errorText(ENOSPC);
    QTest::newRow("the caller's words") << EEXIST << QStringLiteral("taken") << EEXIST << QStringLiteral("taken");
    QTest::newRow("no number") << 0 << QString() << EIO << Platform::errorText(EIO);
}

void tst_Result::failureKeepsItsKind()
{
    QFETCH(int, errorNumber);
    QFETCH(QString, words);
    QFETCH(int, kind);
    QFETCH(QString, told);
    const Platform::Result<> done = Platform::Result<>::failed(errorNumber, words);
    QVERIFY(!done);
    QCOMPARE(done.error(), kind);
    QCOMPARE(done.text(), told);
    const Platform::Result<QByteArray> read = Platform::Result<QByteArray>::failed(errorNumber, words);
    QVERIFY(!read);
    QCOMPARE(read.error(), kind);
    QCOMPARE(read.text(), told);
    // Passed on by a caller of another type, it stays the same failure.
    const Platform::Result<qint64> passedOn = Platform::Result<qint64>::failedAs(read);
    QVERIFY(!passedOn);
    QCOMPARE(passedOn.error(), kind);
    QCOMPARE(passedOn.text(), told);
    QVERIFY(!Platform::Result<>::failedAs(passedOn));
}

void tst_Result::successHasNoKind()
{
    const Platform::Result<> done;
    QVERIFY(done);
    QCOMPARE(done.error(), 0);
    const Platform::Result<QByteArray> read = QByteArray("bytes");
    QVERIFY(read);
    QCOMPARE(*read, QByteArray("bytes"));
    QCOMPARE(read.error(), 0);
    QVERIFY(read.text().isEmpty());
}

QTEST_GUILESS_MAIN(tst_Result)
#include "tst_Result.moc"
