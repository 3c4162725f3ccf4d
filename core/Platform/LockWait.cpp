#include "Platform/LockWait.h"

#include <QThread>

#include <atomic>

namespace Platform {

namespace {

std::atomic<int> g_signals{0};
static_assert(std::atomic<int>::is_always_lock_free, "touched by a signal handler");

// Once a signal came, a lock is waited for only as long as a holder that is not stuck keeps it:
// the program ends within a moment, and a record that can still be written in that moment is.
constexpr qint64 kAfterSignalMs = 500;

qint64 g_boundForTesting = 0;
std::function<void()> &triedHook()
{
    static std::function<void()> hook;
    return hook;
}

}

LockWait::LockWait(qint64 longestHoldMs)
    : m_longestHoldMs(g_boundForTesting > 0 ? g_boundForTesting : longestHoldMs)
{
    m_held.start();
}

bool LockWait::pause()
{
    if (triedHook())
        triedHook()();
    if (g_signals.load() != 0) {
        if (!m_sinceSignal.isValid())
            m_sinceSignal.start();
        if (m_sinceSignal.elapsed() >= qMin(kAfterSignalMs, m_longestHoldMs)) {
            m_interrupted = true;
            return false;
        }
    }
    if (m_held.elapsed() >= m_longestHoldMs)
        return false;
    // Asked often at first, as a holder is done within moments; less often the longer it keeps
    // the lock, so that a long wait costs little.
    ++m_pauses;
    QThread::msleep(m_pauses < 500 ? 2 : 20);
    return true;
}

void LockWait::signalCame()
{
    g_signals.fetch_add(1);
}

void LockWait::signalsDealtWith()
{
    g_signals.store(0);
}

void LockWait::setForTesting(qint64 longestHoldMs, std::function<void()> tried)
{
    g_boundForTesting = longestHoldMs;
    triedHook() = std::move(tried);
    signalsDealtWith();
}

}
