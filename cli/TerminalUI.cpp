#include "TerminalUI.h"

#include "CliIO.h"
#include "CliText.h"
#include "InterruptWatch.h"
#include "Platform/Files/LinuxCalls.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Shared with the signal handlers, which may only touch async-signal-safe state.
struct termios g_savedSettings;
struct termios g_rawSettings;
volatile sig_atomic_t g_rawModeActive = 0;
// Set when the menu was stopped and continued: whatever the shell printed meanwhile has moved the
// screen, so the menu takes fresh lines below it and draws itself there.
volatile sig_atomic_t g_continuedInMenu = 0;
// Written to after a continue, so that the wait for a key ends even when the signal came just
// before the wait began (or went to another thread) rather than cutting the wait short. Made
// once and open for the life of the process, as a signal may come at any time: no owner closes it.
int g_wakePipe[2] = {-1, -1};

const int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP};
constexpr int kHandledCount = int(sizeof(kHandledSignals) / sizeof(kHandledSignals[0]));
struct sigaction g_previousActions[kHandledCount];
bool g_handlersInstalled[kHandledCount] = {};

constexpr char kShowCursorAfterSignal[] = "\r\n\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";

void writeRaw(const char *text, size_t length)
{
    [[maybe_unused]] ssize_t ignored = ::write(STDOUT_FILENO, text, length);
}

// Sets the terminal's mode, but only while this process is in the terminal's foreground; gives
// whether it did. From the background the shell owns the terminal (the menu gave it back when
// it was stopped), and setting it there raises SIGTTOU, which stops the process: a stopped menu
// that "kill %1" ends would stop again on its way out instead of ending. SIGTTOU is blocked
// around the call, so a move to the background right after the check cannot stop it either.
// Only async-signal-safe calls: this runs in signal handlers.
bool setTerminalInForeground(const struct termios &settings, int when)
{
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    const bool foreground = ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
    if (foreground)
        ::tcsetattr(STDIN_FILENO, when, &settings);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return foreground;
}

// Gives the saved settings back once; whether the terminal was ours to give them to.
bool giveTerminalBack(int when = TCSANOW)
{
    if (!g_rawModeActive)
        return false;
    g_rawModeActive = 0;
    return setTerminalInForeground(g_savedSettings, when);
}

void restoreAndDie(int signalNumber)
{
    // write(2) is async-signal-safe; the stdio buffer is not touched here.
    if (giveTerminalBack())
        writeRaw(kShowCursorAfterSignal, sizeof(kShowCursorAfterSignal) - 1);
    InterruptWatch::raiseWithDefaultAction(signalNumber);
}

// Ctrl-Z: the shell gets a normal terminal and a visible cursor while the menu is stopped, and
// the menu gets its raw keys back when it is continued.
void suspendAndResume(int signalNumber)
{
    const int savedErrno = errno;
    if (g_rawModeActive && setTerminalInForeground(g_savedSettings, TCSANOW))
        writeRaw(kShowCursorAfterSignal, sizeof(kShowCursorAfterSignal) - 1);
    InterruptWatch::raiseWithDefaultAction(signalNumber); // stops here until SIGCONT

    struct sigaction again = {};
    again.sa_handler = suspendAndResume;
    sigemptyset(&again.sa_mask);
    ::sigaction(signalNumber, &again, nullptr);
    if (g_rawModeActive) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_rawSettings);
        writeRaw(kHideCursor, sizeof(kHideCursor) - 1);
        g_continuedInMenu = 1;
        if (g_wakePipe[1] >= 0) [[maybe_unused]]
            ssize_t ignored = ::write(g_wakePipe[1], "c", 1);
    }
    errno = savedErrno;
}

void restoreAtExit()
{
    if (giveTerminalBack()) {
        std::fputs("\r\n\x1b[?25h", stdout);
        std::fflush(stdout);
    }
}

// Non-blocking, and closed in any program started. Where pipe2() is missing, the flags follow
// the pipe: a program started by another thread in between could only inherit two idle
// descriptors.
bool makeWakePipe()
{
#if SORVANE_LINUX_CALLS
    return ::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) == 0;
#else
    if (::pipe(g_wakePipe) != 0)
        return false;
    for (const int fd : g_wakePipe) {
        if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
            return false;
    }
    return true;
#endif
}

// Puts the terminal into menu mode for one menu and guarantees it is given back.
class RawModeSession
{
public:
    RawModeSession()
    {
        static const bool atExitRegistered = std::atexit(restoreAtExit) == 0;
        Q_UNUSED(atExitRegistered);
        static const bool wakePipeMade = makeWakePipe();
        Q_UNUSED(wakePipeMade);

        struct termios settings;
        if (::tcgetattr(STDIN_FILENO, &settings) != 0)
            return; // not a terminal: draw and read bytes all the same
        g_savedSettings = settings;
        settings.c_lflag &= ~tcflag_t(ICANON | ECHO);
        g_rawSettings = settings;
        g_continuedInMenu = 0;
        installHandlers();
        g_rawModeActive = 1;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings);
    }

    ~RawModeSession() { finish(); }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        CliIO::write(QByteArrayLiteral("\r\n\x1b[?25h"));
        CliIO::flush();
        giveTerminalBack(TCSAFLUSH);
        restoreHandlers();
    }

private:
    static void installHandlers()
    {
        for (int i = 0; i < kHandledCount; ++i) {
            struct sigaction previous;
            if (::sigaction(kHandledSignals[i], nullptr, &previous) != 0)
                continue;
            if (previous.sa_handler == SIG_IGN)
                continue; // the user asked for this signal to be ignored (nohup): keep it so
            struct sigaction action = {};
            action.sa_handler = kHandledSignals[i] == SIGTSTP ? suspendAndResume : restoreAndDie;
            sigemptyset(&action.sa_mask);
            if (::sigaction(kHandledSignals[i], &action, &g_previousActions[i]) == 0)
                g_handlersInstalled[i] = true;
        }
    }

    static void restoreHandlers()
    {
        for (int i = 0; i < kHandledCount; ++i) {
            if (g_handlersInstalled[i]) {
                ::sigaction(kHandledSignals[i], &g_previousActions[i], nullptr);
                g_handlersInstalled[i] = false;
            }
        }
    }

    bool m_finished = false;
};

}

void TerminalUI::giveTerminalBackFromSignal()
{
    if (giveTerminalBack())
        writeRaw(kShowCursorAfterSignal, sizeof(kShowCursorAfterSignal) - 1);
}

namespace {

void reserveLines(int optionCount)
{
    const int lines = optionCount + 3; // title, options, an empty line, the hint
    QByteArray text = QByteArrayLiteral("\x1b[?25l");
    for (int i = 0; i < lines; ++i)
        text += "\r\n";
    text += "\x1b[" + QByteArray::number(lines)
            + "A\x1b"
              "7";
    CliIO::write(text);
}

void drawMenu(const QString &title, const QStringList &options, int highlighted, const QList<bool> *flags,
              const QString &hint)
{
    QString text = QStringLiteral("\x1b"
                                  "8--- ")
                   + CliText::safe(title) + QStringLiteral(" ---\r\n");
    for (int i = 0; i < options.size(); ++i) {
        text += QStringLiteral("\x1b[K");
        text += i == highlighted ? QStringLiteral("👉 ") : QStringLiteral("   ");
        if (flags)
            text += flags->at(i) ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        text += CliText::safe(options.at(i)) + QStringLiteral("\r\n");
    }
    text += QStringLiteral("\x1b[K\r\n");
    text += QStringLiteral("\x1b[K") + hint + QStringLiteral("\r\n");
    CliIO::write(text);
    CliIO::flush();
}

enum class Key { Up, Down, Enter, Space, Cancel, EndOfInput, Other, OtherArrowSequence };

// Reads one key; arrow keys arrive as escape, "[" and a letter. `redraw` runs when a read was cut
// short by a signal.
Key readKey(const std::function<void()> &redraw)
{
    const auto readByte = [&] { return CliIO::readByte(redraw, g_wakePipe[0]); };
    const auto byte = readByte();
    if (!byte)
        return Key::EndOfInput;
    switch (*byte) {
    case 3:
    case 'q':
        return Key::Cancel;
    case 10:
    case 13:
        return Key::Enter;
    case 32:
        return Key::Space;
    case 27: {
        const auto second = readByte();
        if (!second)
            return Key::EndOfInput;
        if (*second != '[')
            return Key::Other;
        const auto third = readByte();
        if (!third)
            return Key::EndOfInput;
        if (*third == 'A')
            return Key::Up;
        if (*third == 'B')
            return Key::Down;
        return Key::OtherArrowSequence;
    }
    default:
        return Key::Other;
    }
}

const QString kSelectionHint = QStringLiteral("(Use ↑/↓ arrows to navigate, Enter to select)");
const QString kChecklistHint = QStringLiteral("(Use ↑/↓ arrows to navigate, Space to toggle, Enter to save)");

// After a stop and continue: new lines below what the shell printed, and the menu drawn in them.
void redrawIfContinued(const std::function<void()> &draw, qsizetype optionCount)
{
    if (!g_continuedInMenu)
        return;
    g_continuedInMenu = 0;
    reserveLines(int(optionCount));
    draw();
}

}

std::optional<int> TerminalUI::runSingleSelectionMenu(const QString &title, const QStringList &options)
{
    if (options.isEmpty())
        return std::nullopt;
    RawModeSession session;
    reserveLines(int(options.size()));
    int highlighted = 0;
    drawMenu(title, options, highlighted, nullptr, kSelectionHint);
    const auto draw = [&] { drawMenu(title, options, highlighted, nullptr, kSelectionHint); };
    const auto continued = [&] { redrawIfContinued(draw, options.size()); };
    for (;;) {
        switch (readKey(continued)) {
        case Key::Cancel:
        case Key::EndOfInput:
            return std::nullopt;
        case Key::Enter:
            return highlighted;
        case Key::Up:
            if (highlighted > 0)
                --highlighted;
            drawMenu(title, options, highlighted, nullptr, kSelectionHint);
            break;
        case Key::Down:
            if (highlighted < options.size() - 1)
                ++highlighted;
            drawMenu(title, options, highlighted, nullptr, kSelectionHint);
            break;
        default:
            break;
        }
    }
}

QList<bool> TerminalUI::runChecklistMenu(const QString &title, const QStringList &options,
                                         const QList<bool> &selections)
{
    if (options.isEmpty())
        return selections;
    QList<bool> flags = selections;
    while (flags.size() < options.size())
        flags.append(false);
    RawModeSession session;
    reserveLines(int(options.size()));
    int highlighted = 0;
    drawMenu(title, options, highlighted, &flags, kChecklistHint);
    const auto draw = [&] { drawMenu(title, options, highlighted, &flags, kChecklistHint); };
    const auto continued = [&] { redrawIfContinued(draw, options.size()); };
    for (;;) {
        switch (readKey(continued)) {
        case Key::Cancel:
        case Key::Enter:
            flags.resize(selections.size());
            return flags;
        case Key::EndOfInput:
            return selections;
        case Key::Up:
            if (highlighted > 0)
                --highlighted;
            drawMenu(title, options, highlighted, &flags, kChecklistHint);
            break;
        case Key::Down:
            if (highlighted < options.size() - 1)
                ++highlighted;
            drawMenu(title, options, highlighted, &flags, kChecklistHint);
            break;
        case Key::Space:
            flags[highlighted] = !flags[highlighted];
            drawMenu(title, options, highlighted, &flags, kChecklistHint);
            break;
        default:
            break;
        }
    }
}
