#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The options one command of the tool understands. A command line is checked against them before
// the command reads or changes anything, so that a mistyped option ("--dryrun") stops the command
// instead of being passed over while the command does what it would do without it.
struct CommandOptions
{
    QStringList flags = {};     // taken alone; given twice they ask nothing more
    QStringList eachValue = {}; // take a value; every occurrence is applied, in order
    QStringList oneValue = {};  // take a value; given twice they would contradict each other
    qsizetype mostOperands = 0; // words that are no option (the folder to organise)
    bool anyWords = false;      // takes whatever follows and ignores it (help)

    // What the command cannot take in `arguments` (the words after its name), as one line for the
    // user; nothing when it understands all of them.
    std::optional<QString> problemIn(const QStringList &arguments) const;

    // Whether `word` stands for an option (and so is neither a value nor an operand): "-" and
    // "--" followed by anything.
    static bool isOption(const QString &word);
    // The value after every occurrence of `option` in `arguments`, in order; an occurrence
    // without a value gives none.
    static QStringList valuesOf(const QStringList &arguments, const QString &option);
};
