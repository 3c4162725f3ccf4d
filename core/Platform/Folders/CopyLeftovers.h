#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace Platform {

// Removes what copies that were killed midway left behind in a tree that only this program
// writes: the regular files named like the copier's temporaries (".<UUID>.tmp", see
// temporaryName()) in the folder `name` of the folder open at `parentFd` and in every folder
// below it, and the folders named like the copier's new folders (".<UUID>.new", see
// temporaryFolderName()) in every folder below `name`, with everything inside them, since no one
// but the copy that made such a folder knew its name. The folders of `name` itself are the
// copies of the user's folders, named as those are: one of them named like a new folder is the
// copy of a folder of that name, and is swept as any other, never removed. Nothing else is
// touched — no other name, no link of those names, no folder named like a file — and
// neither a link is followed nor another mount entered (another file system, or a bind mount of
// the same one): the sweep stays on the mount of the folder open at `parentFd`, and a folder
// `name` mounted from elsewhere is not swept at all. So nothing outside the tree is reached.
// Folders more than 99 levels below `name` are left as they are (each level walked holds a
// descriptor), and so is a new folder that holds another mount or such a folder. Gives how many
// files (and links, inside new folders) were removed.
//
// Only for a tree that no copy is writing into meanwhile (see FolderLock): a copy going on
// has its temporary there too.
// `keptNewFolders`, when given, receives the names of the folders of `name` itself that have the
// new folders' form: an interrupted run of an earlier version, which made them there too, may
// have left them, and only the owner can tell.
qint64 removeCopyLeftovers(int parentFd, const char *name, QList<QByteArray> *keptNewFolders = nullptr);

// The same for the one folder open at `folderFd`, without going into its subfolders: where the
// program saves files whole (its data folder, the copy's manifest and reports), a save that was
// killed between naming its temporary and the rename leaves it there. Only for a folder in which
// nobody saves meanwhile.
qint64 removeSaveLeftovers(int folderFd);

// Removes the folder `name` (of the temporaryFolderName() form, else nothing is done) of the
// folder open at `parentFd`, with everything below it, by the same rules: a new folder the copy
// made that could not take its own name. Gives how many files and links were removed.
qint64 removeTemporaryFolder(int parentFd, const char *name);

}
