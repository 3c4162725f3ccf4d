#pragma once

#include "Views/Clean/AppManagerVM.h"

#include "../../PendingCalls.h"

// Leftover scans and store lookups that answer only when the test says so, for every detail
// panel the application manager's view model makes once installed on it. The fake must outlive
// that view model and its panels; whatever is still unanswered at its end is answered with nothing.
class FakeLeftoverScans : public PendingCalls<QList<AppLeftover>>
{
public:
    ~FakeLeftoverScans() { answerRest(); }
    // The argument recorded is the bundle identifier.
    void installOn(AppManagerVM &apps)
    {
        apps.setLeftoversProvider(
            [this](const QString &bundleID, const QString &, const QStringList &) { return start(bundleID); });
    }
};

class FakeStore : public PendingCalls<std::optional<iTunesAppInfo>>
{
public:
    ~FakeStore() { answerRest(); }
    // The argument recorded is the name looked up.
    void installOn(AppManagerVM &apps)
    {
        apps.setStoreProvider([this](const QString &name) { return start(name); });
    }
};
