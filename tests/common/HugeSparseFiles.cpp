/*
 * Makes each requested 5 EiB sparse file inside a fresh folder in /dev/shm, keeping the reason and
 * stopping at the first that fails. Two such files already add up to more than a qint64 holds.
 */
#include "HugeSparseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

HugeSparseFiles::HugeSparseFiles(const QStringList &files) : m_dir(QStringLiteral("/dev/shm/sorvane-huge-XXXXXX"))
{
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("No folder could be made in /dev/shm");
        return;
    }
    for (const QString &relative : files) {
        const QString file = m_dir.filePath(relative);
        QFile f(file);
        if (!QDir().mkpath(QFileInfo(file).path()) || !f.open(QIODevice::WriteOnly) || !f.resize(kSize)) {
            m_whyNot = QStringLiteral("The file system of /dev/shm takes no file of 5 EiB: ") + f.errorString();
            return;
        }
    }
}
