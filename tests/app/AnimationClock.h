#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>

// Drives every animation of the process while it lives: their time moves only when the test
// steps it, never with the wall clock, so a test sees each animation through all its frames
// however busy the machine is.
class AnimationClock : public QAnimationDriver
{
public:
    AnimationClock() { install(); }
    ~AnimationClock() override { uninstall(); }
    AnimationClock(const AnimationClock &) = delete;
    AnimationClock &operator=(const AnimationClock &) = delete;

    qint64 elapsed() const override { return m_elapsed; }

    // Steps `milliseconds` at a time while `going()` holds, first delivering what the step before
    // posted (an animation starts through posted calls; one that has finished is deleted
    // through one), then calling `frame()` after each step. False when it still holds after
    // `maxSteps` steps.
    template <typename Going, typename Frame>
    bool stepWhile(Going going, Frame frame, int milliseconds = 20, int maxSteps = 500)
    {
        for (int step = 0; step < maxSteps; ++step) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!going())
                return true;
            if (isRunning()) {
                m_elapsed += milliseconds;
                advanceAnimation();
            }
            frame();
        }
        return !going();
    }

protected:
    // The animations start again after a pause with none running: time counts from there.
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};
