#include "State/ActivityRecorder.h"

#include "Platform/System/Clock.h"
#include "Services/ActivityStore.h"
#include "State/StoreWriter.h"

#include <QUuid>

namespace ActivityRecorder {

namespace {
ActivityEntry stampedNow(ActivityEntry::Kind kind, const QString &title, const QString &detail, qint64 bytesAffected,
                         qint64 itemCount)
{
    return ActivityEntry(QUuid::createUuid(), Platform::Clock::now(), kind, title, detail, bytesAffected, itemCount);
}
}

QFuture<Recorded> post(ActivityEntry::Kind kind, const QString &title, const QString &detail, qint64 bytesAffected,
                       qint64 itemCount)
{
    // Stamped when it happened, not when its turn to be written came.
    return StoreWriter::shared().post([entry = stampedNow(kind, title, detail, bytesAffected, itemCount)] {
        Recorded recorded;
        recorded.written = ActivityStore::shared().append(entry, &recorded.error);
        return recorded;
    });
}

}
