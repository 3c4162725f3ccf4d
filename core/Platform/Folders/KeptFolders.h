#pragma once

#include "Platform/Files/FileIdentity.h"
#include "Platform/Folders/MountsBelow.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

// The folders a move to the Trash must never take along: the home folder, the folders that are
// backed up and the backup destination. They are known by what they are — device and inode —
// so any spelling of one (through a link, with "..", with a trailing slash, through another
// mount) is the same folder, and a sibling whose name merely starts alike is another. What
// holds them is known the same way, as their file systems hold them: the folder that really
// holds one shown elsewhere by a bind mount holds it too.
//
// An item must stay when it is one of them or holds one below it. What lies inside them
// depends on who chose the item: items the program found by itself (junk, leftovers) also stay
// when they lie inside a backed-up folder or the destination; one item the user picked and
// confirmed may go from there, since the Trash gives it back and the backup still holds it.
// Everything lies inside the home folder, so for the home folder only "is" and "holds" count.
class KeptFolders
{
public:
    enum class ChosenBy { program, user };

    // Learns what the folders are now, and the mounts once for them all; one that cannot be
    // found is left out. The home folder (Platform::homeDirectory()) is always kept.
    explicit KeptFolders(const QStringList &backedUp = {}, const QString &destination = QString(),
                         ChosenBy chosenBy = ChosenBy::program);
    // The same with several destinations (the one stored, and one chosen but not saved yet).
    KeptFolders(const QStringList &backedUp, const QStringList &destinations, ChosenBy chosenBy);

    // Why the item `name` of the open folder `folderFd` must stay where it is; empty when it
    // may go. The item itself is never followed: a link is only a link.
    QString reasonToKeep(int folderFd, const QString &name) const;
    // The same for the item at `path`, whose folder is reached as the path says.
    QString reasonToKeep(const QString &path) const;

    // What of them the mount `held` shows, as the end of a sentence ("the home folder is also
    // shown."); empty when it shows none of them.
    QString shownBy(const MountsBelow::Held &held) const;

    // The mount table the folders were learnt with (MountTable::Snapshot::generation): what
    // the mounts told of them is out of date once the table has changed.
    quint64 mountGeneration() const { return m_mountGeneration; }

private:
    // One folder as it was named, and where it really is.
    struct Learnt
    {
        QString named;
        FileIdentity identity;
        std::optional<MountTable::Place> place; // where the mounts tell it
    };

    struct Kept
    {
        QList<Learnt> learnt;
        QSet<FileIdentity> folders;
        QSet<FileIdentity> holders; // every folder above one of them
        // Folders inside one of them that another mount shows as its root: the walk up from
        // what lies below such a root leaves at the mount and never passes the kept folder.
        QSet<FileIdentity> mountedInside;
    };

    static void learn(Kept &kept, const QString &folder, const MountTable &mounts);
    static void learnPlace(Kept &kept, const QString &named, QString real, const MountTable &mounts);
    // What only the mounts tell: the place of the folder at `real`, the folders holding it on
    // its file system, and those inside it that other mounts show, wherever they are reached.
    static std::optional<MountTable::Place> learnMounts(Kept &kept, const QString &real, const MountTable &mounts);
    // Whether `held` shows the whole of one of `kept` (or what holds it), or only a part of
    // one; the folder as named, or nothing.
    static std::optional<QString> shownIn(const Kept &kept, const MountsBelow::Held &held, bool *whole);
    // The kept folders (the destination's or the backed-up ones) that the open folder is or
    // lies inside, by walking up from it; none when it lies inside neither.
    const QSet<FileIdentity> *enclosing(int folderFd) const;

    Kept m_home;
    Kept m_backedUp;
    Kept m_destination;
    ChosenBy m_chosenBy;
    quint64 m_mountGeneration = 0;
};

}
