/*
 * Runs a test's trial in a forked child that first takes a mount namespace of its own and makes
 * every mount in it private, then sends one tagged message back over a pipe. The constructor reads
 * that pipe to its end, waits for the child and sorts the result: a leading 'S' means skipped, any
 * other message from a clean exit means answered, and anything else leaves the outcome failed with
 * a reason. The static helpers are meant to be called from inside the trial, so what they mount
 * goes away with the child's namespace. mountDriveThatLosesWrites stacks an ext4 image on a small
 * tmpfs, so the drive can take more than its backing can store.
 */
#include "OwnMounts.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads errno, so it must be called straight after the failing call. For example,
// systemSaid("pipe") gives "pipe: " followed by the system's words for the error.
QString systemSaid(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Loops until every byte is written and restarts after EINTR. It stops silently on any other error
// or on a zero-byte write, and the parent then gets a cut-short message.
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// The child's whole life: its own private mounts, the trial, one message back ("A" and the
// answer, or "S" and why it could not run), and an end that runs none of the parent's clean-up.
[[noreturn]] void runChild(int out, const std::function<QByteArray(QString *)> &trial)
{
    QString whyNot;
    QByteArray answer;
    if (::geteuid() != 0)
        whyNot = QStringLiteral("mounting needs root");
    else if (::unshare(CLONE_NEWNS) != 0)
        whyNot = systemSaid("no mount namespace of its own");
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        whyNot = systemSaid("its mounts cannot be made private");
    else
        answer = trial(&whyNot);
    // A nonempty whyNot wins even when the trial also returned bytes, so a trial that sets a
    // reason is always reported as skipped. _exit ends the child without running the atexit
    // handlers or destructors it copied from the parent.
    writeAll(out, whyNot.isEmpty() ? 'A' + answer : 'S' + whyNot.toUtf8());
    ::close(out);
    ::_exit(0);
}

}

OwnMounts::OwnMounts(const std::function<QByteArray(QString *whyNot)> &trial)
{
    int fds[2];
    // O_CLOEXEC keeps both ends out of any program exec'd from the child (runProgram), so only the
    // child's own write end keeps the pipe open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_whyNot = systemSaid("pipe");
        return;
    }
    const pid_t child = ::fork();
    // The child drops the read end; runChild never returns.
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], trial);
    }
    ::close(fds[1]);
    QByteArray message;
    char buffer[4096];
    // The parent closed its write end first, so read() hits end of file once the child closes or
    // ends. Reading before waitpid keeps a large answer from filling the pipe and blocking the
    // child. When fork failed, the loop sees end of file at once.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        message.append(buffer, n);
    }
    ::close(fds[0]);
    if (child < 0) {
        m_whyNot = systemSaid("fork");
        return;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Anything other than a clean exit(0) with a message leaves the outcome at failed. status is
    // the raw wait status; a child killed by SIGKILL gives 9.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.isEmpty()) {
        m_whyNot = QStringLiteral("the trial's process ended without an answer (status %1)").arg(status);
        return;
    }
    // The first byte is only the tag. An 'A' with nothing after it gives an empty answer.
    if (message.startsWith('S')) {
        m_outcome = Outcome::skipped;
        m_whyNot = QString::fromUtf8(message.mid(1));
        return;
    }
    m_outcome = Outcome::answered;
    m_answer = message.mid(1);
}

bool OwnMounts::bind(const QString &from, const QString &to, QString *whyNot)
{
    // MS_BIND without MS_REC, so mounts below `from` are not carried along to `to`.
    if (::mount(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), nullptr, MS_BIND, nullptr) == 0)
        return true;
    *whyNot = systemSaid("cannot bind-mount");
    return false;
}

bool OwnMounts::mountSmallDisk(const QString &at, QString *whyNot, qint64 bytes)
{
    // With the default of 1048576 bytes, this gives "size=1048576,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        return true;
    *whyNot = systemSaid("cannot mount a tmpfs");
    return false;
}

namespace {

// Runs one of the system's programs from a forked trial (no QProcess there): its exit status, or
// 127 when it is not found in any of the usual places.
int runProgram(const QList<QByteArray> &arguments)
{
    // The child points standard input, output and error at /dev/null. It copies the arguments into
    // buffers of its own, because execv takes non-const pointers. The first argument serves both
    // as the program's name and as argv[0].
    const pid_t child = ::fork();
    if (child == 0) {
        const int none = ::open("/dev/null", O_RDWR);
        ::dup2(none, 0);
        ::dup2(none, 1);
        ::dup2(none, 2);
        std::vector<QByteArray> texts(arguments.cbegin(), arguments.cend());
        std::vector<char *> argv;
        for (QByteArray &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        // execv returns only when it fails, so reaching _exit(127) means none of the four folders
        // held a runnable program.
        for (const char *folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
            ::execv((QByteArray(folder) + texts.front()).constData(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A failed fork, or a program ended by a signal, gives -1.
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}

bool OwnMounts::mountDriveThatLosesWrites(const QString &at, const QString &backing, qint64 driveBytes,
                                          qint64 backingBytes, QString *whyNot)
{
    // The tmpfs goes first, and mountDrive runs only if it succeeded, so whyNot names the first
    // failure.
    return mountSmallDisk(backing, whyNot, backingBytes) && mountDrive(at, backing, driveBytes, whyNot);
}

bool OwnMounts::mountDrive(const QString &at, const QString &backing, qint64 driveBytes, QString *whyNot,
                           bool journaled)
{
    const QByteArray image = QFile::encodeName(backing) + "/drive.img";
    // There is no O_TRUNC, so an image already there is only resized. ftruncate makes a sparse
    // file whose blocks take room only as they are written.
    const int fd = ::open(image.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ::ftruncate(fd, driveBytes) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!sized) {
        *whyNot = systemSaid("cannot make the drive's image");
        return false;
    }
    const QByteArray mkfs = journaled ? "mkfs.ext4" : "mkfs.ext2";
    // -F lets mkfs work on a plain file. The lazy_* options skip zeroing the inode tables and the
    // journal when the file system is made.
    const int made = journaled ? runProgram({mkfs, "-q", "-F", "-E", "lazy_itable_init=1,lazy_journal_init=1", image})
                               : runProgram({mkfs, "-q", "-F", image});
    // 127 reads as "not found", so a mkfs.ext4 missing from all four folders gives "no mkfs.ext4".
    // Any other nonzero status gives "mkfs.ext4 failed".
    if (made != 0) {
        *whyNot = QString::fromLatin1(made == 127 ? "no " + mkfs : mkfs + " failed");
        return false;
    }
    // mount(8) finds a free loop device and lets it go with the mount.
    if (runProgram({"mount", "-o", "loop", image, QFile::encodeName(at)}) != 0) {
        *whyNot = QStringLiteral("cannot mount the image on a loop device");
        return false;
    }
    return true;
}
