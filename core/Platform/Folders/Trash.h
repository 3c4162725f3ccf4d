#pragma once

#include <QString>

namespace Platform {

class KeptFolders;

// Moves a file or folder to the user's Trash — the only way anything of the user's leaves its
// place; nothing is ever deleted. On success *trashedPath (when given) is where the item now
// lies. On failure the item is untouched and *error says why.
// The folder holding the item is trusted as the path names it.
bool moveToTrash(const QString &path, QString *trashedPath = nullptr, QString *error = nullptr);

// What a move to the Trash took, as the move found it.
struct TrashedItem
{
    QString path; // where it now lies
    bool isFolder = false;
    qint64 ownBytes = 0; // when it is not a folder: its own size (a link's is that of the text it holds)

    // Whether what moved is the item as it was listed `listed` bytes large: a folder (only a
    // new walk could tell more), or anything else of that size. A link put in the item's place
    // is not.
    bool asListed(qint64 listed) const { return isFolder || ownBytes == listed; }
    // What the move freed, for an item listed `listed` bytes large that counts `counted` bytes
    // of them (less, where other items hold some of its files through hard links and count them
    // instead): `counted` where it moved as listed, what it was at the move otherwise.
    qint64 freedBytes(qint64 counted, qint64 listed) const { return asListed(listed) ? counted : ownBytes; }
    qint64 freedBytes(qint64 measured) const { return freedBytes(measured, measured); }
};

// The kind of a failed move to the Trash: `gone` when nothing stood at the item's place at the
// move — its name, or a folder on the way to it, no longer there, as when another program moved
// it first — and `refused` for every other failure, a link or a file put where a folder was
// included.
enum class TrashFailure { none, gone, refused };

// A move to the Trash as moveToTrash() makes it, for an item listed below `base`, the place
// that was scanned or shown: the folders between `base` and the item are opened one at a time
// without following a symbolic link, and the item is moved out of the last one. Refused, with the item left where it
// is, when one of them has become a link or something else than a folder since the listing (the reason names it), when
// `path` does not lie below `base` (a ".." in it included), when the item is a mount point or a folder that holds one
// or whose mounts cannot be known (MountsBelow, whoever asks) or, with `keep` given, when `keep` says the item must
// stay — all decided at the move itself. `base` itself is followed. Only the very last step, placing the opened item in
// the system's Trash, differs from one system to another; it starts from the folder opened here, never from a path. A
// failure is told by its kind too (`failure`, when given), see TrashFailure.
bool moveToTrashWithin(const QString &base, const QString &path, const KeptFolders *keep = nullptr,
                       TrashedItem *trashed = nullptr, QString *error = nullptr, TrashFailure *failure = nullptr);

// The words of every move to the Trash that failed: "Cannot move "<path>" to the Trash: " and
// `why`, which needs not name the item again.
QString cannotMoveText(const QString &path, const QString &why);

// The current user's home Trash: ~/.Trash on macOS; elsewhere the desktop's home Trash,
// <data folder>/Trash ($XDG_DATA_HOME, by default ~/.local/share). Only tells where it is; does
// not create it.
QString homeTrashFolder();

// Where the home Trash keeps the trashed items themselves, where moveToTrash() puts them: the
// Trash folder itself on macOS, its "files" folder elsewhere.
QString homeTrashFilesFolder();

// Whether `path` is the home Trash's files folder or lies inside it: such an item is already
// where a move to the Trash would put it, and is never moved again.
bool isInHomeTrash(const QString &path);

}
