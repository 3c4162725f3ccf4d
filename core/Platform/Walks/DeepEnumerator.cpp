/*
 * Walks a folder tree depth first over a stack of levels, each holding a folder's listing, its
 * path prefix and the index of its next name. next() first enters the folder it returned last,
 * unless skipped, by pushing the listing openCurrentFolder() made, then returns the top level's
 * next name, popping exhausted levels. Descriptors below a window of the deepest levels are
 * closed; the root at index 0 never is, and reopen() opens closed levels again from it.
 */
#include "Platform/Walks/DeepEnumerator.h"

#include "Platform/Files/DescriptorShare.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>

namespace Platform {

namespace {

// How many levels below the root keep their folder open: enough that coming back up is rare
// and cheap, few enough that a pathologically deep tree cannot exhaust descriptors (fewer still
// where the process may open few).
constexpr int kOpenLevels = 48;

}

DeepEnumerator::DeepEnumerator(const QString &root) : m_root(root), m_openLevels(size_t(descriptorShare(kOpenLevels)))
{
    QByteArray native = QFile::encodeName(root);
    // Trailing slashes are dropped but a lone "/" stays, so "/home/u/" becomes "/home/u".
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (native.isEmpty())
        return;
    // With "/home/u" (7 bytes), the entry "/home/u/a" has relative path "/a"; for "/" the length
    // is 0, so entries keep their leading slash.
    m_rootPrefixLength = native == "/" ? 0 : native.size();
    std::optional<WalkListing> listing = WalkListing::openRoot(native);
    if (!listing)
        return;
    m_currentPath = native;
    m_currentNameOffset = native.lastIndexOf('/') + 1;
    pushLevel(levelAtCurrentPath(std::move(*listing)));
    m_valid = true;
}

DeepEnumerator::Level DeepEnumerator::levelAtCurrentPath(WalkListing &&listing) const
{
    Level level;
    level.listing = std::move(listing);
    // The prefix ends in exactly one slash; reopen() relies on this to cut the folder's own name
    // back out of it.
    level.prefix = m_currentPath == "/" ? QByteArray("/") : m_currentPath + '/';
    level.nameOffset = m_currentNameOffset;
    return level;
}

void DeepEnumerator::pushLevel(Level &&level)
{
    m_stack.push_back(std::move(level));
    closeBelowWindow();
}

void DeepEnumerator::dropPendingFolder()
{
    m_pendingFolder.reset();
}

void DeepEnumerator::closeBelowWindow()
{
    // With a window of 48, a stack of 50 closes level 1 and moves m_lowestOpen to 2; level 0 is
    // never closed.
    while (m_stack.size() > m_lowestOpen + m_openLevels)
        m_stack[m_lowestOpen++].listing.fd.reset();
}

void DeepEnumerator::popLevel()
{
    m_stack.pop_back();
    // The lower end never passes the new top nor reaches the root; levels below it stay closed
    // until next() needs one again.
    m_lowestOpen = std::min(m_lowestOpen, std::max<size_t>(m_stack.size(), 1));
}

void DeepEnumerator::reopen(size_t index)
{
    // Down from the root, one name at a time, each folder checked to be the one listed before;
    // the window of open levels ends at `index`.
    const size_t lowest = index >= m_openLevels ? index - m_openLevels + 1 : 1;
    for (size_t j = 1; j <= index; ++j) {
        Level &level = m_stack[j];
        if (level.listing.fd.isOpen())
            continue;
        const int parentFd = m_stack[j - 1].listing.fd.get();
        if (parentFd < 0)
            break;
        // For prefix "/home/u/docs/" with nameOffset 8, this gives "docs".
        const QByteArray name = level.prefix.mid(level.nameOffset, level.prefix.size() - 1 - level.nameOffset);
        level.listing.fd = WalkListing::reopen(parentFd, name.constData(), level.listing.id);
        if (!level.listing.fd.isOpen())
            break;
        // Once a level is open, its parent is closed again if it lies below the window and is not
        // the root, so the descent does not leave every ancestor open.
        if (j - 1 >= 1 && j - 1 < lowest)
            m_stack[j - 1].listing.fd.reset();
    }
    m_lowestOpen = lowest;
}

void DeepEnumerator::openCurrentFolder()
{
    // m_folderError becomes 0 also when the folder is kept out on purpose, with m_pendingFolder
    // left empty.
    m_folderError = WalkListing::enter(entryDirFd(), entryNameForFd(), m_stack.back().listing.id.device, m_excluded,
                                       &m_pendingFolder);
}

int DeepEnumerator::folderError()
{
    if (!m_haveCurrent || m_currentType != EntryType::folder)
        return 0;
    // The folder is opened and listed at most once; next() then pushes this same listing.
    if (m_folderError < 0)
        openCurrentFolder();
    return m_folderError;
}

bool DeepEnumerator::next()
{
    // Entering waits until this call, so skipDescendants() or folderError() between two calls
    // still decide about the folder just returned.
    if (m_haveCurrent && m_currentType == EntryType::folder && !m_skipCurrent) {
        if (m_folderError < 0)
            openCurrentFolder();
        if (m_pendingFolder) {
            pushLevel(levelAtCurrentPath(std::move(*m_pendingFolder))); // takes the descriptor
            m_pendingFolder.reset();
        }
    }
    dropPendingFolder();
    m_folderError = -1;
    m_followsToDirectory = -1;
    m_haveCurrent = false;
    m_skipCurrent = false;
    while (!m_stack.empty()) {
        Level &top = m_stack.back();
        if (top.index < top.listing.size()) {
            // Back in a folder whose descriptor went to deeper levels: only now, with entries
            // left to return, is it worth opening again.
            if (!top.listing.fd.isOpen() && !top.reopenFailed) {
                reopen(m_stack.size() - 1);
                top.reopenFailed = !top.listing.fd.isOpen();
            }
            const size_t i = top.index++;
            m_currentPath = top.prefix;
            m_currentNameOffset = m_currentPath.size();
            m_currentPath.append(top.listing.name(i));
            m_currentType = top.listing.type(i);
            m_currentDirFd = top.listing.fd.get();
            m_haveCurrent = true;
            return true;
        }
        popLevel();
    }
    return false;
}

QString DeepEnumerator::path() const
{
    return QFile::decodeName(m_currentPath);
}

QByteArray DeepEnumerator::nativeName() const
{
    return m_currentPath.mid(m_currentNameOffset);
}

QString DeepEnumerator::name() const
{
    return QFile::decodeName(nativeName());
}

QString DeepEnumerator::relativePath() const
{
    return QFile::decodeName(m_currentPath.mid(m_rootPrefixLength));
}

QByteArray DeepEnumerator::nativeRelativeFolder() const
{
    const qsizetype from = m_rootPrefixLength + 1;
    // For root "/r" and entry "/r/a/b/f", from is 3 and length 3, giving "a/b"; the root's own
    // entries give a length of -1 and so nothing.
    const qsizetype length = m_currentNameOffset - 1 - from;
    return length > 0 ? m_currentPath.mid(from, length) : QByteArray();
}

int DeepEnumerator::entryDirFd() const
{
    return m_currentDirFd >= 0 ? m_currentDirFd : AT_FDCWD;
}

const char *DeepEnumerator::entryNameForFd() const
{
    return m_currentPath.constData() + (m_currentDirFd >= 0 ? m_currentNameOffset : 0);
}

bool DeepEnumerator::isDirectoryFollowingLinks() const
{
    switch (m_currentType) {
    case EntryType::folder:
        return true;
    case EntryType::link:
    case EntryType::unknown:
        if (m_followsToDirectory < 0) {
            // Cached because it costs a system call, which follows links; a dangling link answers
            // false.
            m_followsToDirectory = WalkListing::isFolderFollowingLinks(entryDirFd(), entryNameForFd());
        }
        return m_followsToDirectory > 0;
    default:
        return false;
    }
}

std::optional<qint64> DeepEnumerator::fileSize() const
{
    if (!m_haveCurrent)
        return std::nullopt;
    return WalkListing::sizeAt(entryDirFd(), entryNameForFd());
}

}
