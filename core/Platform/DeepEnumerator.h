#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace Platform {

// The backup's deep walk of one folder: every entry below the root, each folder before its
// contents (pre-order). Hidden entries (names beginning with ".") are neither returned nor
// entered; a folder that cannot be listed is returned but not entered, and the walk goes on;
// a symbolic link is returned as a link and never followed into.
//
// Each level keeps just the names it still has to return, so memory grows with the depth and
// width of the current branch, never with the number of files walked. Each level also keeps
// one descriptor of its folder (up to a fixed depth; deeper levels go by path), so that entries
// are examined and opened without resolving their whole path again.
class DeepEnumerator
{
public:
    enum class Type { Directory, RegularFile, SymbolicLink, Other };

    explicit DeepEnumerator(const QString &root);
    ~DeepEnumerator();
    DeepEnumerator(const DeepEnumerator &) = delete;
    DeepEnumerator &operator=(const DeepEnumerator &) = delete;

    // False when the root is not a folder that could be listed; such a walk yields nothing.
    bool isValid() const { return m_valid; }

    // Moves to the next entry; false when the walk is over.
    bool next();

    // Keeps the walk out of the current entry's contents (no effect on anything but a folder).
    void skipDescendants() { m_skipCurrent = true; }

    // The current entry.
    QString path() const;
    QString name() const;
    QString relativePath() const; // from the root, beginning with "/"
    const QByteArray &nativePath() const { return m_currentPath; }
    QByteArray nativeName() const;
    int depth() const { return int(m_stack.size()); } // 1 for the root's own entries

    // The type as the listing gives it; a symbolic link is never resolved here.
    Type type() const { return m_currentType; }
    // Whether the entry is a folder, following a symbolic link at the end of the path.
    bool isDirectoryFollowingLinks() const;
    // The entry's own size in bytes (of the link itself for a symbolic link); nothing when it
    // cannot be read.
    std::optional<qint64> fileSize() const;

    const QString &root() const { return m_root; }

    // The current entry relative to a descriptor of its folder, for the *at() system calls:
    // (folder descriptor, name), or (AT_FDCWD, full path) where no descriptor is kept.
    int entryDirFd() const;
    const char *entryNameForFd() const;

private:
    struct Level
    {
        int fd = -1;             // the folder, or -1 beyond the depth that keeps descriptors
        QByteArray prefix;       // folder path followed by "/"
        QByteArray names;        // names separated by NUL bytes
        std::vector<quint32> offsets;
        std::vector<unsigned char> types;
        size_t index = 0;
    };

    bool pushLevel(const QByteArray &folder, int parentFd, const char *name);
    void popLevel();

    QString m_root;
    qsizetype m_rootPrefixLength = 0; // bytes of the root's path before an entry's "/"
    std::vector<Level> m_stack;
    QByteArray m_currentPath;
    qsizetype m_currentNameOffset = 0;
    int m_currentDirFd = -1;
    Type m_currentType = Type::Other;
    bool m_haveCurrent = false;
    bool m_skipCurrent = false;
    bool m_valid = false;
};

}
