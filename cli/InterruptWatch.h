#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the first SIGINT, SIGTERM or SIGHUP that reaches the tool while it lives into a signal
// on the main thread, so that a run can be stopped the orderly way and still leave its record.
// The handler only writes a byte to a pipe (async-signal-safe); the event loop reads it. A
// second such signal ends the process at once, by that signal, after giving the terminal back.
// A signal the user set to be ignored (nohup) stays ignored. One watch at a time.
class InterruptWatch : public QObject
{
    Q_OBJECT
public:
    explicit InterruptWatch(QObject *parent = nullptr);
    ~InterruptWatch() override;

    // The first signal caught, 0 while none came.
    int signalNumber() const;
    // The exit status shells expect of a process ended by that signal: 128 + its number.
    int exitStatus() const { return 128 + signalNumber(); }

signals:
    void interrupted(int signalNumber);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
    bool m_announced = false;
};
