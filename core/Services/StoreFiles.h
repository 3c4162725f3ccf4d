#pragma once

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
    quint64 device = 0;
    quint64 inode = 0;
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
        return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs
            && a.changedNs == b.changedNs;
    }
};
// The stamp of the file at `path` (through a link, as reading goes); nothing when there is none.
std::optional<FileStamp> stampOf(const QString &path);
// The stamp of a file already open, from what fstat() told of it.
FileStamp stampOf(const struct stat &status);

enum class ReadResult { missing, unreadable, read };
// Reads a whole file; "missing" when nothing is there. `stamp`, when given, gets the stamp of
// the file read, taken before it was read: a change while it is read moves it.
ReadResult readFile(const QString &path, QByteArray *bytes, std::optional<FileStamp> *stamp = nullptr);
// Opens `file` (named already) for reading as readFile() does, for a reader that takes it a
// piece at a time; "read" when it is open.
ReadResult openForReading(QFile &file, std::optional<FileStamp> *stamp = nullptr);

// A digest of a file's bytes, to tell whether it still holds what was read before (SHA-1: fast,
// and only accidents are to be told apart, not chosen collisions). The digest of the file at
// `path` is made a piece at a time rather than from the whole; nothing when it cannot be read.
QByteArray digestOf(QByteArrayView bytes);
std::optional<QByteArray> digestOfFile(const QString &path);
constexpr QCryptographicHash::Algorithm kDigestAlgorithm = QCryptographicHash::Sha1;

// Renames a file that cannot be decoded to "<name>.<word>-<UTC yyyyMMdd-HHmmss>" beside
// itself (with "-2", "-3"… when that name is taken) so that the next save does not destroy
// what the user may still want. Gives the new path, or nothing with *error.
std::optional<QString> keepAside(const QString &path, const QDateTime &now, QString *error,
                                 const QString &word = QStringLiteral("corrupt"));

// One line on standard output, flushed, so it keeps its place among the programs' own lines.
void printLine(const QString &line);

}
