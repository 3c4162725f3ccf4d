#pragma once

#include "Views/Clean/AppDetailVM.h"

#include <QFuture>
#include <QPromise>

#include <memory>

// Leftover scans and store lookups that answer only when the test says so. Installed for the
// lifetime of the object; whatever is still unanswered at its end is answered with nothing.
template<typename Result>
class PendingCalls
{
public:
    struct Call
    {
        QString argument;
        std::shared_ptr<QPromise<Result>> promise;
    };

    QFuture<Result> start(const QString &argument)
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

    void answerRest()
    {
        for (const Call &call : std::as_const(calls))
            if (!call.promise->future().isFinished())
                call.promise->finish();
    }

    QList<Call> calls;
};

class FakeLeftoverScans : public PendingCalls<QList<AppLeftover>>
{
public:
    // The argument recorded is the bundle identifier.
    FakeLeftoverScans()
    {
        AppDetailVM::setLeftoversProvider(
            [this](const QString &bundleID, const QString &, const QStringList &) { return start(bundleID); });
    }
    ~FakeLeftoverScans()
    {
        AppDetailVM::setLeftoversProvider({});
        answerRest();
    }
};

class FakeStore : public PendingCalls<std::optional<iTunesAppInfo>>
{
public:
    // The argument recorded is the name looked up.
    FakeStore()
    {
        AppDetailVM::setStoreProvider([this](const QString &name) { return start(name); });
    }
    ~FakeStore()
    {
        AppDetailVM::setStoreProvider({});
        answerRest();
    }
};
