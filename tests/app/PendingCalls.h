#pragma once

#include <QFuture>
#include <QList>
#include <QPromise>

#include <memory>

// Work that answers only when the test says so: each call of a provider made from start()
// gets a future of its own, answered by answer() (or finished without a result by answerRest(),
// as a cancelled scan would be). Every call is kept with the argument it was asked with.
template <typename Result, typename Argument = QString>
class PendingCalls
{
public:
    struct Call
    {
        Argument argument;
        std::shared_ptr<QPromise<Result>> promise;
    };

    QFuture<Result> start(const Argument &argument = {})
    {
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        calls.append({argument, promise});
        return promise->future();
    }

    void answer(qsizetype call, const Result &result)
    {
        QPromise<Result> &promise = *calls.at(call).promise;
        promise.addResult(result);
        promise.finish();
    }
    // Answers the newest call.
    void answerLast(const Result &result) { answer(calls.size() - 1, result); }

    void answerRest()
    {
        for (const Call &call : std::as_const(calls))
            if (!call.promise->future().isFinished())
                call.promise->finish();
    }

    QList<Call> calls;
};
