#include "State/ActivityRecorder.h"

#include "Platform/System/Clock.h"
#include "Services/ActivityStore.h"
#include "State/StoreRetry.h"
#include "State/StoreWriter.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QUuid>

namespace ActivityRecorder {

namespace {
ActivityEntry stampedNow(ActivityEntry::Kind kind, const QString &title, const QString &detail, qint64 bytesAffected,
                         qint64 itemCount)
{
    return ActivityEntry(QUuid::createUuid(), Platform::Clock::now(), kind, title, detail, bytesAffected, itemCount);
}

// The entries not written yet, oldest first. Written only on the store writer; counted from
// anywhere.
struct Kept
{
    QMutex mutex;
    QList<ActivityEntry> entries;
    QString error;
};

Kept &kept()
{
    static Kept *all = new Kept;
    return *all;
}

void writeKept();

// On the window's thread, as its timers need; made on first use there and never destroyed, as
// the store writer is not.
StoreRetry &retry()
{
    static StoreRetry *retry = new StoreRetry([] { StoreWriter::shared().post(writeKept); });
    return *retry;
}

// Writes what is kept, oldest first, until one cannot be written; on the store writer. Tells the
// window's thread how it went, so that the next attempt is planned there.
void writeKept()
{
    Kept &all = kept();
    QList<ActivityEntry> entries;
    {
        const QMutexLocker lock(&all.mutex);
        entries = all.entries;
    }
    qsizetype written = 0;
    QString error;
    StoreWriteOutcome outcome = StoreWriteOutcome::written;
    for (const ActivityEntry &entry : entries) {
        if (!ActivityStore::shared().append(entry, &error, &outcome))
            break;
        ++written;
    }
    const bool allWritten = written == entries.size();
    const bool forLock = !allWritten && StoreRetry::waitsForLock(outcome, ActivityStore::shared().filePath());
    {
        const QMutexLocker lock(&all.mutex);
        all.entries.remove(0, written);
        all.error = allWritten ? QString() : error;
    }
    if (!QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [allWritten, forLock] {
            if (allWritten)
                retry().succeeded();
            else
                retry().failed(forLock);
        },
        Qt::QueuedConnection);
}
}

QFuture<Recorded> post(ActivityEntry::Kind kind, const QString &title, const QString &detail, qint64 bytesAffected,
                       qint64 itemCount)
{
    // Stamped when it happened, not when its turn to be written came.
    return StoreWriter::shared().post([entry = stampedNow(kind, title, detail, bytesAffected, itemCount)] {
        Kept &all = kept();
        {
            const QMutexLocker lock(&all.mutex);
            all.entries.append(entry);
        }
        // Those kept before it go first: the log keeps the order they were made in.
        writeKept();
        Recorded recorded;
        const QMutexLocker lock(&all.mutex);
        recorded.kept = std::any_of(all.entries.cbegin(), all.entries.cend(),
                                    [&](const ActivityEntry &e) { return e.id == entry.id; });
        recorded.written = !recorded.kept;
        recorded.error = all.error;
        return recorded;
    });
}

QString note(const Recorded &recorded)
{
    if (recorded.written)
        return QString();
    if (!recorded.kept)
        return ActivityStore::failureNote(recorded.error);
    // Said as the other program says a note, with what the window does about it.
    const QString reason = recorded.error.isEmpty() ? QString()
                                                    : recorded.error + (recorded.error.endsWith(u'.') ? "" : ".");
    return QStringLiteral("Note: The activity log could not be updated yet%1 The entry is kept and written as soon "
                          "as the log can be written.")
        .arg(reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason);
}

int keptCount()
{
    Kept &all = kept();
    const QMutexLocker lock(&all.mutex);
    return int(all.entries.size());
}

QString keptError()
{
    Kept &all = kept();
    const QMutexLocker lock(&all.mutex);
    return all.error;
}

void lockMayBeFree()
{
    retry().lockMayBeFree(ActivityStore::shared().filePath());
}

void retryNow()
{
    if (keptCount() > 0)
        StoreWriter::shared().post(writeKept);
}

}
