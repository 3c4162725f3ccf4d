#include "State/ActivityRecorder.h"

#include "Services/ActivityStore.h"

#include <QDateTime>
#include <QUuid>

namespace ActivityRecorder {

bool record(ActivityEntry::Kind kind, const QString &title, const QString &detail, qint64 bytesAffected,
            qint64 itemCount, QString *error)
{
    return ActivityStore::shared().append(
        ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), kind, title, detail, bytesAffected, itemCount),
        error);
}

}
