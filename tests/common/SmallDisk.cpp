/*
 * Mounts a tmpfs of a given size at a temporary folder or at a given one, and detaches it on
 * destruction. fill() writes into "filler" until the disk is full, makeRoom() removes that file,
 * and makeReadOnly() remounts the disk read-only.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(qint64 bytes)
{
    // m_path stays empty, and mount() is not called.
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder for the mount point");
        return;
    }
    m_path = m_dir.path();
    mount(bytes);
}

SmallDisk::SmallDisk(const QString &where, qint64 bytes) : m_path(where)
{
    // mkpath makes missing parents and also succeeds when the folder is already there.
    if (!QDir().mkpath(where)) {
        m_whyNot = QStringLiteral("cannot make the mount point");
        return;
    }
    mount(bytes);
}

void SmallDisk::mount(qint64 bytes)
{
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting a small file system needs root");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        m_whyNot = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    const QByteArray filler = QFile::encodeName(path() + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static const QByteArray block(4096, 'f');
    bool full = false;
    // A short write just loops again. Any error ends the loop, but only ENOSPC counts as full.
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0) {
            full = errno == ENOSPC;
            break;
        }
    }
    // Smaller pieces take the last bytes a whole block does not fit in.
    while (full && ::write(fd, "f", 1) == 1) {
    }
    ::close(fd);
    return full;
}

void SmallDisk::makeRoom()
{
    ::unlink(QFile::encodeName(path() + QStringLiteral("/filler")).constData());
}

bool SmallDisk::makeReadOnly()
{
    // Only a disk this value mounted itself is remounted.
    return m_mounted
           && ::mount(nullptr, QFile::encodeName(path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
