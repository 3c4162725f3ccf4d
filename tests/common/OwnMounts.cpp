#include "OwnMounts.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString systemSaid(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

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
    writeAll(out, whyNot.isEmpty() ? 'A' + answer : 'S' + whyNot.toUtf8());
    ::close(out);
    ::_exit(0);
}

}

OwnMounts::OwnMounts(const std::function<QByteArray(QString *whyNot)> &trial)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_whyNot = systemSaid("pipe");
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], trial);
    }
    ::close(fds[1]);
    QByteArray message;
    char buffer[4096];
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.isEmpty()) {
        m_whyNot = QStringLiteral("the trial's process ended without an answer (status %1)").arg(status);
        return;
    }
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
    if (::mount(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), nullptr, MS_BIND, nullptr) == 0)
        return true;
    *whyNot = systemSaid("cannot bind-mount");
    return false;
}

bool OwnMounts::mountSmallDisk(const QString &at, QString *whyNot, qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        return true;
    *whyNot = systemSaid("cannot mount a tmpfs");
    return false;
}
