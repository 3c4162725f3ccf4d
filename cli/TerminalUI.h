#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Arrow-key menus on a raw terminal. While a menu waits for keys, standard input is put into
// non-canonical, no-echo mode; the saved settings come back when the menu ends, when the process
// exits, and when SIGINT, SIGTERM or SIGHUP ends it, so the shell is never left without echo;
// Ctrl-Z gives them back for as long as the menu is stopped.
// When standard input is not a terminal the menus still draw and read bytes.
class TerminalUI
{
public:
    // The index of the chosen option; nothing when the user cancels ("q", Ctrl-C as a byte), when
    // the input ends or fails, or when `options` is empty.
    static std::optional<int> runSingleSelectionMenu(const QString &title, const QStringList &options);

    // The flags as the user left them with Enter, "q" or Ctrl-C as a byte; the flags it was given
    // when the input ends or fails. `selections` holds one flag per option.
    static QList<bool> runChecklistMenu(const QString &title, const QStringList &options,
                                        const QList<bool> &selections);

    // For a signal handler that is about to end the process: gives the terminal its saved
    // settings and a visible cursor when a menu holds it. Async-signal-safe.
    static void giveTerminalBackFromSignal();
};
