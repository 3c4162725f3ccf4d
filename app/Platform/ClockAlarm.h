#pragma once

#include <QBasicTimer>
#include <QDateTime>
#include <QObject>

namespace AppPlatform {

// Rings once when Platform::Clock reads a given time or later, for words that depend on the
// time of day. It sleeps until then, but looks at the clock at least once an hour: the timers
// count no time while the machine is suspended, and the clock or its time zone may be set
// meanwhile, so a time that passed unseen is noticed within the hour. Main thread.
class ClockAlarm : public QObject
{
    Q_OBJECT

public:
    explicit ClockAlarm(QObject *parent = nullptr);
    ~ClockAlarm() override;

    // Sets the time to ring at, replacing the one before; an invalid time puts the alarm off.
    // A time already past rings on the next turn of the event loop.
    void setTime(const QDateTime &when);
    QDateTime time() const { return m_time; }

    // Every alarm looks at the clock again on the next turn of the event loop, as it would once
    // its hour is up (tests that move the clock).
    static void clockChanged();
    // How long an alarm sleeps at most before it looks at the clock again: an hour, unless a
    // test shortens it; 0 restores the hour.
    static void setLongestSleep(int msecs);

signals:
    void rang();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void look();
    void sleep(qint64 msecs);

    QDateTime m_time;
    QBasicTimer m_timer;
};

}
