#pragma once

#include "Platform/AtomicSave.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class QIODevice;

// The one set of JSON conventions for every file the system writes or reads: the configuration,
// the activity log, the recovery manifest and the run reports. Files written here read back on
// the other platform's build and the other way round, so the text forms are fixed:
//   - a UUID as its 36-character upper-case text (either case accepted on reading);
//   - a URL as its absolute, fully percent-encoded text;
//   - a date as ISO 8601 internet date-time in UTC with whole seconds and "Z" — fractions are
//     dropped on writing and a date with fractions (or without a zone) is refused on reading;
//   - pretty-printed with two spaces, "key" : value, and "/" escaped as "\/".
namespace Platform::Json {

QString dateText(const QDateTime &date);
std::optional<QDateTime> parseDate(const QString &text);

QString uuidText(const QUuid &id);
std::optional<QUuid> parseUuid(const QString &text);

QString urlText(const QUrl &url);
std::optional<QUrl> parseUrl(const QString &text);

// The case of an enumeration whose raw value is `text` (exact, case-sensitive), if any.
template<typename Enum>
std::optional<Enum> caseFromRawValue(const QList<Enum> &cases, QString (*rawValue)(Enum), QStringView text)
{
    for (const Enum c : cases) {
        if (text == rawValue(c))
            return c;
    }
    return std::nullopt;
}

// Pretty-printed text of a document. Object members come in sorted key order when sortKeys is
// set; otherwise in the order QJsonObject keeps them (readers must not rely on any order).
// No line break follows the closing bracket.
QByteArray encodePretty(const QJsonDocument &document, bool sortKeys);
QByteArray encodePretty(const QJsonValue &value, bool sortKeys);

// One member of an object, named by its keys from the top object down, whose value is written
// as an array of the texts in `texts` instead of whatever the value holds. A run's error texts
// may number in the hundreds of thousands, and copying them into a QJsonArray first costs more
// than writing them. The value must be there all the same (an empty array will do): it keeps
// the member's place among the others.
struct TextListMember
{
    QStringList path;
    const QStringList *texts = nullptr;
};
QByteArray encodePretty(const QJsonValue &value, bool sortKeys, const TextListMember &member);
// The same text handed a piece at a time to `write` (Platform::saveAtomically's writer), so
// that it is never held whole; false as soon as a piece could not be written.
bool writePretty(const QJsonValue &value, bool sortKeys, const TextListMember &member, const PieceWriter &write);

// `bytes` with the array at `path` (member keys from the top object down) replaced by an empty
// array, when the array is there and holds only texts written plainly enough that Qt's reader
// is sure to take them; nothing otherwise, and then the caller parses the whole document.
// Parsing what is left decodes exactly when the whole would, without making a string of every
// text that is not wanted. The rest of the document is only skipped over, not checked: parsing
// it does that.
std::optional<QByteArray> withoutTextArray(const QByteArray &bytes, const QList<QByteArrayView> &path);
// The same, read from `device` a piece at a time, so that the array's texts are never held;
// `seen`, when given, is shown every piece as it is read. Nothing also when the device cannot
// be read; it is then wherever the reading stopped.
std::optional<QByteArray> withoutTextArray(QIODevice &device, const QList<QByteArrayView> &path,
                                           const std::function<void(QByteArrayView)> &seen = {});

// Parses a whole document; on failure gives nothing and a readable reason in *error.
std::optional<QJsonDocument> parseDocument(const QByteArray &bytes, QString *error = nullptr);

// Replaces the file in one step (Platform::saveAtomically): readers see the whole old file or
// the whole new one; on any failure, a full disk included, the old file stays whole and *error
// says why. The folder is never created, and a link at the file's name is replaced, never
// followed.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Reads the members of one JSON object by the decoding rules: a member that is missing, null
// or of the wrong type makes the whole read fail. The first failure is kept with the member's
// path ("lastReport.startedAt"); later reads after a failure return empty values, so a
// decoder can read every member and check ok() once at the end.
class ObjectReader
{
public:
    // path names where the object sits inside the document, for messages; empty for the top.
    explicit ObjectReader(const QJsonValue &value, const QString &path = QString());

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const QJsonObject &object() const { return m_object; }
    QString memberPath(const QString &key) const;

    // Present and not null.
    bool has(const QString &key) const;

    QJsonValue value(const QString &key); // any type but null
    QString string(const QString &key);
    qint64 integer(const QString &key);
    double number(const QString &key);
    bool boolean(const QString &key);
    QUuid uuid(const QString &key);
    QUrl url(const QString &key);
    QDateTime date(const QString &key);
    QStringList stringList(const QString &key);
    QJsonArray array(const QString &key);
    QJsonValue objectValue(const QString &key); // checked to be an object

    // Records a failure found by the caller (a nested record that did not decode, an unknown
    // case text). The first failure wins.
    void fail(const QString &message);

    // The decoded record when every read succeeded; otherwise nothing, with the first failure
    // in *error.
    template<typename T>
    std::optional<T> finish(T &&value, QString *error) const
    {
        if (!ok()) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        return std::move(value);
    }

private:
    QJsonValue required(const QString &key, const char *typeName, bool (QJsonValue::*isType)() const);

    QJsonObject m_object;
    QString m_path;
    QString m_error;
};

}
