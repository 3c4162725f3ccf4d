/*
 * Turns bytes into a JSON document, giving a readable reason when parsing fails, and writes
 * finished bytes to a file by passing them unchanged to saveAtomically().
 */
#include "Platform/Json/JsonCoding.h"

#include "Platform/Files/AtomicSave.h"

#include <QJsonParseError>

namespace Platform::Json {

std::optional<QJsonDocument> parseDocument(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Input that is empty or only whitespace gets its own message, instead of the parser's
        // reason and offset.
        if (error) {
            *error = bytes.trimmed().isEmpty() ? QStringLiteral("The data is empty, so it is not valid JSON.")
                                               : QStringLiteral("The data is not valid JSON: %1 at offset %2.")
                                                     .arg(parseError.errorString())
                                                     .arg(parseError.offset);
        }
        return std::nullopt;
    }
    return document;
}

Result<> writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    return saveAtomically(path, bytes);
}

}
