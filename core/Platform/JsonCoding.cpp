#include "Platform/JsonCoding.h"

#include "Platform/AtomicSave.h"

#include <QJsonParseError>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace Platform::Json {

QString dateText(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    // Fractions are cut, not rounded, so a date never moves past the second it lies in.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:(Z)|([+-])(\d{2}):?(\d{2}))$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (m.captured(7).isEmpty()) {
        const int hours = m.captured(9).toInt();
        const int minutes = m.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (m.captured(8) == u'-')
            offsetSeconds = -offsetSeconds;
    }
    const QDateTime local(day, time, QTimeZone(offsetSeconds));
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QString urlText(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> parseUrl(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

namespace {

void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendNumber(QByteArray &out, const QJsonValue &value)
{
    // Integers keep every digit (a byte count beyond 2^53 must not pass through a double).
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a == b) {
        out += QByteArray::number(a);
        return;
    }
    out += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

void appendIndent(QByteArray &out, int level)
{
    out.append(level * 2, ' ');
}

void appendValue(QByteArray &out, const QJsonValue &value, int level, bool sortKeys)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        appendNumber(out, value);
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += "[]";
            break;
        }
        out += "[\n";
        for (qsizetype i = 0; i < array.size(); ++i) {
            appendIndent(out, level + 1);
            appendValue(out, array.at(i), level + 1, sortKeys);
            out += i + 1 < array.size() ? ",\n" : "\n";
        }
        appendIndent(out, level);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            break;
        }
        QStringList keys = object.keys();
        if (sortKeys)
            std::sort(keys.begin(), keys.end()); // by UTF-16 code unit, the same for every reader
        out += "{\n";
        for (qsizetype i = 0; i < keys.size(); ++i) {
            appendIndent(out, level + 1);
            appendString(out, keys.at(i));
            out += " : ";
            appendValue(out, object.value(keys.at(i)), level + 1, sortKeys);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        appendIndent(out, level);
        out += '}';
        break;
    }
    }
}

} // namespace

QByteArray encodePretty(const QJsonValue &value, bool sortKeys)
{
    QByteArray out;
    appendValue(out, value, 0, sortKeys);
    return out;
}

QByteArray encodePretty(const QJsonDocument &document, bool sortKeys)
{
    if (document.isArray())
        return encodePretty(QJsonValue(document.array()), sortKeys);
    if (document.isObject())
        return encodePretty(QJsonValue(document.object()), sortKeys);
    return QByteArray("null");
}

std::optional<QJsonDocument> parseDocument(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) {
            *error = bytes.trimmed().isEmpty()
                ? QStringLiteral("The data is empty, so it is not valid JSON.")
                : QStringLiteral("The data is not valid JSON: %1 at offset %2.")
                      .arg(parseError.errorString())
                      .arg(parseError.offset);
        }
        return std::nullopt;
    }
    return document;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return saveAtomically(path, bytes, error);
}

// ---- ObjectReader ----------------------------------------------------------------------------

ObjectReader::ObjectReader(const QJsonValue &value, const QString &path)
    : m_path(path)
{
    if (value.isObject())
        m_object = value.toObject();
    else
        m_error = path.isEmpty() ? QStringLiteral("Expected a JSON object at the top level.")
                                 : QStringLiteral("Expected a JSON object at \"%1\".").arg(path);
}

QString ObjectReader::memberPath(const QString &key) const
{
    return m_path.isEmpty() ? key : m_path + u'.' + key;
}

bool ObjectReader::has(const QString &key) const
{
    const auto it = m_object.constFind(key);
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

void ObjectReader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
}

QJsonValue ObjectReader::required(const QString &key, const char *typeName,
                                  bool (QJsonValue::*isType)() const)
{
    if (!ok())
        return QJsonValue();
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd()) {
        fail(QStringLiteral("The member \"%1\" is missing.").arg(memberPath(key)));
        return QJsonValue();
    }
    const QJsonValue v = *it;
    if (v.isNull() || v.isUndefined()) {
        fail(QStringLiteral("The member \"%1\" is null; expected %2.").arg(memberPath(key), QLatin1String(typeName)));
        return QJsonValue();
    }
    if (isType && !(v.*isType)()) {
        fail(QStringLiteral("The member \"%1\" is not %2.").arg(memberPath(key), QLatin1String(typeName)));
        return QJsonValue();
    }
    return v;
}

QJsonValue ObjectReader::value(const QString &key)
{
    return required(key, "a value", nullptr);
}

QString ObjectReader::string(const QString &key)
{
    return required(key, "a string", &QJsonValue::isString).toString();
}

qint64 ObjectReader::integer(const QString &key)
{
    const QJsonValue v = required(key, "an integer", &QJsonValue::isDouble);
    if (!ok())
        return 0;
    const qint64 a = v.toInteger(0);
    if (a != v.toInteger(1)) {
        fail(QStringLiteral("The member \"%1\" is not an integer.").arg(memberPath(key)));
        return 0;
    }
    return a;
}

double ObjectReader::number(const QString &key)
{
    return required(key, "a number", &QJsonValue::isDouble).toDouble();
}

bool ObjectReader::boolean(const QString &key)
{
    return required(key, "true or false", &QJsonValue::isBool).toBool();
}

QUuid ObjectReader::uuid(const QString &key)
{
    const QString text = string(key);
    if (!ok())
        return QUuid();
    const auto id = parseUuid(text);
    if (!id) {
        fail(QStringLiteral("The member \"%1\" holds \"%2\", which is not a UUID.").arg(memberPath(key), text));
        return QUuid();
    }
    return *id;
}

QUrl ObjectReader::url(const QString &key)
{
    const QString text = string(key);
    if (!ok())
        return QUrl();
    const auto url = parseUrl(text);
    if (!url) {
        fail(QStringLiteral("The member \"%1\" holds \"%2\", which is not a valid URL.").arg(memberPath(key), text));
        return QUrl();
    }
    return *url;
}

QDateTime ObjectReader::date(const QString &key)
{
    const QString text = string(key);
    if (!ok())
        return QDateTime();
    const auto date = parseDate(text);
    if (!date) {
        fail(QStringLiteral("The member \"%1\" holds \"%2\", which is not an ISO 8601 date "
                            "with whole seconds and a time zone.")
                 .arg(memberPath(key), text));
        return QDateTime();
    }
    return *date;
}

QStringList ObjectReader::stringList(const QString &key)
{
    const QJsonArray items = array(key);
    QStringList result;
    if (!ok())
        return result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items.at(i).isString()) {
            fail(QStringLiteral("The member \"%1[%2]\" is not a string.").arg(memberPath(key)).arg(i));
            return QStringList();
        }
        result.append(items.at(i).toString());
    }
    return result;
}

QJsonArray ObjectReader::array(const QString &key)
{
    return required(key, "an array", &QJsonValue::isArray).toArray();
}

QJsonValue ObjectReader::objectValue(const QString &key)
{
    return required(key, "an object", &QJsonValue::isObject);
}

}
