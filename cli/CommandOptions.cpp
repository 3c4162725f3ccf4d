/*
 * Checks a command's arguments against the options it declares. problemIn walks the words once:
 * each word is an operand, a flag, or an option whose following value is skipped. It stops at the
 * first problem it meets. valuesOf then collects each value of one option, in order.
 */
#include "CommandOptions.h"

#include "CliText.h"

std::optional<QString> CommandOptions::problemIn(const QStringList &arguments) const
{
    // A command that takes any words accepts every argument list.
    if (anyWords)
        return std::nullopt;
    QStringList given;
    qsizetype operands = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        if (!isOption(word)) {
            // With mostOperands set to 1, "a b" fails at "b".
            if (++operands > mostOperands)
                return QStringLiteral("Unexpected argument: ") + CliText::safe(word);
            continue;
        }
        if (flags.contains(word))
            continue;
        const bool repeatable = eachValue.contains(word);
        if (!repeatable && !oneValue.contains(word))
            return QStringLiteral("Unknown option: ") + CliText::safe(word);
        // An option standing where the value belongs means the value was left out: taking the
        // option for a path or a name would change the wrong thing.
        if (i + 1 >= arguments.size() || isOption(arguments.at(i + 1)))
            return QStringLiteral("Missing value for option: ") + word;
        if (!repeatable && given.contains(word))
            return QStringLiteral("Option given more than once: ") + word;
        given << word;
        // Skips the value, so it is not counted as an operand.
        ++i;
    }
    return std::nullopt;
}

bool CommandOptions::isOption(const QString &word)
{
    // A lone "-" counts as an operand, not an option.
    return word.size() > 1 && word.startsWith(u'-');
}

QStringList CommandOptions::valuesOf(const QStringList &arguments, const QString &option)
{
    QStringList values;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == option)
            values << arguments.at(++i);
    }
    return values;
}
