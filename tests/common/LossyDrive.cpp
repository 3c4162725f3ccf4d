#include "LossyDrive.h"

#include "OwnMounts.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>

LossyDrive::LossyDrive(const QString &where)
    : m_backing(where + QStringLiteral(".backing"), 64 * 1024 * 1024)
    , m_path(where)
{
    if (!m_backing.isMounted()) {
        m_whyNot = m_backing.whyNot();
        return;
    }
    if (!QDir().mkpath(where)) {
        m_whyNot = QStringLiteral("cannot make the mount point");
        return;
    }
    m_mounted = OwnMounts::mountDrive(where, m_backing.path(), 256 * 1024 * 1024, &m_whyNot, false);
}

LossyDrive::~LossyDrive()
{
    // The loop device lets go of the image once the file system is gone, and the tmpfs after it.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}
