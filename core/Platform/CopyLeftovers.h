#pragma once

#include <QtGlobal>

namespace Platform {

// Removes what copies that were killed midway left behind in a tree that only this program
// writes: the regular files named like the copier's temporaries (".<UUID>.tmp", see
// temporaryName()) in the folder open at `folderFd` and in every folder below it. Nothing else
// is touched — no other name, no link or folder of that name — and neither a link is followed
// nor another mount entered (another file system, or a bind mount of this one), so nothing
// outside the tree is reached. Folders more than 99 levels below the one open at
// `folderFd` are left as they are (each level walked holds a descriptor). Gives how many files
// were removed.
//
// Only for a tree that no copy is writing into meanwhile (see FolderLock): a copy going on
// has its temporary there too.
qint64 removeCopyLeftovers(int folderFd);

}
