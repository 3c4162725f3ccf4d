#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// A trial with mounts of its own: it runs in a child process that has a mount namespace of its
// own, kept private, so nothing it mounts shows anywhere else and all of it goes when the child
// ends, also when the child fails halfway. The test's own process, its threads included, never
// sees those mounts. Mounting needs root with mount rights, as on CI; elsewhere the trial does
// not run and the test skips with whyNot().
class OwnMounts
{
public:
    enum class Outcome { answered, skipped, failed };

    // Runs `trial` in the child. It gives its answer as bytes, or leaves a reason in `whyNot`
    // when it could not set itself up, for the test to skip. The child uses no test macros: the
    // test compares the answer. Blocks until the child has ended.
    explicit OwnMounts(const std::function<QByteArray(QString *whyNot)> &trial);

    Outcome outcome() const { return m_outcome; }
    QString whyNot() const { return m_whyNot; } // why it was skipped or failed
    QByteArray answer() const { return m_answer; }

    // Inside a trial: shows the folder `from` at the folder `to` as well (a bind mount).
    static bool bind(const QString &from, const QString &to, QString *whyNot);
    // Inside a trial: a small file system of its own (tmpfs) at the folder `at`, of `bytes` (a
    // tmpfs takes memory only for what is written, so a large one costs nothing more).
    static bool mountSmallDisk(const QString &at, QString *whyNot, qint64 bytes = 1024 * 1024);
    // Inside a trial: a drive at the folder `at` that takes writes into memory and fails to store
    // them: an ext4 file system of `driveBytes` on a loop device whose image lies on a small
    // file system of its own (of `backingBytes`, at the folder `backing`). Needs mkfs.ext4 and
    // mount(8); the loop device is given back when the trial's mounts go.
    static bool mountDriveThatLosesWrites(const QString &at, const QString &backing, qint64 driveBytes,
                                          qint64 backingBytes, QString *whyNot);
    // Inside a trial (or where the caller unmounts it itself): an ext4 file system of
    // `driveBytes` at the folder `at`, on a loop device whose image lies in the folder `backing`:
    // a disk that, unlike a tmpfs, gives a freed inode's number to the next item made. Needs
    // mkfs.ext4 and mount(8). Not `journaled`: ext2 (mkfs.ext2), which goes on taking writes
    // after failing to store some, where ext4 turns read-only.
    static bool mountDrive(const QString &at, const QString &backing, qint64 driveBytes, QString *whyNot,
                           bool journaled = true);

private:
    Outcome m_outcome = Outcome::failed;
    QString m_whyNot;
    QByteArray m_answer;
};
