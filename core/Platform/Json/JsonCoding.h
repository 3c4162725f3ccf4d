#pragma once

#include "Platform/Json/JsonObjectReader.h"
#include "Platform/Json/JsonPrettyEncoder.h"
#include "Platform/Json/JsonScalarCoding.h"
#include "Platform/Json/JsonTextArrayCutter.h"
#include "Platform/Text/Result.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <optional>

// The one set of JSON conventions for every file the system writes or reads: the configuration,
// the activity log, the recovery manifest and the run reports. Files written here read back on
// the other platform's build and the other way round, so the text forms are fixed:
//   - a UUID as its 36-character upper-case text (either case accepted on reading);
//   - a URL as its absolute, fully percent-encoded text;
//   - a date as ISO 8601 internet date-time in UTC with whole seconds and "Z" — fractions are
//     dropped on writing and a date with fractions (or without a zone) is refused on reading;
//   - pretty-printed with two spaces, "key" : value, and "/" escaped as "\/".
// Callers include this header for all of it; each part sits in a file of its own: the text
// forms (JsonScalarCoding), the pretty encoder (JsonPrettyEncoder), the reading that leaves one
// long text array out (JsonTextArrayCutter) and the object reader (JsonObjectReader).
namespace Platform::Json {

// Parses a whole document; on failure gives nothing and a readable reason in *error.
std::optional<QJsonDocument> parseDocument(const QByteArray &bytes, QString *error = nullptr);

// Replaces the file in one step (Platform::saveAtomically): readers see the whole old file or
// the whole new one; on any failure, a full disk included, the old file stays whole and the
// result says why. The folder is never created, and a link at the file's name is replaced,
// never followed.
Result<> writeFileAtomically(const QString &path, const QByteArray &bytes);

}
