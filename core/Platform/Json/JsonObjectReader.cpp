/*
 * Reads typed members out of one JSON object and keeps only the first failure, naming the member
 * by its dotted path. Each getter goes through required(). After any earlier failure, required()
 * returns an empty value at once; otherwise it checks that the member exists, is not null and has
 * the wanted type. uuid(), url() and date() then parse the string with the shared text-form
 * parsers, and stringList() checks each array element. A value that is not an object fails the
 * reader at construction, so every later read returns empty.
 */
#include "Platform/Json/JsonObjectReader.h"

#include "Platform/Json/JsonScalarCoding.h"

namespace Platform::Json {

ObjectReader::ObjectReader(const QJsonValue &value, const QString &path) : m_path(path)
{
    if (value.isObject())
        m_object = value.toObject();
    else
        m_error = path.isEmpty() ? QStringLiteral("Expected a JSON object at the top level.")
                                 : QStringLiteral("Expected a JSON object at \"%1\".").arg(path);
}

QString ObjectReader::memberPath(const QString &key) const
{
    // At the top level the key stands alone; under path "lastReport" the key "startedAt" gives
    // "lastReport.startedAt".
    return m_path.isEmpty() ? key : m_path + u'.' + key;
}

bool ObjectReader::has(const QString &key) const
{
    const auto it = m_object.constFind(key);
    // An explicit null counts as absent here, matching required(), which fails on a null member.
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

void ObjectReader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
}

QJsonValue ObjectReader::required(const QString &key, const char *typeName, bool (QJsonValue::*isType)() const)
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
    // value() passes no type check, so any member that is not null is accepted.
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
    // toInteger() returns its default when the number is not exactly a qint64, so the two
    // different defaults disagree only then. For example, 2.5 gives 0 and 1 and fails, while 7
    // gives 7 twice.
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
    // Stops here when the string read failed, so no parse is tried on its empty result.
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
            // The element's index joins the path, as "tags[2]"; one bad element discards the whole
            // list rather than returning part of it.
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
