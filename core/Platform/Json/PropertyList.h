#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Property lists in the platform's XML and binary encodings. Values come back as QVariant:
// text as QString, integers as qint64, reals as double, booleans, dates as UTC QDateTime,
// data as QByteArray, arrays as QVariantList and dictionaries as QVariantMap.
namespace Platform {

enum class PropertyListFormat { xml, binary };

// Files larger than this are not read: a real Info.plist is a few kilobytes, and the cap
// keeps a hostile or broken file from costing unbounded memory.
constexpr qint64 kMaxPropertyListBytes = 4 * 1024 * 1024;
// Nor is a property list that would unfold into more values than this (every value, key and
// container counted, one referred to from several places once per reference): a real Info.plist
// holds a few hundred, while a small binary file can refer to one large array many times over
// and so spell billions.
constexpr int kMaxPropertyListObjects = 65536;

// Parses either encoding (told apart by the content). Nothing for malformed input, input
// larger than the cap, unfolding into more values than kMaxPropertyListObjects, or nesting
// deeper than a real property list ever needs; the input is weighed before it is parsed.
std::optional<QVariant> parsePropertyList(const QByteArray &bytes);

// Reads the file at `path` and gives its top-level dictionary; nothing when the file cannot
// be read, is not a regular file, is larger than the cap, does not parse, or is not a
// dictionary at the top.
std::optional<QVariantMap> readPropertyListDictionary(const QString &path);

// Encodes a dictionary in the given format (empty on failure).
QByteArray serializePropertyList(const QVariantMap &dictionary, PropertyListFormat format);
// Writes the encoded dictionary to `path` in one step (saveAtomically), replacing any file
// there; false on failure, with the old file whole.
bool writePropertyList(const QString &path, const QVariantMap &dictionary, PropertyListFormat format);

}
