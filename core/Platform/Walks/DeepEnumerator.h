#pragma once

#include "Platform/Walks/WalkEntry.h"
#include "Platform/Walks/WalkListing.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace Platform {

// The backup's deep walk of one folder: every entry below the root, each folder before its
// contents (pre-order). Hidden entries (names beginning with ".") are neither returned nor
// entered; a folder that cannot be opened or listed to its end is returned but not entered
// (folderError() says why), and the walk goes on; a symbolic link is returned as a link and never followed into;
// a kernel file system (/proc, /sys, …) is not entered, not even at the root.
//
// Every entry is reached relative to a descriptor of its folder, so a tree deeper than a path
// can name is walked like any other. Each level keeps just the names it still has to return,
// so memory grows with the depth and width of the current branch, never with the number of
// files walked. Only the deepest few levels hold their descriptor open; a level the walk comes
// back to is opened again from the root, one name at a time, and must still be the very folder
// that was listed.
class DeepEnumerator final : public WalkEntry
{
public:
    explicit DeepEnumerator(const QString &root);
    DeepEnumerator(const DeepEnumerator &) = delete;
    DeepEnumerator &operator=(const DeepEnumerator &) = delete;

    // False when the root is not a folder that could be listed; such a walk yields nothing.
    bool isValid() const { return m_valid; }

    // Keeps the walk out of this folder wherever it meets it: it is still returned, but its
    // contents are not.
    void exclude(const FileIdentity &folder) { m_excluded = folder; }

    // Moves to the next entry; false when the walk is over.
    bool next();

    // Keeps the walk out of the current entry's contents (no effect on anything but a folder).
    void skipDescendants() override { m_skipCurrent = true; }

    // The current entry.
    QString path() const;
    QString name() const override;
    QString relativePath() const; // from the root, beginning with "/"
    const QByteArray &nativePath() const { return m_currentPath; }
    QByteArray nativeName() const override;
    // The entry's folder relative to the root, with no slash at either end; empty for the
    // root's own entries.
    QByteArray nativeRelativeFolder() const override;
    int depth() const { return int(m_stack.size()); } // 1 for the root's own entries

    EntryType type() const override { return m_currentType; }
    bool isDirectoryFollowingLinks() const override;
    std::optional<qint64> fileSize() const override;
    int folderError() override;

    const QString &root() const { return m_root; }

    // The current entry relative to a descriptor of its folder, for the *at() system calls:
    // (folder descriptor, name), or (AT_FDCWD, full path) where the folder could not be opened
    // again.
    int entryDirFd() const;
    const char *entryNameForFd() const;

private:
    struct Level
    {
        WalkListing listing;      // its descriptor is closed while the walk is deeper than the open window
        qsizetype nameOffset = 0; // where the folder's own name begins in prefix
        QByteArray prefix;        // folder path followed by "/"
        size_t index = 0;
        bool reopenFailed = false; // its entries then go by their full path
    };

    Level levelAtCurrentPath(WalkListing &&listing) const;
    void openCurrentFolder();
    void dropPendingFolder();
    void pushLevel(Level &&level);
    void popLevel();
    void reopen(size_t index);
    void closeBelowWindow();

    QString m_root;
    qsizetype m_rootPrefixLength = 0; // bytes of the root's path before an entry's "/"
    std::vector<Level> m_stack;
    size_t m_lowestOpen = 1; // levels from here to the top hold their descriptor
    size_t m_openLevels;     // how many hold it at most, besides the root
    QByteArray m_currentPath;
    qsizetype m_currentNameOffset = 0;
    int m_currentDirFd = -1;
    EntryType m_currentType = EntryType::other;
    bool m_haveCurrent = false;
    bool m_skipCurrent = false;
    bool m_valid = false;
    std::optional<FileIdentity> m_excluded;
    // The current folder entry, opened and listed once someone asks whether it can be entered.
    std::optional<WalkListing> m_pendingFolder;
    int m_folderError = -1;                        // -1: not tried yet
    mutable signed char m_followsToDirectory = -1; // -1: not asked yet
};

}
