#include "Platform/Folders/InsideFolder.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/OpenFolder.h"
#include "Platform/Mounts/MountTable.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

namespace {

// A deeper chain of folders than any file system holds; the walk up stops there whatever happens.
constexpr int kMostLevelsUp = 4096;

std::optional<MountTable::Status> shownStatus(const QString &path, quint64 mountId)
{
    // Taken only while that mount is still what shows the folder there.
    const std::optional<MountTable::Status> status = MountTable::statusAt(AT_FDCWD, QFile::encodeName(path));
    if (status && status->isFolder && status->mountId == mountId)
        return status;
    return std::nullopt;
}

}

InsideFolder::InsideFolder(const QString &folder)
{
    const QString real = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    struct stat st;
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    m_folder = FileIdentity::of(st);

    // Where the system tells no mounts, the walk up is all there is.
    const MountTable::Snapshot snapshot = MountTable::watched();
    const MountTable &mounts = *snapshot.table;
    const std::optional<MountTable::Status> seen =
        mounts.isEmpty() ? std::nullopt : MountTable::statusAt(AT_FDCWD, QFile::encodeName(real));
    const std::optional<MountTable::Place> place = seen ? mounts.placeOf(real, seen->mountId) : std::nullopt;
    if (!place)
        return;
    // Its own folders shown elsewhere: the walk up from below such a mount's root leaves at the
    // mount and never passes the folder itself.
    for (const MountTable::Shown &shown : mounts.mountedInside(*place)) {
        if (const std::optional<MountTable::Status> root = shownStatus(shown.path, shown.mountId))
            m_shownElsewhere.insert(root->id);
    }
}

bool InsideFolder::contains(const QString &path) const
{
    if (!m_folder || path.isEmpty())
        return false;
    const OpenFolder start = OpenFolder::trusted(path);
    if (!start.isOpen())
        return false;
    FileDescriptor fd(::fcntl(start.descriptor(), F_DUPFD_CLOEXEC, 0));
    FileIdentity previous;
    for (int level = 0; fd.isOpen() && level < kMostLevelsUp; ++level) {
        struct stat st;
        if (::fstat(fd.get(), &st) != 0)
            return false;
        const FileIdentity here = FileIdentity::of(st);
        if (here == *m_folder || m_shownElsewhere.contains(here))
            return true;
        if (here == previous) // the root folder is its own parent
            return false;
        previous = here;
        fd.reset(::openat(fd.get(), "..", OpenFolder::passageFlags()));
    }
    return false;
}

}
