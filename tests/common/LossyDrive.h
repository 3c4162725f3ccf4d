#pragma once

#include "SmallDisk.h"

#include <QString>

// A drive that takes every write and then fails to store it, as a failing disk does behind the
// system's memory, while the test says so: a file system in an image far larger than the small
// tmpfs that holds it, mounted through a loop device (OwnMounts::mountDrive) in the test's own
// process. While the tmpfs is full, every new block sent to the drive is lost, and the system
// tells so to whoever flushes the file system (ext2: no journal that would turn it read-only at
// the first loss). Needs root, loop devices, mkfs.ext2 and mount; elsewhere isMounted() is false
// with the reason in whyNot(), and the test skips. Unmounted when it goes.
class LossyDrive
{
public:
    // Mounted at `where` (made when missing); it stores what it takes until told otherwise.
    explicit LossyDrive(const QString &where);
    ~LossyDrive();
    LossyDrive(const LossyDrive &) = delete;
    LossyDrive &operator=(const LossyDrive &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_path; }

    // From now on the drive loses what it takes; true when it does.
    bool loseFromNowOn() { return m_backing.fill(); }
    // From now on it stores what it takes again; what it lost stays lost.
    void storeFromNowOn() { m_backing.makeRoom(); }

private:
    SmallDisk m_backing;
    QString m_path;
    bool m_mounted = false;
    QString m_whyNot;
};
