#pragma once

// A drive that holds one move up: for the tests that watch what the window does while a move
// waits on its drive.

#include "Platform/Files/FileSystemCalls.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <future>

#include <sys/syscall.h>
#include <unistd.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

// Holds the first rename (or link) of an item whose name begins with "Held" until released, or
// until its bound has passed; the others go through at once. Every name the moves renamed or
// linked is kept, in order, for a test to learn which items a move began.
class HeldMove
{
public:
    HeldMove() : m_releasedNow(m_released.get_future().share())
    {
        m_calls.exclusiveRename = [this](int fromFd, const char *from, int toFd, const char *to) {
            hold(from);
            return int(::syscall(SYS_renameat2, fromFd, from, toFd, to, RENAME_NOREPLACE));
        };
        m_calls.link = [this](int fromFd, const char *from, int toFd, const char *to, int flags) {
            hold(from);
            return ::linkat(fromFd, from, toFd, to, flags);
        };
    }
    ~HeldMove() { release(); }

    const Platform::FileSystemCalls &calls() const { return m_calls; }
    bool holding() const { return m_holding; }
    void release()
    {
        if (!m_releasedOnce.exchange(true))
            m_released.set_value();
    }
    QStringList moved() const
    {
        const QMutexLocker lock(&m_movedLock);
        return m_moved;
    }

private:
    void hold(const char *name)
    {
        {
            const QMutexLocker lock(&m_movedLock);
            m_moved << QString::fromUtf8(name);
        }
        if (!QByteArray(name).startsWith("Held") || m_heldOnce.exchange(true))
            return;
        m_holding = true;
        m_releasedNow.wait_for(std::chrono::seconds(20));
        m_holding = false;
    }

    std::promise<void> m_released;
    std::shared_future<void> m_releasedNow;
    std::atomic<bool> m_releasedOnce = false;
    std::atomic<bool> m_heldOnce = false;
    std::atomic<bool> m_holding = false;
    mutable QMutex m_movedLock;
    QStringList m_moved;
    Platform::FileSystemCalls m_calls;
};
