#include "Platform/Locks/LockWait.h"

#include <QThread>

#include <atomic>
#include <chrono>

namespace Platform {

namespace {

std::atomic<int> g_signals{0};
static_assert(std::atomic<int>::is_always_lock_free, "touched by a signal handler");

// Once a signal came, a lock is waited for only as long as a holder that is not stuck keeps it:
// the program ends within a moment, and a record that can still be written in that moment is.
constexpr qint64 kAfterSignalMs = 500;

qint64 g_boundForTesting = 0;
bool g_simulatedClock = false;
std::atomic<qint64> g_simulatedMs{0};
std::function<void()> &triedHook()
{
    static std::function<void()> hook;
    return hook;
}

}

LockWait::LockWait(qint64 longestHoldMs)
    : m_longestHoldMs(g_boundForTesting > 0 ? g_boundForTesting : longestHoldMs)
    , m_heldSince(now())
{
}

bool LockWait::pause()
{
    if (triedHook())
        triedHook()();
    if (g_signals.load() != 0) {
        if (m_signalSince < 0)
            m_signalSince = now();
        if (now() - m_signalSince >= qMin(kAfterSignalMs, m_longestHoldMs)) {
            m_interrupted = true;
            return false;
        }
    }
    if (now() - m_heldSince >= m_longestHoldMs)
        return false;
    // Asked often at first, as a holder is done within moments; less often the longer it keeps
    // the lock, so that a long wait costs little.
    ++m_pauses;
    const qint64 pauseMs = m_pauses < 500 ? 2 : 20;
    if (g_simulatedClock)
        g_simulatedMs.fetch_add(pauseMs);
    else
        QThread::msleep(pauseMs);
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

qint64 LockWait::now()
{
    if (g_simulatedClock)
        return g_simulatedMs.load();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LockWait::setForTesting(qint64 longestHoldMs, std::function<void()> tried, bool simulatedClock)
{
    g_boundForTesting = longestHoldMs;
    g_simulatedClock = simulatedClock;
    triedHook() = std::move(tried);
    signalsDealtWith();
}

}
