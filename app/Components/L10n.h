#pragma once

#include <QDateTime>
#include <QString>

// The windowed application's table of texts that screens share. Each text is looked up once,
// on first read, with its English wording as the key and fallback; later reads return that
// same string even if the language changes while the application runs.
namespace L10n {

namespace Dashboard {
const QString &title();
const QString &neverBackedUp();
const QString &backingUp();
const QString &completed();
const QString &attentionNeeded();
const QString &overdue();
const QString &noDestination();
const QString &noFolders();
const QString &ready();
const QString &nextBackup();
const QString &manualOnly();
const QString &latestBackup();
const QString &setupDestination();
const QString &selectItems();
const QString &runBackupNow();
}

namespace Preflight {
const QString &title();
const QString &analyzing();
const QString &estimateTitle();
const QString &totalFiles();
const QString &totalSize();
const QString &destinationFree();
const QString &reusedSpace();
const QString &warningTitle();
const QString &errorTitle();
const QString &notEnoughSpace();
const QString &confirmBackup();
const QString &cancel();
const QString &resolveErrors();
}

// What is shown but not yet in config.json: a save that met another program's lock, or failed,
// and is made again as soon as it can be.
namespace Saving {
const QString &settingsNotYetSaved();
const QString &runNotYetRecorded();
}

namespace Formatters {
// The byte count in the platform's file style.
QString bytes(qint64 count);
// Medium date and short time in the current locale.
QString date(const QDateTime &date);
}

}
