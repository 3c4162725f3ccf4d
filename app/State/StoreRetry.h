#pragma once

#include "Services/StoreWriteOutcome.h"

#include <QObject>
#include <QString>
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

    // A write to `filePath` that ended so waited for a lock another program holds (or lost it to
    // another), whose file stands there still: its going is worth trying at once. Every other
    // end that wrote nothing is tried again after the pauses alone: a full disk may be given
    // room, a thing at the lock's name taken away, and a holder of the folder's lock leaves no
    // file whose going would tell. On the store writer, right after the write.
    static bool waitsForLock(StoreWriteOutcome outcome, const QString &filePath);

    // The write could not be made: it is tried again after the next pause. `forLock`: it waited
    // for a lock another program holds, whose letting go is worth trying at once.
    void failed(bool forLock);
    // The write was made: nothing is kept.
    void succeeded();
    // Something is kept that a later attempt is to write.
    bool isPending() const { return m_pending; }

    // The stores' folder changed: a write to `filePath` that waited for a lock is tried now if the
    // lock's file has gone. The write's own attempts make no such change while the lock is held.
    void lockMayBeFree(const QString &filePath);
    // Tries now what is kept, if anything (the end of the program).
    void now();

private:
    std::function<void()> m_attempt;
    QTimer m_timer;
    int m_pauseMs = kFirstPauseMs;
    bool m_pending = false;
    bool m_forLock = false;
};
