#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <utility>

namespace Platform::Json {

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
    template <typename T>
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
