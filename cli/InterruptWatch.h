#pragma once

#include "Platform/Files/FileDescriptor.h"

#include <QObject>

class QSocketNotifier;

// Turns the first SIGINT, SIGTERM or SIGHUP that reaches the tool while it lives into a signal
// on the main thread, so that a run can be stopped the orderly way and still leave its record;
// the tool then passes the signal on by ending itself by it (raiseWithDefaultAction).
// The handler only writes a byte to a pipe (async-signal-safe); the event loop reads it.
// A signal the user set to be ignored (nohup) stays ignored. One watch at a time.
class InterruptWatch : public QObject
{
    Q_OBJECT
public:
    // What a second such signal does. A run whose stop can take long (a large file being copied)
    // lets it end the process at once, by that signal, after giving the terminal back. A run
    // that stops within one short step (a move to the Trash, whose record and item must never
    // part) lets it change nothing: the run still stops at that step, records what it did and
    // ends by the first signal.
    enum class SecondSignal { endsAtOnce, waits };

    explicit InterruptWatch(SecondSignal second = SecondSignal::endsAtOnce, QObject *parent = nullptr);
    ~InterruptWatch() override;

    // Gives the signals their former actions back: from here on, one that comes acts as it would
    // without the watch. What was caught before stays known.
    void stop();

    // The first signal caught, 0 while none came. Safe to ask between any two steps of a run,
    // without the event loop.
    int signalNumber() const;
    // The exit status shells expect of a process ended by that signal: 128 + its number.
    int exitStatus() const { return 128 + signalNumber(); }

    // The signal a command's exit status stands for: 128 + SIGINT, SIGTERM or SIGHUP is how a
    // command tells that one of them stopped it; 0 for any other status.
    static int signalOfExitStatus(int status);

    // How a run that the watch guarded ends, once its own words are out: the watch stops, so
    // that a signal from here on acts as it would without it, and the status is `status` while
    // none came, the signal's exit status otherwise (main() then ends the tool by the signal).
    // A signal that came once the run had nothing left to do (`completed`) stopped nothing: a
    // note tells when it came ("after `what` had completed") and whether the tool ends by it
    // (Ctrl-C in the menu ends nothing: the menu goes on).
    int endRun(int status, bool completed, const QString &what, bool fromMenu);
    // The signal's usual name ("SIGTERM").
    static const char *signalName(int signalNumber);
    // Raises `signalNumber` with its default action, unblocked: SIGINT, SIGTERM and SIGHUP end
    // the process by that signal, so that the caller sees what stopped it (a shell running a
    // script stops the script on Ctrl-C only when the program it waited for died of SIGINT);
    // SIGTSTP stops it until continued. Async-signal-safe.
    static void raiseWithDefaultAction(int signalNumber);

signals:
    void interrupted(int signalNumber);

private:
    void drain();

    // The pipe from the handler to the event loop; the handler writes to its copy of the write end.
    Platform::FileDescriptor m_readEnd;
    Platform::FileDescriptor m_writeEnd;
    QSocketNotifier *m_notifier = nullptr;
    bool m_announced = false;
};
