#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// `object` with one member changed, for decoding tests: an undefined value takes the member out,
// any other value (null included) replaces it.
inline QJsonObject withMember(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}
