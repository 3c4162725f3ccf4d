#include "Platform/ClockAlarm.h"

#include "Platform/System/Clock.h"

#include <QList>
#include <QTimerEvent>

#include <algorithm>

namespace AppPlatform {

namespace {

constexpr qint64 kHour = 3600 * 1000;

qint64 &longestSleep()
{
    static qint64 msecs = kHour;
    return msecs;
}

QList<ClockAlarm *> &alarms()
{
    static QList<ClockAlarm *> all;
    return all;
}

}

ClockAlarm::ClockAlarm(QObject *parent) : QObject(parent)
{
    alarms().append(this);
}

ClockAlarm::~ClockAlarm()
{
    alarms().removeOne(this);
}

void ClockAlarm::setTime(const QDateTime &when)
{
    m_time = when;
    m_timer.stop();
    // Not at once: whoever sets the time from its ring is not rung again inside its own call.
    if (m_time.isValid())
        QMetaObject::invokeMethod(this, &ClockAlarm::look, Qt::QueuedConnection);
}

void ClockAlarm::clockChanged()
{
    for (ClockAlarm *alarm : std::as_const(alarms()))
        if (alarm->m_time.isValid())
            QMetaObject::invokeMethod(alarm, &ClockAlarm::look, Qt::QueuedConnection);
}

void ClockAlarm::setLongestSleep(int msecs)
{
    longestSleep() = msecs > 0 ? msecs : kHour;
}

void ClockAlarm::sleep(qint64 msecs)
{
    // A coarse timer may wake minutes late on a wait of an hour: a greeting would then change
    // minutes after the hour.
    m_timer.start(int(msecs), Qt::PreciseTimer, this);
}

void ClockAlarm::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_timer.stop();
    look();
}

void ClockAlarm::look()
{
    if (!m_time.isValid())
        return;
    const QDateTime now = Platform::Clock::now();
    if (now >= m_time) {
        m_time = QDateTime();
        emit rang();
        return;
    }
    // The timers and the wall clock drift apart a little (a clock being slewed): a wake a moment
    // early only sleeps again for what is left.
    sleep(std::min(now.msecsTo(m_time), longestSleep()));
}

}
