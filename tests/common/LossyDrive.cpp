#include "LossyDrive.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/mount.h>

namespace {

// Runs a program to its end, within a bound; empty when it succeeded, else what went wrong.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return program + QStringLiteral(": ")
               + (process.error() == QProcess::FailedToStart ? QStringLiteral("not found")
                                                             : QStringLiteral("did not end"));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    return QString();
}

}

LossyDrive::LossyDrive(const QString &where)
    : m_backing(where + QStringLiteral(".backing"), 64 * 1024 * 1024)
    , m_path(where)
{
    if (!m_backing.isMounted()) {
        m_whyNot = m_backing.whyNot();
        return;
    }
    const QString image = m_backing.path() + QStringLiteral("/drive.img");
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(256 * 1024 * 1024)) {
        m_whyNot = QStringLiteral("cannot make the drive's image");
        return;
    }
    file.close();
    if (!QDir().mkpath(where)) {
        m_whyNot = QStringLiteral("cannot make the mount point");
        return;
    }
    m_whyNot = run(QStringLiteral("mkfs.ext2"), {QStringLiteral("-q"), QStringLiteral("-F"), image});
    if (m_whyNot.isEmpty())
        m_whyNot = run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, where});
    m_mounted = m_whyNot.isEmpty();
}

LossyDrive::~LossyDrive()
{
    // The loop device lets go of the image once the file system is gone, and the tmpfs after it.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}
