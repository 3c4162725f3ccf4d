#pragma once

#include "Models/Models.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace Platform {
class DeepEnumerator;
}

// The one definition of what a backup leaves out, and the estimate of what it would copy.
// The runner walks with the same enumerator and asks the same skip test, so the count and
// the copy always agree.
class FileScanner
{
public:
    FileScanner() = delete;

    struct ScanResult
    {
        qint64 fileCount = 0;
        qint64 totalBytes = 0;
    };

    // Folder names left out with everything inside them; compared exactly.
    static const QSet<QString> &skippedFolderNames();
    // Extensions (lower case) left out; a folder with one is left out whole.
    static const QSet<QString> &skippedExtensions();

    // Regular files and their bytes in the enabled sources; never fails.
    static ScanResult scan(const QList<BackupSource> &sources);

    // Only the number of files scan() would count, without reading a size: the backup's
    // estimate, which needs nothing more.
    static qint64 countFiles(const QList<BackupSource> &sources);

    // Whether the enumerator's current entry is to be passed over; tells the enumerator to
    // keep out of a skipped folder.
    static bool shouldSkip(Platform::DeepEnumerator &enumerator);
};
