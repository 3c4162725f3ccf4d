#include "Platform/KeptFolders.h"

#include "Platform/OpenFolder.h"
#include "Platform/PathText.h"
#include "Platform/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// A deeper chain of folders than any file system holds; the walk up stops there whatever happens.
constexpr int kMostLevels = 4096;

std::pair<quint64, quint64> identityOf(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

}

KeptFolders::KeptFolders(const QStringList &backedUp, const QString &destination, ChosenBy chosenBy)
    : m_chosenBy(chosenBy)
{
    learn(m_home, homeDirectory());
    for (const QString &folder : backedUp)
        learn(m_backedUp, folder);
    learn(m_destination, destination);
}

void KeptFolders::learn(Kept &kept, const QString &folder)
{
    if (folder.isEmpty())
        return;
    learnPlace(kept, QFileInfo(folder).canonicalFilePath());
    // A ".." read as text may name another place than the disk makes of it (after a link, or
    // through a folder that is missing); whoever reads the setting either way finds it kept.
    const QString cleaned = QDir::cleanPath(folder);
    if (cleaned != folder)
        learnPlace(kept, QFileInfo(cleaned).canonicalFilePath());
}

void KeptFolders::learnPlace(Kept &kept, QString real)
{
    // The real place, every link resolved: its folders above are then the real ones, one by one
    // as the text goes up.
    struct stat st;
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &st) != 0)
        return;
    kept.folders.insert(identityOf(st));
    while (real != u'/') {
        real = QFileInfo(real).path();
        if (::stat(QFile::encodeName(real).constData(), &st) == 0)
            kept.holders.insert(identityOf(st));
    }
}

const QSet<KeptFolders::Identity> *KeptFolders::enclosing(int folderFd) const
{
    if (m_destination.folders.isEmpty() && m_backedUp.folders.isEmpty())
        return nullptr;
    // What cannot be looked at is taken for inside: the move is refused rather than risked. A
    // folder that could not be opened at all (no descriptor) is such a place.
    const QSet<Identity> *found = &m_backedUp.folders;
    if (folderFd < 0)
        return found;
    int fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    Identity previous{0, 0};
    for (int level = 0; fd >= 0 && level < kMostLevels; ++level) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            break;
        const Identity here = identityOf(st);
        if (m_destination.folders.contains(here)) {
            found = &m_destination.folders;
            break;
        }
        if (m_backedUp.folders.contains(here))
            break;
        if (here == previous) { // the root folder is its own parent
            found = nullptr;
            break;
        }
        previous = here;
        const int up = ::openat(fd, "..", OpenFolder::passageFlags());
        ::close(fd);
        fd = up;
    }
    if (fd >= 0)
        ::close(fd);
    return found;
}

QString KeptFolders::reasonToKeep(int folderFd, const QString &name) const
{
    struct stat st;
    if (::fstatat(folderFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return QString(); // nothing there to keep: the move itself says so
    const Identity item = identityOf(st);
    const bool folder = S_ISDIR(st.st_mode);
    if (m_home.folders.contains(item))
        return QStringLiteral("it is the home folder.");
    if (folder && m_home.holders.contains(item))
        return QStringLiteral("it holds the home folder.");
    if (m_destination.folders.contains(item))
        return QStringLiteral("it is the backup destination.");
    if (m_backedUp.folders.contains(item))
        return QStringLiteral("it is a folder that is backed up.");
    if (folder && m_destination.holders.contains(item))
        return QStringLiteral("it holds the backup destination.");
    if (folder && m_backedUp.holders.contains(item))
        return QStringLiteral("it holds a folder that is backed up.");
    if (m_chosenBy == ChosenBy::user)
        return QString();
    const QSet<Identity> *inside = enclosing(folderFd);
    if (inside == &m_destination.folders)
        return QStringLiteral("it lies inside the backup destination.");
    if (inside)
        return QStringLiteral("it lies inside a folder that is backed up.");
    return QString();
}

QString KeptFolders::reasonToKeep(const QString &path) const
{
    QString item = withoutTrailingSlashes(path);
    QString name = item.section(u'/', -1);
    if (name == u"." || name == u"..") {
        // The folder such a name stands for is only known from the disk.
        item = QFileInfo(item).canonicalFilePath();
        name = item.section(u'/', -1);
    }
    if (item.isEmpty())
        return QString();
    if (name.isEmpty())
        return QStringLiteral("it holds the home folder."); // the root folder holds everything
    const qsizetype slash = item.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : item.left(slash);
    const OpenFolder opened = OpenFolder::trusted(folder);
    if (!opened.isOpen()) {
        // A folder that is there but cannot be opened (read, where it must be read to be opened):
        // the item is still known by its path (AT_FDCWD reads it whole), and what lies above it,
        // unseen, is taken for inside.
        return opened.error() == ENOENT || opened.error() == ENOTDIR ? QString() : reasonToKeep(AT_FDCWD, item);
    }
    return reasonToKeep(opened.descriptor(), name);
}

}
