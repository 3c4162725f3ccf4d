#include "Platform/Locks/LockFile.h"

#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Files/StatTimes.h"
#include "Platform/Locks/AdvisoryLock.h"
#include "Platform/Text/SystemError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// A lock file holds a process id and four short names, some dozens of bytes: a larger file at
// the name is none.
constexpr qint64 kMostBytes = 4096;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return FileIdentity::of(a) == FileIdentity::of(b);
}

// Removes the name only while it still holds `file`.
void removeIfSame(const QByteArray &name, const struct stat &file)
{
    struct stat now;
    if (::lstat(name.constData(), &now) == 0 && sameFile(now, file))
        ::unlink(name.constData());
}

#if SORVANE_LINUX_CALLS
// The file name of the program that process `pid` runs; nothing when it cannot be told, with
// `gone` set when that is because there is no such process.
std::optional<QString> programOf(qint64 pid, bool *gone)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[4096];
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    if (size <= 0) {
        *gone = size < 0 && (errno == ENOENT || errno == ESRCH);
        return std::nullopt;
    }
    QByteArray path(target, size);
    if (path.endsWith(" (deleted)")) // a program replaced on disk while it runs
        path.chop(10);
    return QFileInfo(QFile::decodeName(path)).fileName();
}
#endif

QString ownProgramName()
{
#if SORVANE_LINUX_CALLS
    bool gone = false;
    if (const std::optional<QString> name = programOf(QCoreApplication::applicationPid(), &gone))
        return *name;
#endif
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString();
}

// Whether the process `pid` still runs the program that made the lock: an id that now belongs
// to another program was given again after the holder ended.
bool stillRuns(qint64 pid, const QString &program)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
#if SORVANE_LINUX_CALLS
    bool gone = false;
    const std::optional<QString> running = programOf(pid, &gone);
    if (gone)
        return false;
    if (running && !program.isEmpty() && *running != QFileInfo(program).fileName())
        return false;
#else
    Q_UNUSED(program);
#endif
    return true;
}

// Whether the lock's words are whole enough to name its holder: its process id, its program and
// its host name. A maker writes them at once after making the file, under its advisory lock.
bool namesHolder(const QByteArray &contents)
{
    const QList<QByteArray> lines = contents.split('\n');
    if (lines.size() < 3)
        return false;
    bool ok = false;
    const qint64 pid = lines.at(0).toLongLong(&ok);
    return ok && pid > 0;
}

// Whether a maker holds the advisory lock on `fd` that it keeps from making the file until it
// lets it go. When none does, the lock is taken here, shared, for as long as `fd` stays open, so
// that a maker that has not yet taken its own finds it taken and leaves the file to whoever
// judged it. `unknown` where the file system keeps no such locks: nobody can be asked there.
enum class Maker { holds, letGo, unknown };
Maker askMaker(int fd)
{
    if (takeAdvisoryLock(fd, LOCK_SH | LOCK_NB) == 0)
        return Maker::letGo;
    return errno == EWOULDBLOCK ? Maker::holds : Maker::unknown;
}

// Whether the lock's own words tell that its holder is gone: it was made on this machine (its
// host name or its machine id) by a process that no longer runs its program. A lock of another
// machine, or one that says nothing readable (a holder that has just made it), cannot tell.
bool holderIsGone(const QByteArray &contents)
{
    if (!namesHolder(contents))
        return false;
    const QList<QByteArray> lines = contents.split('\n');
    const qint64 pid = lines.at(0).toLongLong();
    const QString host = QString::fromUtf8(lines.at(2));
    const QByteArray machine = lines.value(3);
    const bool thisMachine = host.isEmpty() || host == QSysInfo::machineHostName()
                             || (!machine.isEmpty() && machine == QSysInfo::machineUniqueId());
    return thisMachine && !stillRuns(pid, QString::fromUtf8(lines.at(1)));
}

enum class Found { gone, live, stale, notALockFile, unreadable };

// What stands at `path`: only a regular file of a few bytes is opened (never through a link,
// never waiting) and read, and `file` then tells which file it was, `read` what it holds.
// A file left as the maker had it while it had not yet written its words, or was writing them,
// holds nobody once no maker holds its advisory lock: a save killed there would otherwise hold
// up every writer until the lock is old. `kept`, when given, stays open with the lock taken,
// for the removal that follows to be sure no maker has taken it meanwhile.
Found look(const QString &path, qint64 staleAfterMs, struct stat *file, QString *error, QByteArray *read = nullptr,
           QFile *kept = nullptr)
{
    QFile own;
    QFile &opened = kept ? *kept : own;
    QByteArray contents;
    Result<> result = openRegularFile(path, opened, kMostBytes, file, LinkAtName::refused);
    if (result)
        result = readOpenedRegularFile(opened, path, kMostBytes, &contents);
    if (!result) {
        if (error)
            *error = result.text();
        switch (result.error()) {
        case ENOENT:
            return Found::gone;
        case kNotRegularFile:
        case EFBIG:
            return Found::notALockFile;
        default:
            return Found::unreadable;
        }
    }
    if (read)
        *read = contents;
    // A maker that holds its advisory lock is alive and means it, however old its lock and
    // whatever its words say (a stopped program, a process id seen from another namespace).
    const Maker maker = askMaker(opened.handle());
    if (maker == Maker::holds)
        return Found::live;
    if (holderIsGone(contents))
        return Found::stale;
    if (!namesHolder(contents) && maker == Maker::letGo)
        return Found::stale;
    // Only a holder that cannot be asked (a file system without advisory locks, a program that
    // takes none) is judged by age: a lock kept that long is held by nobody who still means it.
    const struct timespec changed = modificationTimeOf(*file);
    const qint64 age = QDateTime::currentMSecsSinceEpoch()
                       - (qint64(changed.tv_sec) * 1000 + changed.tv_nsec / 1000000);
    return staleAfterMs > 0 && qAbs(age) > staleAfterMs ? Found::stale : Found::live;
}

// Makes the file at `name` with `contents`, only where nothing stands at the name (a link
// included); nothing open, with `*code`, otherwise. Not through the write engine: the exclusive
// create is the claim itself, as QLockFile makes it, and the file must stay open for unlock().
FileDescriptor createExclusive(const QByteArray &name, const QByteArray &contents, int *code)
{
    FileDescriptor fd;
    do {
        fd.reset(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    } while (!fd.isOpen() && errno == EINTR);
    if (!fd.isOpen()) {
        *code = errno;
        return fd;
    }
    // Held from before the words are written until the file goes, and let go by the system with
    // the process however it ends: whoever finds the file without it knows its maker is gone.
    // One that found the new file still without it has judged it so, and removes it: the file
    // is left to it, and so is one that is no longer at the name.
    const int locked = takeAdvisoryLock(fd.get(), LOCK_EX | LOCK_NB);
    struct stat made;
    struct stat named;
    if ((locked != 0 && errno == EWOULDBLOCK) || ::fstat(fd.get(), &made) != 0 || ::lstat(name.constData(), &named) != 0
        || !sameFile(made, named)) {
        *code = EAGAIN;
        return FileDescriptor();
    }
    const char *data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd.get(), data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *code = written < 0 ? errno : ENOSPC;
            removeIfSame(name, made);
            return FileDescriptor();
        }
        data += written;
        left -= written;
    }
    return fd;
}

// Removes the stale lock `found` at `path` under "<path>.rmlock", after judging it once more
// there: another program may have taken it over, and made its own, meanwhile. False when
// another program is at it (its guard, when stale itself, is removed for the next try).
bool removeStale(const QString &path, qint64 staleAfterMs, const struct stat &found, const QByteArray &said)
{
    const QString guardPath = path + QStringLiteral(".rmlock");
    const QByteArray guardName = QFile::encodeName(guardPath);
    QString ignored;
    int code = 0;
    const FileDescriptor guard = createExclusive(guardName, LockFile::contents(), &code);
    if (!guard.isOpen()) {
        struct stat guardFound;
        QFile guardKept;
        if (code == EEXIST && look(guardPath, staleAfterMs, &guardFound, &ignored, nullptr, &guardKept) == Found::stale)
            removeIfSame(guardName, guardFound);
        return false;
    }
    // Read again, under the guard: a lock judged by its age or its words is removed only while it
    // is still the very file judged, saying what it said then.
    struct stat again;
    QFile kept;
    QByteArray sayingNow;
    if (look(path, staleAfterMs, &again, &ignored, &sayingNow, &kept) == Found::stale && sameFile(again, found)
        && sayingNow == said)
        removeIfSame(QFile::encodeName(path), again);
    struct stat made;
    if (::fstat(guard.get(), &made) == 0)
        removeIfSame(guardName, made);
    return true;
}

}

LockFile::LockFile(const QString &path, qint64 staleAfterMs) : m_path(path), m_staleAfterMs(staleAfterMs) { }

LockFile::~LockFile()
{
    unlock();
}

QByteArray LockFile::contents()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + ownProgramName().toUtf8() + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId()
           + '\n';
}

LockFile::Attempt LockFile::tryLock()
{
    if (m_fd.isOpen())
        return Attempt::locked;
    m_error.clear();
    m_holder.reset();
    const QByteArray name = QFile::encodeName(m_path);
    const QByteArray mine = contents();
    // A lock that goes away between the two looks is tried for again, a few times; after that
    // the caller waits as for one that is held.
    for (int round = 0; round < 4; ++round) {
        int code = 0;
        m_fd = createExclusive(name, mine, &code);
        if (m_fd.isOpen())
            return Attempt::locked;
        if (code == EAGAIN)
            continue;
        if (code != EEXIST) {
            m_error = QStringLiteral("Cannot make \"%1\": %2").arg(m_path, Platform::errorText(code));
            return Attempt::failed;
        }
        struct stat found;
        QByteArray contents;
        switch (look(m_path, m_staleAfterMs, &found, &m_error, &contents)) {
        case Found::gone:
            continue;
        case Found::live: {
            const struct timespec modified = modificationTimeOf(found);
            m_holder =
                Holder{FileIdentity::of(found), qint64(modified.tv_sec) * 1000000000 + modified.tv_nsec, contents};
            return Attempt::held;
        }
        case Found::notALockFile:
            return Attempt::notALockFile;
        case Found::unreadable:
            return Attempt::unreadable;
        case Found::stale:
            if (!removeStale(m_path, m_staleAfterMs, found, contents))
                return Attempt::held;
            continue;
        }
    }
    return Attempt::held;
}

bool LockFile::stillHeld() const
{
    if (!m_fd.isOpen())
        return false;
    // The file made is still open, so no other file can have its identity meanwhile.
    struct stat made;
    struct stat named;
    return ::fstat(m_fd.get(), &made) == 0 && ::lstat(QFile::encodeName(m_path).constData(), &named) == 0
           && sameFile(made, named);
}

void LockFile::unlock()
{
    if (!m_fd.isOpen())
        return;
    // The file made is still open, so no other file can have its identity meanwhile.
    struct stat made;
    if (::fstat(m_fd.get(), &made) == 0)
        removeIfSame(QFile::encodeName(m_path), made);
    m_fd.reset();
}

}
