#pragma once

#include "Platform/Files/AtomicSave.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

namespace Platform::Json {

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

}
