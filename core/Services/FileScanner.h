#pragma once

#include "Models/Models.h"
#include "Platform/Files/FileIdentity.h"
#include "Platform/Walks/WalkEntry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

// The one definition of what a backup leaves out, and the estimate of what it would copy.
// The runner's copy walk (DeepEnumerator) asks the same question of every entry as the
// estimate's walk, which meets the very same entries, so the count and the copy always agree.
class FileScanner
{
public:
    FileScanner() = delete;

    struct ScanResult
    {
        qint64 fileCount = 0;       // files a backup would copy: regular files and links to files
        qint64 totalBytes = 0;      // their sizes (a link's own size)
        qint64 passedOverCount = 0; // items a backup would count as skipped
        // Of the files to copy, what their copies from an earlier backup take of the drive: the
        // room each new copy gives back as it takes the earlier one's place.
        qint64 reusableBytes = 0;
        // Everything a backup counts, copied or skipped: the whole of its progress.
        qint64 itemCount() const { return fileCount + passedOverCount; }
    };

    // What a backup does with one entry of its walk. The estimate and the copy both ask this,
    // so that they count the same things.
    enum class Verdict {
        Copy,        // a regular file, or a link (not to a folder), copied as a link
        PassOver,    // left out by the skip rule: one skipped item (a folder with all inside it)
        CannotEnter, // a folder the walk cannot go into: one skipped item, and reported
        NotAFile,    // a pipe, socket or device: never opened; one skipped item, and reported
        Folder,      // a folder (walked into) or a link to one (left alone): counts nothing
    };

    // How the estimate walks a source: spread over a few threads (ParallelEnumerator), or on the
    // calling thread alone, in the copy's own order (DeepEnumerator). Both count the same.
    enum class Walk { Parallel, Sequential };

    // Folder names left out with everything inside them; compared exactly.
    static const QSet<QString> &skippedFolderNames();
    // Extensions (lower case) left out; a folder with one is left out whole.
    static const QSet<QString> &skippedExtensions();

    // What a backup of the enabled sources would copy and pass over, with the bytes of what it
    // copies; never fails.
    static ScanResult scan(const QList<BackupSource> &sources, Walk walk = Walk::Parallel);
    // The same, looking as it goes at each file's copy from an earlier backup: the i-th source's
    // copy is the folder open at earlierCopies[i] (-1, or no entry, where there is none).
    static ScanResult scan(const QList<BackupSource> &sources, const QList<int> &earlierCopies,
                           Walk walk = Walk::Parallel);

    // The same counts without reading a size (totalBytes stays 0), keeping out of one folder:
    // the backup's own estimate, which needs nothing more and must not count its own copies.
    static ScanResult countItems(const QList<BackupSource> &sources,
                                 const std::optional<Platform::FileIdentity> &keepOutOf = std::nullopt,
                                 Walk walk = Walk::Parallel);

    // Whether a walk's entry is to be passed over; tells the walk to keep out of a skipped
    // folder.
    static bool shouldSkip(Platform::WalkEntry &entry);

    // The skip rule first, then the kind of entry; tells the walk to keep out of a skipped
    // folder.
    static Verdict verdict(Platform::WalkEntry &entry);

private:
    static ScanResult walkSources(const QList<BackupSource> &sources, bool readSizes,
                                  const std::optional<Platform::FileIdentity> &keepOutOf, Walk walk,
                                  const QList<int> &earlierCopies = {});
};
