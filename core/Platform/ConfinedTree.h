#pragma once

#include "Platform/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace Platform {

// Folders below one open folder, opened and made one name at a time without ever following a
// symbolic link, so that nothing reached through the tree can lie outside its root. A link
// found where a folder belongs holds no data: it is removed (the link alone, never what it
// points to), a folder is made in its place, and the tree's owner is told.
//
// The tree remembers the last chain of folders it opened, so that the files of one folder,
// which come together, cost no lookups; only the deepest few of them hold a descriptor, and a
// folder further up is opened again from the root when it is needed again.
class ConfinedTree
{
public:
    // The root is the folder at path; a link there is followed, since whoever chose the path
    // chose where it leads. isValid() is false when it cannot be opened (rootError() says why).
    explicit ConfinedTree(const QByteArray &path);
    // The root is the folder of the descriptor (the tree takes a copy of it); path names it in
    // messages.
    ConfinedTree(int folderFd, const QByteArray &path);
    ConfinedTree(const ConfinedTree &) = delete;
    ConfinedTree &operator=(const ConfinedTree &) = delete;

    bool isValid() const { return m_root.isOpen(); }
    int rootError() const { return m_rootError; }
    const QByteArray &rootPath() const { return m_rootPath; }
    // root path + "/" + relative, for messages.
    QByteArray pathOf(const QByteArray &relative) const;

    // The folder at `relative` ("a/b/c"; empty for the root itself), made with every missing
    // folder on the way. Gives a descriptor that stays the tree's own and is valid until the
    // next call; -1 with *error (the system's text) and errno when a folder cannot be made or opened —
    // a file standing where a folder belongs is "Not a directory". Names "." and ".." are
    // refused: they would lead out of the tree.
    int folder(const QByteArray &relative, QString *error = nullptr);

    // Called for each link removed to make room for a folder: the link's path, and what it
    // pointed to.
    using LinkRemoved = std::function<void(const QByteArray &path, const QByteArray &target)>;
    void onLinkRemoved(LinkRemoved handler) { m_linkRemoved = std::move(handler); }

private:
    struct Level
    {
        QByteArray name;
        FileDescriptor fd; // closed once the chain is deeper than the open window
    };

    FileDescriptor openOrMake(int parentFd, const QByteArray &name, size_t depth, int *failure);
    void trimTo(size_t depth);
    bool reopenTop(int *failure);
    void closeBelowWindow();

    FileDescriptor m_root;
    int m_rootError = 0;
    QByteArray m_rootPath;
    std::vector<Level> m_chain;
    size_t m_lowestOpen = 0; // chain levels from here on hold their descriptor
    QByteArray m_lastRelative; // what the chain stands for, while m_lastValid
    bool m_lastValid = false;
    LinkRemoved m_linkRemoved;
};

}
