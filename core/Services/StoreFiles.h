#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// What the two stores share about their files.
namespace StoreFiles {

// Creates the folder with its parents; on failure gives the system's reason.
bool makeFolder(const QString &folder, QString *error);

enum class ReadResult { missing, unreadable, read };
// Reads a whole file; "missing" when nothing is there.
ReadResult readFile(const QString &path, QByteArray *bytes);

// Renames a file that cannot be decoded to "<name>.corrupt-<UTC yyyyMMdd-HHmmss>" beside
// itself (with "-2", "-3"… when that name is taken) so that the next save does not destroy
// what the user may still want. Gives the new path, or nothing with *error.
std::optional<QString> keepAside(const QString &path, const QDateTime &now, QString *error);

// One line on standard output, flushed, so it keeps its place among the programs' own lines.
void printLine(const QString &line);

}
