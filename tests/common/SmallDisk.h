#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of its own, small enough to fill (tmpfs), for trials of a full disk. Mounting
// needs root with mount rights, as on CI; elsewhere isMounted() is false with the reason in
// whyNot(), and the test skips. Unmounted when it goes.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes = 1024 * 1024);
    // Mounted at a folder of the test's own (made when missing) instead of a temporary one.
    SmallDisk(const QString &where, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_path; }

    // Takes every free byte with a file "filler" at the root; true when the disk is then full.
    bool fill();
    // Gives the filler's bytes back.
    void makeRoom();
    // Remounts it read-only, for a destination that refuses every write.
    bool makeReadOnly();

private:
    void mount(qint64 bytes);

    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    QString m_whyNot;
};
