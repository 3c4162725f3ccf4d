#include "State/ActivityRecorder.h"

#include "Platform/Clock.h"
#include "Services/ActivityStore.h"

#include <QUuid>

namespace ActivityRecorder {

bool record(ActivityEntry::Kind kind, const QString &title, const QString &detail, qint64 bytesAffected,
            qint64 itemCount, QString *error)
{
    return ActivityStore::shared().append(
        ActivityEntry(QUuid::createUuid(), Platform::Clock::now(), kind, title, detail, bytesAffected, itemCount),
        error);
}

}
