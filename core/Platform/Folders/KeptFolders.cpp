#include "Platform/Folders/KeptFolders.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/OpenFolder.h"
#include "Platform/Mounts/MountTable.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/PathText.h"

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
constexpr int kMostKeptLevels = 4096;

}

KeptFolders::KeptFolders(const QStringList &backedUp, const QString &destination, ChosenBy chosenBy)
    : KeptFolders(backedUp, QStringList{destination}, chosenBy)
{
}

KeptFolders::KeptFolders(const QStringList &backedUp, const QStringList &destinations, ChosenBy chosenBy)
    : m_chosenBy(chosenBy)
{
    // The table as it is now; whoever keeps this for a batch of moves learns again once the
    // table has changed (mountGeneration()).
    const MountTable::Snapshot snapshot = MountTable::watched();
    m_mountGeneration = snapshot.generation;
    const MountTable &mounts = *snapshot.table;
    learn(m_home, homeDirectory(), mounts);
    for (const QString &folder : backedUp)
        learn(m_backedUp, folder, mounts);
    for (const QString &destination : destinations)
        learn(m_destination, destination, mounts);
    // Everything lies inside the home folder: only what is it or holds it counts.
    m_home.mountedInside.clear();
}

void KeptFolders::learn(Kept &kept, const QString &folder, const MountTable &mounts)
{
    if (folder.isEmpty())
        return;
    const QString cleaned = QDir::cleanPath(folder);
    learnPlace(kept, cleaned, QFileInfo(folder).canonicalFilePath(), mounts);
    // A ".." read as text may name another place than the disk makes of it (after a link, or
    // through a folder that is missing); whoever reads the setting either way finds it kept.
    if (cleaned != folder)
        learnPlace(kept, cleaned, QFileInfo(cleaned).canonicalFilePath(), mounts);
}

void KeptFolders::learnPlace(Kept &kept, const QString &named, QString real, const MountTable &mounts)
{
    // The real place, every link resolved: its folders above are then the real ones, one by one
    // as the text goes up.
    struct stat st;
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &st) != 0)
        return;
    kept.folders.insert(FileIdentity::of(st));
    kept.learnt.append({named, FileIdentity::of(st), learnMounts(kept, real, mounts)});
    while (real != u'/') {
        real = QFileInfo(real).path();
        if (::stat(QFile::encodeName(real).constData(), &st) == 0)
            kept.holders.insert(FileIdentity::of(st));
    }
}

std::optional<MountTable::Place> KeptFolders::learnMounts(Kept &kept, const QString &real, const MountTable &mounts)
{
    // Where the system tells no mounts, what the path and the walk up find is all there is.
    const std::optional<MountTable::Status> seen =
        mounts.isEmpty() ? std::nullopt : MountTable::statusAt(AT_FDCWD, QFile::encodeName(real));
    const std::optional<MountTable::Place> place = seen ? mounts.placeOf(real, seen->mountId) : std::nullopt;
    if (!place)
        return std::nullopt;
    // Each folder is looked at where its mount shows it, and taken only when that mount is still
    // what shows it there.
    const auto identities = [](const QList<MountTable::Shown> &shown, QSet<FileIdentity> &into) {
        for (const MountTable::Shown &folder : shown) {
            const std::optional<MountTable::Status> status =
                MountTable::statusAt(AT_FDCWD, QFile::encodeName(folder.path));
            if (status && status->isFolder && status->mountId == folder.mountId)
                into.insert(status->id);
        }
    };
    identities(mounts.holdersOf(*place), kept.holders);
    identities(mounts.mountedInside(*place), kept.mountedInside);
    return place;
}

const QSet<FileIdentity> *KeptFolders::enclosing(int folderFd) const
{
    if (m_destination.folders.isEmpty() && m_backedUp.folders.isEmpty())
        return nullptr;
    // What cannot be looked at is taken for inside: the move is refused rather than risked. A
    // folder that could not be opened at all (no descriptor) is such a place.
    const QSet<FileIdentity> *found = &m_backedUp.folders;
    if (folderFd < 0)
        return found;
    FileDescriptor fd(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    FileIdentity previous;
    for (int level = 0; fd.isOpen() && level < kMostKeptLevels; ++level) {
        struct stat st;
        if (::fstat(fd.get(), &st) != 0)
            break;
        const FileIdentity here = FileIdentity::of(st);
        if (m_destination.folders.contains(here) || m_destination.mountedInside.contains(here)) {
            found = &m_destination.folders;
            break;
        }
        if (m_backedUp.folders.contains(here) || m_backedUp.mountedInside.contains(here))
            break;
        if (here == previous) { // the root folder is its own parent
            found = nullptr;
            break;
        }
        previous = here;
        fd.reset(::openat(fd.get(), "..", OpenFolder::passageFlags()));
    }
    return found;
}

QString KeptFolders::reasonToKeep(int folderFd, const QString &name) const
{
    struct stat st;
    if (::fstatat(folderFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return QString(); // nothing there to keep: the move itself says so
    const FileIdentity item = FileIdentity::of(st);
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
    // The root of a mount that shows a folder inside one of them is inside it too, wherever
    // the mount is.
    if (m_destination.mountedInside.contains(item))
        return QStringLiteral("it lies inside the backup destination.");
    if (m_backedUp.mountedInside.contains(item))
        return QStringLiteral("it lies inside a folder that is backed up.");
    const QSet<FileIdentity> *inside = enclosing(folderFd);
    if (inside == &m_destination.folders)
        return QStringLiteral("it lies inside the backup destination.");
    if (inside)
        return QStringLiteral("it lies inside a folder that is backed up.");
    return QString();
}

std::optional<QString> KeptFolders::shownIn(const Kept &kept, const MountsBelow::Held &held, bool *whole)
{
    const FileIdentity &shown = held.id;
    for (const Learnt &folder : kept.learnt) {
        if (held.shows && folder.place && folder.place->fileSystem == held.shows->fileSystem) {
            const MountTable::Place root{held.shows->fileSystem, held.shows->path};
            *whole = MountTable::liesAtOrBelow(*folder.place, root);
            if (*whole || MountTable::liesAtOrBelow(root, *folder.place))
                return folder.named;
        } else if (!held.shows && (folder.identity == shown || kept.holders.contains(shown))) {
            // Without a table only the folder shown is known: it is the kept one, or holds it.
            *whole = true;
            return folder.named;
        }
    }
    return std::nullopt;
}

QString KeptFolders::shownBy(const MountsBelow::Held &held) const
{
    bool whole = false;
    if (shownIn(m_home, held, &whole) && whole)
        return QStringLiteral("the home folder is also shown.");
    if (const std::optional<QString> destination = shownIn(m_destination, held, &whole)) {
        return (whole ? QStringLiteral("the backup destination \"%1\" is also shown.")
                      : QStringLiteral("a part of the backup destination \"%1\" is also shown."))
            .arg(*destination);
    }
    if (const std::optional<QString> backedUp = shownIn(m_backedUp, held, &whole)) {
        return (whole ? QStringLiteral("\"%1\", a folder that is backed up, is also shown.")
                      : QStringLiteral("a part of \"%1\", a folder that is backed up, is also shown."))
            .arg(*backedUp);
    }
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
