#pragma once

#include <QtGlobal>

#include <functional>

namespace Platform {

// The one way a program waits for a lock that another holds: asked again after a short pause,
// for as long as the holder may take, and no longer. A holder that keeps the lock past the bound
// is stuck. Once a signal came (SIGINT, SIGTERM, SIGHUP, as the tool catches them and tells
// signalCame()), before the wait or during it, the wait lasts a moment at most, so that the
// program ends as the signal asks rather than when a stuck holder lets go.
class LockWait
{
public:
    // How long a program waits for one holder of a lock before it takes that holder for stuck:
    // every hold of the programs' own takes milliseconds.
    static constexpr qint64 kLongestHoldMs = 10 * 1000;

    explicit LockWait(qint64 longestHoldMs = kLongestHoldMs);

    // The lock was found taken: pauses before the next try. False when the holder has kept it
    // past the bound, or a moment has passed since a signal came: then no try follows.
    bool pause();
    // Another holder has the lock now: the bound counts from here.
    void restart() { m_heldSince = now(); }
    // Why pause() ended the wait.
    bool interrupted() const { return m_interrupted; }

    // Called from a signal handler: async-signal-safe.
    static void signalCame();
    // The signals that came are dealt with (the program goes on, as the tool's menu does after
    // Ctrl-C stopped a command): waits from now on are bounded as usual.
    static void signalsDealtWith();

    // Tests: every wait made from now on is bounded by `longestHoldMs` (0: as asked), and
    // `tried`, when given, runs at each try that found the lock taken, before the pause; no
    // signal has come. With `simulatedClock`, a pause moves now() on instead of sleeping, so
    // that a test of a bound of seconds does not spend them.
    static void setForTesting(qint64 longestHoldMs, std::function<void()> tried = {}, bool simulatedClock = false);
    // The milliseconds the waits go by, from an arbitrary start.
    static qint64 now();

private:
    qint64 m_longestHoldMs;
    qint64 m_heldSince;
    qint64 m_signalSince = -1; // the first pause that found a signal come
    int m_pauses = 0;
    bool m_interrupted = false;
};

}
