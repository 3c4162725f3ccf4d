#pragma once

#include <QtGlobal>

namespace Platform {

// Removes what copies that were killed midway left behind in a tree that only this program
// writes: the regular files named like the copier's temporaries (".<UUID>.tmp", see
// temporaryName()) in the folder `name` of the folder open at `parentFd` and in every folder
// below it. Nothing else is touched — no other name, no link or folder of that name — and
// neither a link is followed nor another mount entered (another file system, or a bind mount of
// the same one): the sweep stays on the mount of the folder open at `parentFd`, and a folder
// `name` mounted from elsewhere is not swept at all. So nothing outside the tree is reached.
// Folders more than 99 levels below `name` are left as they are (each level walked holds a
// descriptor). Gives how many files were removed.
//
// Only for a tree that no copy is writing into meanwhile (see FolderLock): a copy going on
// has its temporary there too.
qint64 removeCopyLeftovers(int parentFd, const char *name);

// The same for the one folder open at `folderFd`, without going into its subfolders: where the
// program saves files whole (its data folder, the copy's manifest and reports), a save that was
// killed between naming its temporary and the rename leaves it there. Only for a folder in which
// nobody saves meanwhile.
qint64 removeSaveLeftovers(int folderFd);

}
