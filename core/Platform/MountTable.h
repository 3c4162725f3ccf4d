#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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
        quint64 device = 0;
        quint64 inode = 0;
        quint64 mountId = 0;
        bool isFolder = false;
    };

    // The table of this process, read once, without blocking and within a bound; an empty one
    // where the system keeps none (the portable build) or it cannot be read.
    static MountTable current();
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
    // The kind of the file system `fileSystem` ("major:minor"), as its first mount names it;
    // empty when none of it is mounted.
    QByteArray typeOf(const QByteArray &fileSystem) const;

    // The item `name` of the folder open at `folderFd` (AT_FDCWD with a path; the folder itself
    // when `name` is empty), with the mount it lies on; nothing where the system does not tell
    // the mount (the portable build, an older kernel).
    static std::optional<Status> statusAt(int folderFd, const QByteArray &name);
    // The ground of what is open at `fd`; nothing when it cannot be looked at.
    static std::optional<Ground> groundOf(int fd);

private:
    QList<Mount> m_mounts;
};

}
