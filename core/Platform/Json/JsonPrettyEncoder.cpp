#include "Platform/Json/JsonPrettyEncoder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace Platform::Json {

namespace {

void appendEscaped(QByteArray &out, char c)
{
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '/':
        out += "\\/";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default: {
        static const char hex[] = "0123456789abcdef";
        const char code[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
        out.append(code, sizeof code);
    }
    }
}

bool needsEscape(char16_t c)
{
    return c < 0x20 || c == u'"' || c == u'\\' || c == u'/';
}

// Plain ASCII goes straight across; runs of other characters go through Qt's UTF-8 encoder
// whole, so pairs of surrogates stay together and a lone one becomes what it would in the
// whole text. Escapes are only ever ASCII.
void appendString(QByteArray &out, QStringView text)
{
    out += '"';
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t *run = p;
        while (p < end && *p < 0x80 && !needsEscape(*p))
            ++p;
        if (p > run) {
            const qsizetype at = out.size();
            out.resize(at + (p - run));
            char *to = out.data() + at;
            for (const char16_t *c = run; c < p; ++c)
                *to++ = char(*c);
        }
        if (p == end)
            break;
        if (*p < 0x80) {
            appendEscaped(out, char(*p++));
            continue;
        }
        run = p;
        while (p < end && *p >= 0x80)
            ++p;
        out += QStringView(run, p).toUtf8();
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

// Hands what has been written so far to a piece writer once there is enough of it, so that a
// large document need not be held whole; without a writer everything stays in `out`.
struct Flush
{
    const PieceWriter *write = nullptr;
    bool ok = true;

    void operator()(QByteArray &out)
    {
        constexpr qsizetype kPiece = 64 * 1024;
        if (!write || out.size() < kPiece)
            return;
        ok = ok && (*write)(out);
        out.resize(0); // keeps the room for the next piece
    }
};

// An array of `count` elements, each written by appendElement(i), one per line.
template <typename AppendElement>
void appendArray(QByteArray &out, qsizetype count, int level, Flush &flush, AppendElement &&appendElement)
{
    if (count == 0) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (qsizetype i = 0; i < count; ++i) {
        appendIndent(out, level + 1);
        appendElement(i);
        out += i + 1 < count ? ",\n" : "\n";
        flush(out);
    }
    appendIndent(out, level);
    out += ']';
}

// `member` is the text-list member still to be met below this value, `depth` how many of its
// keys lie above; null when it is not below.
void appendValue(QByteArray &out, const QJsonValue &value, int level, bool sortKeys, Flush &flush,
                 const TextListMember *member = nullptr, qsizetype depth = 0)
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
        appendArray(out, array.size(), level, flush,
                    [&](qsizetype i) { appendValue(out, array.at(i), level + 1, sortKeys, flush); });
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
            const QString &key = keys.at(i);
            appendIndent(out, level + 1);
            appendString(out, key);
            out += " : ";
            if (member && member->path.at(depth) == key) {
                if (depth + 1 == member->path.size())
                    appendArray(out, member->texts->size(), level + 1, flush,
                                [&](qsizetype i) { appendString(out, member->texts->at(i)); });
                else
                    appendValue(out, object.value(key), level + 1, sortKeys, flush, member, depth + 1);
            } else {
                appendValue(out, object.value(key), level + 1, sortKeys, flush);
            }
            out += i + 1 < keys.size() ? ",\n" : "\n";
            flush(out);
        }
        appendIndent(out, level);
        out += '}';
        break;
    }
    }
}

// The text written with `flush` (which may hand it on a piece at a time); what it has not
// handed on yet.
QByteArray encoded(const QJsonValue &value, bool sortKeys, const TextListMember &member, Flush &flush)
{
    QByteArray out;
    appendValue(out, value, 0, sortKeys, flush, member.path.isEmpty() || !member.texts ? nullptr : &member, 0);
    return out;
}

} // namespace

QByteArray encodePretty(const QJsonValue &value, bool sortKeys)
{
    return encodePretty(value, sortKeys, TextListMember());
}

QByteArray encodePretty(const QJsonValue &value, bool sortKeys, const TextListMember &member)
{
    Flush none;
    return encoded(value, sortKeys, member, none);
}

bool writePretty(const QJsonValue &value, bool sortKeys, const TextListMember &member, const PieceWriter &write)
{
    Flush flush{&write};
    const QByteArray rest = encoded(value, sortKeys, member, flush);
    return flush.ok && (rest.isEmpty() || write(rest));
}

QByteArray encodePretty(const QJsonDocument &document, bool sortKeys)
{
    if (document.isArray())
        return encodePretty(QJsonValue(document.array()), sortKeys);
    if (document.isObject())
        return encodePretty(QJsonValue(document.object()), sortKeys);
    return QByteArray("null");
}

}
