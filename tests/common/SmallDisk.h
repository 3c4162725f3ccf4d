#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

// A small tmpfs mounted for the life of the value, where the machine allows it (root with the
// right to mount); isMounted() false otherwise, and the test skips.
class SmallDisk
{
public:
    SmallDisk(const QString &where, const QByteArray &size) : m_path(where)
    {
        QDir().mkpath(where);
        const QByteArray options = "size=" + size;
        m_mounted = ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }

private:
    QString m_path;
    bool m_mounted = false;
};
