#pragma once

#include "Platform/Files/FileIdentity.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Platform {

// The mounts this process sees, as the kernel lists them (/proc/self/mountinfo): each shows one
// folder of a file system — its root, a path from that file system's own root — at a mount
// point. A folder shown at several places (a bind mount, the file system mounted twice) is one
// folder, and what holds it on its file system holds it however it is reached. Only this table
// tells so: ".." at a mount's root leads to the mount point's parent, and a bind mount of the
// same file system keeps its device number.
class MountTable
{
public:
    struct Mount
    {
        quint64 id = 0;
        quint64 parentId = 0;  // the mount its mount point lies on
        QByteArray fileSystem; // "major:minor", the same for every mount of one file system
        QString root;          // the folder shown, from the file system's root
        QString point;         // where this process sees it
        QByteArray type;       // the kind of file system ("ext4", "tmpfs", "devtmpfs")
    };

    // A folder as its file system knows it.
    struct Place
    {
        QByteArray fileSystem;
        QString path; // from the file system's root
    };

    // A path through one mount, true only while that mount is what shows it there: a mount
    // hidden under another at the same place, or under one further down, shows nothing.
    struct Shown
    {
        QString path;
        quint64 mountId = 0;
    };

    // Which mount a folder lies on: the mount's identity where the system tells it, else only
    // its device, by which a bind mount of the same file system cannot be told apart.
    struct Ground
    {
        quint64 device = 0;
        std::optional<quint64> mountId;
        friend bool operator==(const Ground &, const Ground &) = default;
    };

    // What a look at an item (never following a link at its name) tells of it.
    struct Status
    {
        FileIdentity id = {};
        quint64 mountId = 0;
        bool isFolder = false;
    };

    // The table as it is now, the one way every caller learns it: read again only
    // when the system has told a change since it was last read (or this process is another one
    // than the one that read it: a child after fork() may have mounts of its own). `known` is
    // false where the mounts cannot be known — no table on this system, one that cannot be read
    // or is larger than any real one — and `whyUnknown` then says why. `generation` grows with
    // every table read, so that what was learnt from an older one can be learnt again.
    struct Snapshot
    {
        std::shared_ptr<const MountTable> table;
        bool known = false;
        QString whyUnknown;
        quint64 generation = 0;
    };
    // `readAgain` reads it whatever the system told: a folder renamed with a mount inside it
    // moves the mount's point without any change being told, so a look that follows such a
    // rename must not rest on the table read before it.
    static Snapshot watched(bool readAgain = false);
    // Tests: the table is read from the file at `path` instead, at every call, as it is then;
    // empty: the system's own again.
    static void setSourceForTesting(const QString &path);
    // The table a text in the form of /proc/self/mountinfo gives; a line cut short is left out.
    static MountTable parse(const QByteArray &text);

    bool isEmpty() const { return m_mounts.isEmpty(); }

    // The place of the folder at `realPath` (no link in it, as this process sees it), which lies
    // on the mount `mountId`; nothing when that mount is not listed or does not show the path.
    std::optional<Place> placeOf(const QString &realPath, quint64 mountId) const;
    // Where each folder that holds `place` on its file system shows, through every mount of
    // that file system that shows it.
    QList<Shown> holdersOf(const Place &place) const;
    // The roots of mounts that show a folder lying inside `place`.
    QList<Shown> mountedInside(const Place &place) const;
    // The mounts whose mount point is `place` or lies below it, through whichever mount of its
    // file system the point was made, and the mounts made on those in turn: what a removal of
    // the folder at `place` would reach through, in the table's order. A mount whose mount
    // point is not listed (the first one of the table) is none.
    QList<Mount> mountedAtOrBelow(const Place &place) const;
    // The mount listed as `mountId`; nothing when none is.
    std::optional<Mount> mountWithId(quint64 mountId) const;
    // Whether `place` is `base` or lies inside it, on the same file system.
    static bool liesAtOrBelow(const Place &place, const Place &base);
    // The kind of the file system `fileSystem` ("major:minor"), as its first mount names it;
    // empty when none of it is mounted.
    QByteArray typeOf(const QByteArray &fileSystem) const;

    // The item `name` of the folder open at `folderFd` (AT_FDCWD with a path; the folder itself
    // when `name` is empty), with the mount it lies on; nothing where the system does not tell
    // the mount (the portable build, an older kernel).
    static std::optional<Status> statusAt(int folderFd, const QByteArray &name);
    // Whether the item `name` of the folder open at `folderFd` is a mount point: it lies on another mount than the
    // folder — told by the mount where the system tells it (a bind mount of the same file system keeps its device),
    // else by the device. False when either cannot be looked at.
    static bool isMountPoint(int folderFd, const QByteArray &name);
    // The ground of what is open at `fd`; nothing when it cannot be looked at.
    static std::optional<Ground> groundOf(int fd);

private:
    QList<Mount> m_mounts;
    // Where each mount of m_mounts is attached, as its parent's file system knows the place;
    // nothing where the parent is not listed.
    QList<std::optional<Place>> m_attachedAt;
};

}
