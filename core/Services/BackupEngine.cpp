#include "Services/BackupEngine.h"

#include "Platform/Walks/ByteSum.h"
#include "Services/BackupRunner.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <QWaitCondition>

#include <deque>

namespace {
// How many changes may wait for the main thread before the run pauses for it to catch up:
// keeps memory flat when the main thread is busy, without a wait per file in the normal case.
constexpr size_t kPendingLimit = 8192;
// How long one turn of the main thread's event loop may spend applying changes before it
// lets other events (painting, input) through.
constexpr qint64 kDrainBudgetMs = 8;
// How long the main thread waits for more changes before it goes back to sleep.
constexpr int kIdleRecheckMs = 4;
}

// The queue between one run's worker thread and the engine on the main thread.
class BackupEngine::Channel
{
public:
    std::atomic<bool> cancelled{false};
    QMutex mutex;
    QWaitCondition roomAvailable;
    std::deque<std::function<void(BackupEngine &)>> pending;
    size_t pendingLimit = kPendingLimit;
    bool wakeupPosted = false;
    BackupEngine *engine = nullptr; // cleared when the engine goes away

    // Applies the waiting changes in order. When it runs dry it looks once more a few
    // milliseconds later before it lets the worker post a new wake-up: a run that copies
    // thousands of small files then wakes the main thread a few hundred times a second instead
    // of once per file, and the worker rarely pays for a wake-up at all.
    void drainInto(BackupEngine &target, const std::shared_ptr<Channel> &self, bool recheck = false)
    {
        QElapsedTimer budget;
        budget.start();
        bool appliedAny = false;
        while (true) {
            std::function<void(BackupEngine &)> change;
            {
                QMutexLocker lock(&mutex);
                if (pending.empty()) {
                    if (recheck && !appliedAny) {
                        wakeupPosted = false;
                        return;
                    }
                    QTimer::singleShot(kIdleRecheckMs, &target,
                                       [self, t = &target] { self->drainInto(*t, self, true); });
                    return;
                }
                if (budget.elapsed() >= kDrainBudgetMs) {
                    // Still holding wakeupPosted, so no one else posts: the next turn goes on
                    // exactly where this one stopped.
                    QMetaObject::invokeMethod(
                        &target, [self, t = &target] { self->drainInto(*t, self); }, Qt::QueuedConnection);
                    return;
                }
                change = std::move(pending.front());
                pending.pop_front();
                if (pending.size() < pendingLimit)
                    roomAvailable.wakeAll();
            }
            appliedAny = true;
            change(target);
        }
    }
};

// ---- RunLink ---------------------------------------------------------------------------------

BackupEngine::RunLink::RunLink(std::shared_ptr<Channel> channel) : m_channel(std::move(channel)) { }

bool BackupEngine::RunLink::isCancelled() const
{
    return m_channel->cancelled.load(std::memory_order_acquire);
}

void BackupEngine::RunLink::post(std::function<void(BackupEngine &)> change)
{
    Channel &c = *m_channel;
    QMutexLocker lock(&c.mutex);
    if (!c.engine)
        return;
    c.pending.push_back(std::move(change));
    if (!c.wakeupPosted) {
        c.wakeupPosted = true;
        BackupEngine *engine = c.engine;
        std::shared_ptr<Channel> self = m_channel;
        QMetaObject::invokeMethod(
            engine, [self, engine] { self->drainInto(*engine, self); }, Qt::QueuedConnection);
    }
    while (c.engine && c.pending.size() > c.pendingLimit)
        c.roomAvailable.wait(&c.mutex);
}

void BackupEngine::RunLink::setLastError(const QString &error)
{
    post([error](BackupEngine &e) { e.setLastError(error); });
}

void BackupEngine::RunLink::setCancelled()
{
    post([](BackupEngine &e) { e.setCancelled(); });
}

void BackupEngine::RunLink::setRunning(bool running)
{
    post([running](BackupEngine &e) { e.setRunning(running); });
}

void BackupEngine::RunLink::setTotalEstimate(qint64 count)
{
    post([count](BackupEngine &e) { e.setTotalEstimate(count); });
}

void BackupEngine::RunLink::incrementCopied(qint64 size, const QString &name)
{
    post([size, name](BackupEngine &e) { e.incrementCopied(size, name); });
}

void BackupEngine::RunLink::incrementSkipped()
{
    post([](BackupEngine &e) { e.incrementSkipped(); });
}

void BackupEngine::RunLink::appendError(const QString &error)
{
    post([error](BackupEngine &e) { e.appendError(error); });
}

void BackupEngine::RunLink::setCurrentFile(const QString &name)
{
    post([name](BackupEngine &e) { e.setCurrentFile(name); });
}

void BackupEngine::RunLink::setFinishing(bool finishing, qint64 bytesLeft)
{
    post([finishing, bytesLeft](BackupEngine &e) { e.setFinishing(finishing, bytesLeft); });
}

void BackupEngine::RunLink::finish(const BackupReport &report)
{
    post([report](BackupEngine &e) {
        e.setLastReport(report);
        e.setRunning(false);
    });
}

// ---- BackupEngine ----------------------------------------------------------------------------

BackupEngine::BackupEngine(QObject *parent) : QObject(parent), m_pendingLimit(kPendingLimit)
{
    m_pool.setMaxThreadCount(1);
}

BackupEngine::~BackupEngine()
{
    if (m_channel) {
        m_channel->cancelled.store(true, std::memory_order_release);
        QMutexLocker lock(&m_channel->mutex);
        m_channel->engine = nullptr;
        m_channel->pending.clear();
        m_channel->roomAvailable.wakeAll();
    }
    m_pool.waitForDone();
}

void BackupEngine::startBackup(const BackupJob &job)
{
    if (m_isRunning)
        return;
    writeStart(job);
    writeCancelled(false);
    writeLastError(std::nullopt);
    writeProgress([](BackupProgress &p) { p = BackupProgress(); });
    writeLastReport(std::nullopt);

    if (m_channel) {
        QMutexLocker lock(&m_channel->mutex);
        m_channel->engine = nullptr; // the finished run's channel: nothing more may arrive
    }
    auto channel = std::make_shared<Channel>();
    channel->engine = this;
    channel->pendingLimit = m_pendingLimit;
    m_channel = channel;
    m_pool.start([channel, job] {
        RunLink link(channel);
        BackupRunner::run(job, link);
    });
}

void BackupEngine::cancel()
{
    if (m_channel)
        m_channel->cancelled.store(true, std::memory_order_release);
    writeCancelled(true);
}

void BackupEngine::setRunning(bool running)
{
    writeRunning(running);
}

void BackupEngine::setLastError(const QString &error)
{
    writeLastError(error);
}

void BackupEngine::setCancelled()
{
    if (!m_isCancelled)
        writeCancelled(true);
}

void BackupEngine::setLastReport(const BackupReport &report)
{
    writeLastReport(report);
}

void BackupEngine::setTotalEstimate(qint64 count)
{
    writeProgress([count](BackupProgress &p) { p.totalFilesEstimate = count; });
}

void BackupEngine::incrementCopied(qint64 size, const QString &name)
{
    writeProgress([](BackupProgress &p) { ++p.filesCopied; });
    writeProgress([size](BackupProgress &p) { p.bytesCopied = ByteSum::add(p.bytesCopied, size); });
    writeProgress([&name](BackupProgress &p) { p.currentFile = name; });
}

void BackupEngine::incrementSkipped()
{
    writeProgress([](BackupProgress &p) { ++p.filesSkipped; });
}

void BackupEngine::appendError(const QString &error)
{
    writeProgress([&error](BackupProgress &p) { p.errors.append(error); });
}

void BackupEngine::setCurrentFile(const QString &name)
{
    writeProgress([&name](BackupProgress &p) { p.currentFile = name; });
}

void BackupEngine::setFinishing(bool finishing, qint64 bytesLeft)
{
    writeProgress([finishing, bytesLeft](BackupProgress &p) {
        p.finishing = finishing;
        p.bytesLeftToWrite = finishing ? bytesLeft : -1;
    });
}

// Every write is announced, even one that leaves the value as it was: observers count on one
// notice per change the run makes.
void BackupEngine::writeProgress(const std::function<void(BackupProgress &)> &change)
{
    emit changed();
    change(m_progress);
    emit progressChanged(m_progress);
}

void BackupEngine::writeRunning(bool value)
{
    emit changed();
    m_isRunning = value;
    emit isRunningChanged(m_isRunning);
}

// A run's job and its running flag change in one step: whoever hears that a run started finds
// its job already published.
void BackupEngine::writeStart(const BackupJob &job)
{
    emit changed();
    m_currentJob = job;
    m_isRunning = true;
    emit currentJobChanged(m_currentJob);
    emit isRunningChanged(m_isRunning);
}

void BackupEngine::writeCancelled(bool value)
{
    emit changed();
    m_isCancelled = value;
    emit isCancelledChanged(m_isCancelled);
}

void BackupEngine::writeLastReport(const std::optional<BackupReport> &value)
{
    emit changed();
    m_lastReport = value;
    emit lastReportChanged(m_lastReport);
}

void BackupEngine::writeLastError(const std::optional<QString> &value)
{
    emit changed();
    m_lastError = value;
    emit lastErrorChanged(m_lastError);
}
