#pragma once

// Notes when a window has first been painted and shown, prints when that was and the process's
// peak resident memory so far, and ends the process at once:
//   first_frame_realtime_us <microseconds since the epoch>
//   maxrss_kib <n>
// The script that started the process compares the first with its own clock at the start.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

class FirstFrameReporter : public QObject
{
public:
    explicit FirstFrameReporter(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window's first paint event comes while its frame is drawn; the frame goes to the
        // screen before the main loop turns again, and the timer fires after that.
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, &FirstFrameReporter::report);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void report()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("first_frame_realtime_us %lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) == 0)
            std::printf("maxrss_kib %ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        // Tearing the application down is not part of what is timed.
        ::_exit(0);
    }

    bool m_painted = false;
};
