#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QString>

#include <functional>
#include <optional>

// Everything the tool writes and reads. Messages go to standard output through its one buffered
// stream; every read from standard input goes through one unbuffered reader that takes a byte at
// a time, so keys typed or piped ahead of a menu or prompt are never swallowed by a buffer.
namespace CliIO {

// One message: the text and one line feed.
void print(const QString &text);
// The text as it is, without a line feed.
void write(const QString &text);
void write(const QByteArray &bytes);
void flush();

// Pretty-printed JSON as one message.
void printJson(const QJsonObject &object);
void printJson(const QJsonArray &array);
// A JSON answer that there is nothing to answer with, in the tool's pretty form: {"error":
// `error`}, and, when the configuration could not be read, the store's line on it as
// "configurationError", as status gives it. Not for the fixed one-line answers that scripts
// match byte for byte ({"error": "Not configured"} and the like), which are printed as they are.
void printJsonError(const QString &error, const QString &configurationError = QString());

// A command that answers in JSON keeps its standard output for the answer alone: while the
// value lives, what the stores have to say (a configuration that cannot be read) goes to
// standard error. Nothing changes when `isJSON` is false.
[[nodiscard]] QScopeGuard<void (*)()> answerOnlyInJson(bool isJSON);

// One byte of standard input, or nothing at the end of input or on a read error. A read cut
// short by a signal is retried, after `onInterrupted` when one is given. `wakeFd`, when given,
// is a descriptor a signal handler writes to: the wait ends when it turns readable, it is
// drained and `onInterrupted` runs — so a signal that came just before the wait is not missed.
std::optional<unsigned char> readByte(const std::function<void()> &onInterrupted = {}, int wakeFd = -1);

// One line of standard input without its line ending; nothing at the end of input when no byte
// was read. A last line without a line feed still counts as a line.
std::optional<QString> readLine();

// Prints `prompt` without a line feed, then reads a line: "y" or "yes" in any letter case
// confirms; anything else and the end of input decline.
bool confirm(const QString &prompt);

// Prints `prompt` without a line feed, then reads a line trimmed of spaces and tabs at both ends;
// nothing when the input has ended or the trimmed line is empty, or (said so) when its bytes are
// not UTF-8, since read as text it would name another folder.
std::optional<QString> promptForText(const QString &prompt);

}
