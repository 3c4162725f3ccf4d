#include "State/StoreRetry.h"

#include <QFileInfo>

#include <algorithm>

StoreRetry::StoreRetry(std::function<void()> attempt, QObject *parent) : QObject(parent), m_attempt(std::move(attempt))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &StoreRetry::now);
}

bool StoreRetry::waitsForLock(StoreWriteOutcome outcome, const QString &filePath)
{
    switch (outcome) {
    case StoreWriteOutcome::lockBusy:
    case StoreWriteOutcome::lockLost:
        return QFileInfo::exists(filePath + QStringLiteral(".lock"));
    case StoreWriteOutcome::written:
    case StoreWriteOutcome::lockRefused:
    case StoreWriteOutcome::failed:
        return false;
    }
    return false;
}

void StoreRetry::failed(bool forLock)
{
    m_pending = true;
    m_forLock = forLock;
    m_timer.start(m_pauseMs);
    m_pauseMs = std::min(2 * m_pauseMs, kLongestPauseMs);
}

void StoreRetry::succeeded()
{
    m_pending = false;
    m_forLock = false;
    m_timer.stop();
    m_pauseMs = kFirstPauseMs;
}

void StoreRetry::lockMayBeFree(const QString &filePath)
{
    // Only a wait for a lock file that has gone: a write that failed for want of room would fail
    // again at once, and its own attempt changes the folder too.
    if (m_pending && m_forLock && !QFileInfo::exists(filePath + QStringLiteral(".lock")))
        now();
}

void StoreRetry::now()
{
    if (!m_pending)
        return;
    m_timer.stop();
    // Pending until the attempt tells its outcome, which sets the next pause.
    m_forLock = false;
    m_attempt();
}
