#pragma once

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Mounts/MountTable.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

namespace Platform {

// Folders below one open folder, opened and made one name at a time without ever following a
// symbolic link, so that nothing reached through the tree can lie outside its root. A link
// found where a folder belongs holds no data: it is removed (the link alone, never what it
// points to), a folder is made in its place, and the tree's owner is told.
//
// Nor does the tree ever enter another mount: a folder that lies on another mount than its root
// (another file system, or a folder shown there by a bind mount) is someone else's, whatever its
// name. It is decided on each folder as it is opened, and left alone: the tree gives no
// descriptor into it, and tells its owner once. Where the system tells no mounts apart (the
// portable build) the device decides, and a bind mount of the root's own file system goes unseen.
//
// The tree remembers the last chain of folders it opened, so that the files of one folder,
// which come together, cost no lookups; only the deepest few of them hold a descriptor, and a
// folder further up is opened again from the root when it is needed again.
//
// Where its owner asks for it, a folder the tree has to make is made under a temporary name
// (temporaryFolderName()) that no one else knows, and what is made inside it under the real
// names: such a folder and all below it are unseen (isUnseen()), so that files may be written
// there under their own names at once, and no one sees any of them before the folder takes its
// name. It does so when the chain leaves it, which a walk in depth does once it is done with
// it, and at the latest at nameNewFolders() or when the tree goes. Where the name was taken
// meanwhile, nothing is merged or replaced: the owner is told, and the folder removed.
class ConfinedTree
{
public:
    // The root is the folder at path; a link there is followed, since whoever chose the path
    // chose where it leads. isValid() is false when it cannot be opened (rootError() says why).
    explicit ConfinedTree(const QByteArray &path);
    // The root is the folder of the descriptor (the tree takes a copy of it); path names it in
    // messages.
    // path names it in messages. An unseen root (one made under a temporary name by another
    // tree) makes every folder below it unseen.
    ConfinedTree(int folderFd, const QByteArray &path, bool unseenRoot = false);
    ~ConfinedTree();
    ConfinedTree(const ConfinedTree &) = delete;
    ConfinedTree &operator=(const ConfinedTree &) = delete;

    bool isValid() const { return m_root.isOpen(); }
    int rootError() const { return m_rootError; }
    const QByteArray &rootPath() const { return m_rootPath; }
    // root path + "/" + relative, for messages.
    QByteArray pathOf(const QByteArray &relative) const;

    // The failure of folder() when a folder on the way lies on another mount.
    static constexpr int kMountInTheWay = EXDEV;

    // The folder at `relative` ("a/b/c"; empty for the root itself), made with every missing
    // folder on the way. Gives a descriptor that stays the tree's own and is valid until the
    // next call; -1 with *error and *failure when a folder cannot be made or opened: the
    // system's text and errno value — a file standing where a folder belongs is "Not a
    // directory" — or, for a mount in the way, that its path is a mount point and
    // kMountInTheWay. Names "." and ".." are refused: they would lead out of the tree.
    int folder(const QByteArray &relative, QString *error = nullptr, int *failure = nullptr);

    // From now on, the folders the tree makes inside `relative` (in it, or deeper; empty for the
    // root) are made under a temporary name until they are whole; only the topmost of them needs
    // it.
    void hideNewFoldersInside(const QByteArray &relative);
    // Whether the folder the last successful folder() gave is one the tree made unseen, or lies
    // in one: no one else can know of it, or have put anything there.
    bool isUnseen() const;
    // The path of the folder made under a temporary name that the folder the last successful
    // folder() gave lies in, or is (the root's own path for an unseen root); empty where that
    // folder is seen. What is written there stays only once that folder takes its name.
    QByteArray unseenPlace() const;
    // Gives every folder made under a temporary name its own name now.
    void nameNewFolders();

    // Whether the item `name` of a folder the tree gave (never followed) lies on another mount:
    // a file mounted there. Such an item is never replaced: the system refuses it.
    bool isMountAt(int folderFd, const QByteArray &name) const;

    // Called for each link removed to make room for a folder: the link's path, and what it
    // pointed to.
    using LinkRemoved = std::function<void(const QByteArray &path, const QByteArray &target)>;
    void onLinkRemoved(LinkRemoved handler) { m_linkRemoved = std::move(handler); }
    // Called once for each folder on another mount that the tree found in its way: its path.
    using MountLeftAlone = std::function<void(const QByteArray &path)>;
    void onMountLeftAlone(MountLeftAlone handler) { m_mountLeftAlone = std::move(handler); }
    // Called for each folder made under a temporary name once it took its own name (errorNumber
    // 0), or could not: its path and the system's error number (EEXIST: something took the name
    // meanwhile). One that could not is removed with all that was written into it.
    using FolderNamed = std::function<void(const QByteArray &path, int errorNumber)>;
    void onFolderNamed(FolderNamed handler) { m_folderNamed = std::move(handler); }

private:
    struct Level
    {
        QByteArray name;
        FileDescriptor fd;     // closed once the chain is deeper than the open window
        bool unseen = false;   // made under a temporary name, or below one
        QByteArray hidden;     // the temporary name it has until it takes its own
        FileDescriptor parent; // where it takes its name, while it has a temporary one
    };

    // The folder `name` of the folder at `depth` - 1 (the root for 0), opened or made; refused
    // when it lies on another mount than the tree. Given `hidden`, a missing folder is made
    // under a temporary name, which *hidden receives, and one already given is opened.
    FileDescriptor openOrMake(int parentFd, const QByteArray &name, size_t depth, int *failure,
                              QByteArray *hidden = nullptr);
    FileDescriptor onOwnMount(FileDescriptor fd, const QByteArray &name, size_t depth, int *failure);
    void giveName(Level &level, size_t depth);
    QByteArray relativeOf(size_t depth, const QByteArray &name) const;
    void takeGround();
    void refused(QString *error, int *failureOut, int failure) const;
    void trimTo(size_t depth);
    bool reopenTop(int *failure);
    void closeBelowWindow();

    FileDescriptor m_root;
    int m_rootError = 0;
    QByteArray m_rootPath;
    std::vector<Level> m_chain;
    size_t m_lowestOpen = 0;   // chain levels from here on hold their descriptor
    size_t m_openLevels;       // how many hold it at most
    QByteArray m_lastRelative; // what the chain stands for, while m_lastValid
    bool m_lastValid = false;
    LinkRemoved m_linkRemoved;
    // The mount of the root, which every folder of the tree lies on.
    std::optional<MountTable::Ground> m_ground;
    MountLeftAlone m_mountLeftAlone;
    QSet<QByteArray> m_mountsLeftAlone; // told already
    QByteArray m_lastMount;
    bool m_rootUnseen = false;
    std::optional<QList<QByteArray>> m_hideInside; // the folder in which new folders are hidden
    FolderNamed m_folderNamed;
};

}
