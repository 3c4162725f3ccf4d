#include "InterruptWatch.h"

#include "CliIO.h"
#include "TerminalUI.h"

#include "Platform/Locks/LockWait.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Shared with the handler, which may only touch async-signal-safe state. The first signal is
// claimed by one exchange: two signals may be dealt with at once, on two of the tool's threads.
std::atomic<int> g_caught = 0;
static_assert(std::atomic<int>::is_always_lock_free, "touched by a signal handler");
volatile sig_atomic_t g_secondWaits = 0;
// The watch's pipe write end, as the handler may read it; the watch owns and closes it.
volatile sig_atomic_t g_writeEnd = -1;

const int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kWatchedCount = int(sizeof(kWatchedSignals) / sizeof(kWatchedSignals[0]));
struct sigaction g_previous[kWatchedCount];
bool g_installed[kWatchedCount] = {};

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    // A wait for a lock ends at once, also on a signal that changes nothing else.
    Platform::LockWait::signalCame();
    int before = 0;
    if (!g_caught.compare_exchange_strong(before, signalNumber)) {
        if (g_secondWaits) {
            errno = savedErrno;
            return;
        }
        // Asked twice: the user wants out now. The shell gets its terminal back and sees the
        // process end by the signal itself.
        TerminalUI::giveTerminalBackFromSignal();
        InterruptWatch::raiseWithDefaultAction(signalNumber);
        ::_exit(128 + signalNumber); // only if the signal did not end the process
    }
    if (g_writeEnd >= 0) [[maybe_unused]]
        ssize_t ignored = ::write(g_writeEnd, "!", 1);
    errno = savedErrno;
}

bool makePipe(Platform::FileDescriptor &readEnd, Platform::FileDescriptor &writeEnd)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

}

InterruptWatch::InterruptWatch(SecondSignal second, QObject *parent) : QObject(parent)
{
    g_caught = 0;
    Platform::LockWait::signalsDealtWith();
    g_secondWaits = second == SecondSignal::waits ? 1 : 0;
    if (makePipe(m_readEnd, m_writeEnd)) {
        g_writeEnd = m_writeEnd.get();
        m_notifier = new QSocketNotifier(m_readEnd.get(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &InterruptWatch::drain);
    }
    for (int i = 0; i < kWatchedCount; ++i) {
        struct sigaction previous;
        if (::sigaction(kWatchedSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : kWatchedSignals)
            sigaddset(&action.sa_mask, other); // one handler at a time
        action.sa_flags = SA_RESTART;
        if (::sigaction(kWatchedSignals[i], &action, &g_previous[i]) == 0)
            g_installed[i] = true;
    }
}

InterruptWatch::~InterruptWatch()
{
    stop();
    delete m_notifier;
    m_notifier = nullptr;
    g_writeEnd = -1; // the pipe closes with the watch
}

void InterruptWatch::stop()
{
    for (int i = 0; i < kWatchedCount; ++i) {
        if (g_installed[i]) {
            ::sigaction(kWatchedSignals[i], &g_previous[i], nullptr);
            g_installed[i] = false;
        }
    }
    // From here on a signal acts as it would without the watch: one that came is dealt with.
    Platform::LockWait::signalsDealtWith();
}

int InterruptWatch::signalNumber() const
{
    return int(g_caught);
}

void InterruptWatch::drain()
{
    char buffer[16];
    while (::read(m_readEnd.get(), buffer, sizeof buffer) > 0) {
    }
    if (g_caught != 0 && !m_announced) {
        m_announced = true;
        emit interrupted(int(g_caught));
    }
}

int InterruptWatch::endRun(int status, bool completed, const QString &what, bool fromMenu)
{
    CliIO::flush();
    stop();
    const int caught = signalNumber();
    if (caught == 0)
        return status;
    if (completed) {
        const bool endsTheTool = !(fromMenu && caught == SIGINT);
        CliIO::print(QStringLiteral("Note: %1 came after %2 had completed%3")
                         .arg(QLatin1StringView(signalName(caught)), what,
                              endsTheTool ? QStringLiteral("; the tool ends by it.") : QStringLiteral(".")));
        CliIO::flush();
    }
    return exitStatus();
}

int InterruptWatch::signalOfExitStatus(int status)
{
    for (const int watched : kWatchedSignals) {
        if (status == 128 + watched)
            return watched;
    }
    return 0;
}

const char *InterruptWatch::signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

void InterruptWatch::raiseWithDefaultAction(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signalNumber);
}
