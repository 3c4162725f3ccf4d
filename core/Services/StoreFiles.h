#pragma once

#include "Platform/Files/FileIdentity.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <optional>

// What the two stores share about their files.
struct stat;

namespace StoreFiles {

// Creates the folder with its parents; on failure gives the system's reason.
bool makeFolder(const QString &folder, QString *error);

// Which file stands at a name, and its last change: every save replaces the file (a new one
// is renamed over it) and a change in place moves its times, so a file whose stamp is what it
// was has not changed since — without reading it again.
struct FileStamp
{
    Platform::FileIdentity id = {};
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    // File times move in steps (a few milliseconds; two seconds on some disks), so a change
    // made within one step of the file's last change may leave them as they are. A stamp taken
    // that soon after the last change cannot vouch for the file alone: its holder compares the
    // contents as well.
    bool racy = false;
    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.id == b.id && a.size == b.size && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
    }
};
// The stamp of the file at `path` (through a link, as reading goes); nothing when there is none.
std::optional<FileStamp> stampOf(const QString &path);
// The stamp of a file already open, from what fstat() told of it.
FileStamp stampOf(const struct stat &status);

enum class ReadResult {
    missing,
    unreadable,
    refused, // not a regular file (a pipe, a device, a folder), or larger than the bound
    read,
};
// What the stores read at most of a file, far beyond what they write (a configuration whose last
// report holds a million error texts stays below it): a file grown past it, or a device, would
// otherwise be read until memory runs out.
constexpr qint64 kReadLimit = 256 * 1024 * 1024;
// Reads a whole file (a regular file of at most kReadLimit bytes: see Platform::RegularFile);
// "missing" when nothing is there. `stamp`, when given, gets the stamp of the file read, taken
// before it was read: a change while it is read moves it. `refusal`, when given, says why a file
// that is there was not read (refused or unreadable).
ReadResult readFile(const QString &path, QByteArray *bytes, std::optional<FileStamp> *stamp = nullptr,
                    QString *refusal = nullptr);
// Opens `file` (named already) for reading as readFile() does, for a reader that takes it a
// piece at a time and bounds its reading itself; "read" when it is open (the file then holds the
// descriptor opened, without its name). A file larger than
// `maxBytes` (no bound when negative) is refused.
ReadResult openForReading(QFile &file, std::optional<FileStamp> *stamp = nullptr, qint64 maxBytes = kReadLimit,
                          QString *refusal = nullptr);

// A digest of a file's bytes, to tell whether it still holds what was read before (SHA-1: fast,
// and only accidents are to be told apart, not chosen collisions). The digest of the file at
// `path` is made a piece at a time rather than from the whole; nothing when it cannot be read as
// readFile() would read it.
QByteArray digestOf(QByteArrayView bytes);
std::optional<QByteArray> digestOfFile(const QString &path);
constexpr QCryptographicHash::Algorithm kDigestAlgorithm = QCryptographicHash::Sha1;

// Renames a file that cannot be decoded to "<name>.<word>-<UTC yyyyMMdd-HHmmss>" beside
// itself (with "-2", "-3"… when that name is taken) so that the next save does not destroy
// what the user may still want. The rename never replaces anything, not even a link put at the
// new name meanwhile, and is never a copy: a name found taken at the move gives the next number.
// Gives the new path, or nothing with *error.
std::optional<QString> keepAside(const QString &path, const QDateTime &now, QString *error,
                                 const QString &word = QStringLiteral("corrupt"));
// The name keepAside() starts from: "<path>.<word>-<stamp>".
QString keptAsideName(const QString &path, const QString &word, const QString &stamp);

// One line on standard output, flushed, so it keeps its place among the programs' own lines.
void printLine(const QString &line);
// Sends printLine()'s lines to standard error instead, or back: a command that answers in JSON
// keeps its standard output for the one document it prints.
void setLinesToStandardError(bool toStandardError);

}
