/*
 * Tests LatestRequest::deliver, which takes an owner, a future and a function that applies its
 * result. Each future comes from a QPromise that the test starts, fills and finishes, so it
 * decides when and in what order answers come. The tests show that only the newest delivered
 * future is applied, whatever order the futures end in, and that nothing is applied when the owner
 * and the LatestRequest are destroyed first, or when the future is cancelled.
 */
#include "State/LatestRequest.h"

#include <QPromise>
#include <QtTest>

#include <memory>

// Work whose answer the test gives: each request's future ends when the test says so.
class tst_LatestRequest : public QObject
{
    Q_OBJECT

private slots:
    void theNewestRequestWins_data();
    void theNewestRequestWins();
    void aGoneOwnerGetsNothing();
    void aCancelledFutureAppliesNothing();
};

void tst_LatestRequest::theNewestRequestWins_data()
{
    QTest::addColumn<bool>("olderEndsLast");
    QTest::newRow("older ends first") << false;
    QTest::newRow("older ends last") << true;
}

void tst_LatestRequest::theNewestRequestWins()
{
    QFETCH(bool, olderEndsLast);
    QObject owner;
    LatestRequest requests;
    QStringList applied;
    const auto apply = [&](const QString &result) { applied << result; };

    QPromise<QString> older, newer;
    requests.deliver(&owner, older.future(), apply);
    // Delivering a second future on the same LatestRequest makes the first one stale.
    requests.deliver(&owner, newer.future(), apply);
    const auto end = [](QPromise<QString> &promise, const QString &result) {
        promise.start();
        promise.addResult(result);
        promise.finish();
    };
    if (olderEndsLast) {
        end(newer, "newer");
        end(older, "older");
    } else {
        end(older, "older");
        end(newer, "newer");
    }
    // QTRY is needed because the result reaches apply through the event loop, not inside finish().
    QTRY_COMPARE(applied, QStringList{"newer"});
    // Nothing of the older request comes later either.
    QCoreApplication::processEvents();
    QCOMPARE(applied, QStringList{"newer"});
}

void tst_LatestRequest::aGoneOwnerGetsNothing()
{
    auto owner = std::make_unique<QObject>();
    auto requests = std::make_unique<LatestRequest>();
    int applied = 0;
    QPromise<int> promise;
    requests->deliver(owner.get(), promise.future(), [&](int) { ++applied; });
    // The owner and its request are gone before the answer comes.
    owner.reset();
    requests.reset();
    promise.start();
    promise.addResult(7);
    promise.finish();
    QCoreApplication::processEvents();
    // Runs pending deferred deletions as well, so anything that deleteLater scheduled during
    // teardown has been destroyed before the count is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(applied, 0);
}

void tst_LatestRequest::aCancelledFutureAppliesNothing()
{
    QObject owner;
    LatestRequest requests;
    int applied = 0;
    QPromise<int> promise;
    requests.deliver(&owner, promise.future(), [&](int) { ++applied; });
    promise.start();
    // Cancelled before it finishes, the future ends without a result, and apply must not be called
    // with nothing.
    promise.future().cancel();
    promise.finish();
    QCoreApplication::processEvents();
    QCOMPARE(applied, 0);
}

QTEST_MAIN(tst_LatestRequest)
#include "tst_LatestRequest.moc"
