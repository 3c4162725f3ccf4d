#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <memory>
#include <utility>

// "The latest request wins" for work that ends later than it was asked for: a scan, a folder
// read, a computation. Every start takes a new ticket, and a result counts only while its
// ticket is still the newest one and the object that asked still exists; an older result that
// arrives after a newer request, or one whose owner is gone, is dropped without a trace. The
// ticket counter is shared with the waiting results, so a result may outlive this object too.
class LatestRequest
{
public:
    using Ticket = quint64;

    // A new request: every ticket handed out before becomes stale.
    Ticket start() { return ++*m_latest; }
    bool isLatest(Ticket ticket) const { return ticket == *m_latest; }
    // Makes every request made so far stale without starting a new one.
    void dropPending() { ++*m_latest; }

    // Starts a request for `future`: once it has a result, `apply(result)` runs on `owner`'s
    // thread, unless a newer request was started meanwhile or `owner` is gone. A future that
    // ends without a result (cancelled, or failed) applies nothing. Returns the request's ticket.
    template <typename T, typename Apply>
    Ticket deliver(QObject *owner, QFuture<T> future, Apply apply)
    {
        return deliver(owner, std::move(future), std::move(apply), [] {});
    }

    // The same, with `ended()` run instead of `apply` when the latest request's future ends
    // without a result: for a request that must end in some way (a scan the user waits on).
    template <typename T, typename Apply, typename Ended>
    Ticket deliver(QObject *owner, QFuture<T> future, Apply apply, Ended ended)
    {
        const Ticket ticket = start();
        // The watcher belongs to the owner: gone with it, it takes the pending delivery along.
        auto *watcher = new QFutureWatcher<T>(owner);
        QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                         [watcher, latest = m_latest, ticket, apply = std::move(apply),
                          ended = std::move(ended)]() mutable {
                             watcher->deleteLater();
                             if (*latest != ticket)
                                 return;
                             if (watcher->future().isResultReadyAt(0))
                                 apply(watcher->result());
                             else
                                 ended();
                         });
        watcher->setFuture(std::move(future));
        return ticket;
    }

private:
    std::shared_ptr<Ticket> m_latest = std::make_shared<Ticket>(0);
};
