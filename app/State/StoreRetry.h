#pragma once

#include "Services/StoreWriteOutcome.h"

#include <QObject>
#include <QTimer>

#include <functional>

// When a write the window could not make is made again: what could not be written is kept, and
// tried after a pause that doubles from the first to the longest, so that a program stuck on a
// lock costs the store writer little; at once when the lock it waited for may have been let go.
// The attempt itself runs on the store writer; this only says when, on the window's thread.
class StoreRetry : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFirstPauseMs = 500;
    static constexpr int kLongestPauseMs = 30 * 1000;

    // `attempt` asks for the write again (it must not wait).
    explicit StoreRetry(std::function<void()> attempt, QObject *parent = nullptr);

    // A write that ended so waited for a lock another program held (or lost it to another): the
    // lock's letting go is worth trying at once. Every other end that wrote nothing is tried
    // again after the pauses alone: a full disk may be given room, a thing at the lock's name
    // taken away.
    static bool waitsForLock(StoreWriteOutcome outcome);

    // The write could not be made: it is tried again after the next pause. `forLock`: it waited
    // for a lock another program holds, whose letting go is worth trying at once.
    void failed(bool forLock);
    // The write was made: nothing is kept.
    void succeeded();
    // Something is kept that a later attempt is to write.
    bool isPending() const { return m_pending; }

    // The stores' folder changed (a lock file went): a write that waited for a lock is tried now.
    void lockMayBeFree();
    // Tries now what is kept, if anything (the end of the program).
    void now();

private:
    std::function<void()> m_attempt;
    QTimer m_timer;
    int m_pauseMs = kFirstPauseMs;
    bool m_pending = false;
    bool m_forLock = false;
};
