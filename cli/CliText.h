#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

struct BackupReport;

// Text helpers for the tool's terminal output.
namespace CliText {

// Replaces every control character (C0, DEL and C1) with "?": a file name, path or error text
// shown on the terminal must never be able to move the cursor, change colours or retitle the
// window. Only for text output; JSON output carries the data unchanged.
QString safe(const QString &text);

// The first `count` user-perceived characters of `text` (a flag or an accented letter built from
// several code points counts as one), so that cutting never splits a character.
QString leftCharacters(const QString &text, int count);

// `text` cut or padded on the right with spaces to exactly `width` user-perceived characters.
QString padded(const QString &text, int width);

// `typed` as an absolute, lexically cleaned path: a relative path counts from the current folder;
// "." and ".." components and repeated or final slashes are resolved without touching the disk.
// An empty text stays empty (no folder at all).
QString absoluteCleanPath(const QString &typed);

// What a message about a missing destination or folder ends with.
QString notConfiguredHint();

// An upkeep command's activity detail, marked as cut short when a signal stopped its moves: the
// record then still counts what really moved, and says that the rest was not tried.
QString runDetail(const QString &detail, bool stopped);

// Where a run's report files are, as far as they were written: the folder, and which file alone
// is there when the other could not be written; empty when neither was.
QString reportFilesPlace(const BackupReport &report);

// A date as seconds since 1 January 1970 UTC, with the fraction, as the JSON answers give it.
double secondsSince1970(const QDateTime &date);

// `bytes`, a word given to the tool (an argument, a line typed at a prompt), as text. Nothing
// when they are not UTF-8: read as text they would name another folder (one named with the
// replacement character); `refusal` then gets the sentence that refuses the word.
std::optional<QString> wordAsText(const QByteArray &bytes, QString *refusal);

// A leading "~" or "~/" replaced by the home folder; anything else unchanged. For paths typed at
// the tool's own prompts, where no shell has expanded them.
QString expandTilde(const QString &typed);

}
