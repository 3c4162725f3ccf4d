#pragma once

#include "Platform/Files/FileIdentity.h"
#include "Platform/Walks/WalkEntry.h"

#include <QString>

#include <functional>
#include <optional>

namespace Platform {

// The backup's deep walk spread over a few threads, for the estimate, which only adds things up:
// it meets exactly the entries that DeepEnumerator returns for the same root, each once, answers
// every question about them the same way, and differs only in the order, which no sum depends on.
//
// The same rules as DeepEnumerator, then: hidden entries are neither met nor entered; a symbolic
// link is met as a link and never followed (only the root may be one); a folder that cannot be
// opened or listed to its end is met but not entered, and the walk goes on; the excluded folder
// and kernel file systems are not entered. Every entry is reached relative to a descriptor of its
// folder, so trees deeper than a path can name are walked like any other. A few folders keep
// their descriptor while subfolders of them wait for a free thread; beyond that a waiting
// subfolder's folder is opened again from the nearest one still open, name by name, and must
// still be the very folder that was listed. Memory grows with the folders waiting, never with
// the number of files walked.
class ParallelEnumerator
{
public:
    ParallelEnumerator() = delete;

    // Called for every entry, from several threads at once; `worker` (0 for the calling thread,
    // below maxWorkers()) tells which, so that each can keep its own tally without a lock. The
    // entry is valid during the call only. skipDescendants() keeps the walk out of a folder.
    using Visit = std::function<void(WalkEntry &entry, int worker)>;

    // Threads one walk may use, the calling thread included.
    static int maxWorkers();

    // Folders that keep their descriptor for subfolders waiting for a thread; the threads' own
    // folders add one each.
    static constexpr int kHeldFolders = 24;

    // Walks everything below `root` with the calling thread and helpers, and returns when all of
    // it has been met. False when the root is not a folder that could be listed: nothing is met.
    static bool walk(const QString &root, const std::optional<FileIdentity> &excluded, const Visit &visit,
                     int heldFolders = kHeldFolders);
};

}
