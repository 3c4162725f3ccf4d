/*
 * Writes JSON values as indented UTF-8 text, two spaces per level, with integers kept digit for
 * digit and keys optionally sorted. It can also put a caller's list of texts in place of one
 * member reached by a path of object keys. With a PieceWriter the text is handed on in pieces each
 * time it grows past 64 KiB, rather than being held whole. TextArrayCutter reads such a document a
 * piece at a time, copies all of it except that array's texts, checks those texts and writes the
 * array as "[]". Dates, UUIDs and URLs each have one text form and a parser for it. ObjectReader
 * reads typed members of one object and keeps only the first error, which names the member's
 * dotted path; after that error every read gives an empty value.
 */
#include "Platform/JsonCoding.h"

#include "Platform/AtomicSave.h"

#include <QIODevice>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace Platform::Json {

QString dateText(const QDateTime &date)
{
    // An invalid date gives an empty string, not text that parseDate would refuse.
    if (!date.isValid())
        return QString();
    // Fractions are cut, not rounded, so a date never moves past the second it lies in.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseDate(const QString &text)
{
    // Only whole seconds are accepted, followed by Z or by an offset written with or without a
    // colon. The pattern is static, so it is compiled only once.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:(Z)|([+-])(\d{2}):?(\d{2}))$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The regex checks only digit counts, so QDate and QTime check the ranges: month 13 or hour 24
    // fails here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    // Group 7 is the Z. When it is empty, the regex guarantees that the sign and offset groups
    // matched. Example: "+05:30" gives (5 * 60 + 30) * 60 = 19800 seconds, and "-0130" gives
    // -5400.
    if (m.captured(7).isEmpty()) {
        const int hours = m.captured(9).toInt();
        const int minutes = m.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (m.captured(8) == u'-')
            offsetSeconds = -offsetSeconds;
    }
    // The fields are read in the written offset and then moved to UTC, so two texts naming the
    // same instant give equal results.
    const QDateTime local(day, time, QTimeZone(offsetSeconds));
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

QString uuidText(const QUuid &id)
{
    // Uppercase without braces, the shape that parseUuid's pattern accepts back.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The pattern demands the bare 8-4-4-4-12 hex form, so braces or any other shape are refused
    // before QUuid::fromString sees the text.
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
    // Empty text is refused before parsing. StrictMode then rejects text that tolerant parsing
    // would repair.
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

namespace {

void appendEscaped(QByteArray &out, char c)
{
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '/': out += "\\/"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
        static const char hex[] = "0123456789abcdef";
        const char code[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
        out.append(code, sizeof code);
    }
    }
}

bool needsEscape(char16_t c)
{
    // The slash is escaped too, so a/b is written as a\/b, which any JSON reader turns back into a
    // slash.
    return c < 0x20 || c == u'"' || c == u'\\' || c == u'/';
}

// Plain ASCII goes straight across; runs of other characters go through Qt's UTF-8 encoder
// whole, so pairs of surrogates stay together and a lone one becomes what it would in the
// whole text. Escapes are only ever ASCII.
void appendString(QByteArray &out, QStringView text)
{
    // Each pass takes a run of ASCII that needs no escape, then either one escaped ASCII character
    // or a whole run of non-ASCII units. For "é/", the first pass encodes é as a run. The second
    // pass finds an empty ASCII run and writes the slash as \/.
    out += '"';
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t *run = p;
        while (p < end && *p < 0x80 && !needsEscape(*p))
            ++p;
        if (p > run) {
            const qsizetype at = out.size();
            // The run is copied with a single resize, narrowing each unit to a char. This is exact
            // because every unit in the run is below 0x80.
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
    // toInteger returns its default when the double is not exactly a qint64, so two different
    // defaults tell the cases apart. 7 gives 7 and 7, while 2.5 gives 0 and 1 and falls through to
    // the shortest double text.
    const qint64 b = value.toInteger(1);
    if (a == b) {
        out += QByteArray::number(a);
        return;
    }
    // FloatingPointShortest writes the fewest digits that read back as the same double.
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
    // Without a writer the call never flushes, which is how encodePretty keeps the whole text in
    // one buffer.
    const PieceWriter *write = nullptr;
    bool ok = true;

    void operator()(QByteArray &out)
    {
        // The check runs only after whole elements and members, so a piece is at least 64 KiB and
        // is larger when one element is big.
        constexpr qsizetype kPiece = 64 * 1024;
        if (!write || out.size() < kPiece)
            return;
        // After the first failed write, ok stays false and && skips every later write. The buffer
        // is still emptied, so memory stays bounded, and writePretty reports the failure at the
        // end.
        ok = ok && (*write)(out);
        out.resize(0); // keeps the room for the next piece
    }
};

// An array of `count` elements, each written by appendElement(i), one per line.
template<typename AppendElement>
void appendArray(QByteArray &out, qsizetype count, int level, Flush &flush, AppendElement &&appendElement)
{
    // An empty array stays on one line as "[]", like an empty object.
    if (count == 0) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (qsizetype i = 0; i < count; ++i) {
        appendIndent(out, level + 1);
        appendElement(i);
        // The last element gets no comma, because JSON forbids a trailing one.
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
    // Null and undefined both write null, so the text stays valid JSON.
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
    // Elements get no member pointer, because the path to the text list runs only through object
    // keys.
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
        // Without sortKeys, keys come in the order QJsonObject::keys gives them.
        QStringList keys = object.keys();
        if (sortKeys)
            std::sort(keys.begin(), keys.end()); // by UTF-16 code unit, the same for every reader
        out += "{\n";
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString &key = keys.at(i);
            appendIndent(out, level + 1);
            appendString(out, key);
            out += " : ";
            // The member path is followed one key per object level. At its last key the caller's
            // texts are written in place of the object's value, which is never read. If a key on
            // the path is absent from the object, the texts are not written at all.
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

// Reads a document a piece at a time and copies it, all but the texts of one array, which are
// only checked and left out; see withoutTextArray.
class TextArrayCutter
{
public:
    // Gives the next piece of the document, an empty one at its end (or on a read error, which
    // the caller keeps track of). A piece stays valid until the next call.
    using NextPiece = std::function<QByteArrayView()>;

    // The callback is only stored; nothing is read until cut.
    explicit TextArrayCutter(NextPiece next)
        : m_next(std::move(next))
    {
    }

    // A cutter serves a single call, because the position, m_found and m_out are not reset and
    // m_out is moved out. The top level must be an object. The result is nothing unless the array
    // at the path was met and only whitespace follows the object.
    std::optional<QByteArray> cut(const QList<QByteArrayView> &path)
    {
        if (path.isEmpty())
            return std::nullopt;
        skipSpace();
        if (!object(path, 0))
            return std::nullopt;
        skipSpace();
        if (!atEnd() || !m_found)
            return std::nullopt;
        return std::move(m_out);
    }

private:
    bool atEnd()
    {
        // Loops because a piece can be used up exactly. An empty piece marks the end for good, so
        // m_next is not called after it.
        while (m_p == m_end) {
            if (m_ended)
                return true;
            const QByteArrayView piece = m_next();
            if (piece.isEmpty()) {
                m_ended = true;
                return true;
            }
            m_p = piece.data();
            m_end = m_p + piece.size();
        }
        return false;
    }

    // Only when !atEnd().
    char peek() const { return *m_p; }
    char take()
    {
        const char c = *m_p++;
        // Every consumed byte is copied while m_copying is on, whitespace included, so outside the
        // cut array the output keeps the input's layout byte for byte.
        if (m_copying)
            m_out += c;
        return c;
    }
    bool take(char wanted)
    {
        // Skips leading whitespace first. On false, the mismatched byte is left unconsumed.
        skipSpace();
        if (atEnd() || peek() != wanted)
            return false;
        take();
        return true;
    }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t'))
            take();
    }

    // At an object's '{': reads its members, descending into the one named path[depth].
    bool object(const QList<QByteArrayView> &path, qsizetype depth)
    {
        if (!take('{'))
            return false;
        skipSpace();
        // An empty object holds no member on the path. It is accepted here, and cut then fails
        // through m_found.
        if (!atEnd() && peek() == '}') {
            take();
            return true;
        }
        bool seen = false;
        for (;;) {
            skipSpace();
            if (atEnd() || peek() != '"')
                return false;
            take();
            // With escapes refused, the raw bytes are exactly the key's text, so comparing them
            // with path[depth] is exact.
            QByteArray key;
            while (!atEnd() && peek() != '"') {
                // A key written with escapes might still be the one looked for, or a second of
                // it; such a document is not plain enough.
                if (peek() == '\\')
                    return false;
                key += take();
            }
            if (atEnd())
                return false;
            take();
            if (!take(':'))
                return false;
            skipSpace();
            // Example: for the path {"settings", "recent"}, this descends into settings as an
            // object and calls texts() at recent. Every other member of both objects is skipped
            // and copied unchanged.
            if (key == path.at(depth)) {
                if (seen) // which of two the reader would take is not ours to guess
                    return false;
                seen = true;
                if (depth + 1 < path.size() ? !object(path, depth + 1) : !texts())
                    return false;
            } else if (!skipValue()) {
                return false;
            }
            const Next next = separator('}');
            if (next != Next::another)
                return next == Next::closed;
        }
    }

    // What follows a member or an element: a comma before another, or the closing bracket.
    enum class Next { another, closed, broken };
    Next separator(char closing)
    {
        skipSpace();
        if (atEnd())
            return Next::broken;
        const char c = take();
        return c == closing ? Next::closed : c == ',' ? Next::another : Next::broken;
    }

    // At an array that must hold only plain texts: written as "[]", its texts checked only.
    bool texts()
    {
        // The '[' is copied before copying stops, and ']' is appended once it resumes, so the
        // array comes out as "[]" whatever it held.
        if (!take('['))
            return false;
        m_copying = false;
        skipSpace();
        if (!atEnd() && peek() == ']') {
            take();
        } else {
            for (;;) {
                skipSpace();
                if (!plainText())
                    return false;
                const Next next = separator(']');
                if (next == Next::broken)
                    return false;
                if (next == Next::closed)
                    break;
            }
        }
        m_copying = true;
        m_out += ']';
        m_found = true;
        return true;
    }

    static bool isHex(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    static int hexValue(char c)
    {
        // Valid only after isHex. (c | 0x20) lowercases A–F, so 'B' and 'b' both give 11.
        return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    }

    // A text of printable ASCII, the escapes JSON defines (no lone surrogates) and well-formed
    // UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF). Qt's reader takes all
    // of it; anything else it might refuse or read otherwise. Not copied.
    bool plainText()
    {
        if (atEnd() || peek() != '"')
            return false;
        take();
        for (;;) {
            // Plain ASCII in runs, straight through the piece at hand.
            while (m_p < m_end) {
                const unsigned char c = static_cast<unsigned char>(*m_p);
                if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                    break;
                ++m_p;
            }
            // At the end of a piece, atEnd() fetches the next one. Running out of input in the
            // middle of a text fails.
            if (m_p == m_end) {
                if (atEnd())
                    return false;
                continue; // a new piece, which may go on with plain ASCII
            }
            const unsigned char c = static_cast<unsigned char>(take());
            if (c == '"')
                return true;
            // Raw control bytes are refused, because JSON requires them to be escaped.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!escape())
                    return false;
            } else if (!utf8Sequence(c)) {
                return false;
            }
        }
    }

    // After a backslash.
    bool escape()
    {
        if (atEnd())
            return false;
        const char e = take();
        if (e == 'u') {
            int high = 0;
            for (int i = 0; i < 4; ++i) {
                if (atEnd() || !isHex(peek()))
                    return false;
                const char h = take();
                if (i < 2)
                    high = high * 16 + hexValue(h);
            }
            return high < 0xD8 || high > 0xDF;
        }
        // Any other escape letter fails.
        return e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't';
    }

    // After the first byte `c` (0x80 or above) of a UTF-8 sequence.
    bool utf8Sequence(unsigned char c)
    {
        // The lead bytes C0, C1 and F5–FF, and stray continuation bytes 80–BF, reach the final
        // else and fail. After E0 the second byte must be at least A0, because E0 80 to E0 9F
        // would spell a code point below U+0800 in three bytes.
        int more = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                low = 0xA0; // overlong below
            else if (c == 0xED)
                high = 0x9F; // surrogates above
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90; // overlong below
            else if (c == 0xF4)
                high = 0x8F; // beyond U+10FFFF above
        } else {
            return false;
        }
        for (int i = 0; i < more; ++i) {
            if (atEnd())
                return false;
            const unsigned char next = static_cast<unsigned char>(take());
            // Only the second byte has the narrowed range; the later bytes just need the 10xxxxxx
            // form. For example, F4 90 80 80 fails because 90 is above 8F.
            if (i == 0 ? (next < low || next > high) : (next & 0xC0) != 0x80)
                return false;
        }
        return true;
    }

    // Any value, by its outline only.
    bool skipValue()
    {
        if (atEnd())
            return false;
        // Texts are skipped together with their escapes, so quotes and brackets inside strings do
        // not count.
        if (peek() == '"')
            return skipText();
        if (peek() == '{' || peek() == '[') {
            // The walk counts opening and closing brackets, and the value ends when the count
            // returns to zero.
            int depth = 0;
            while (!atEnd()) {
                if (peek() == '"') {
                    if (!skipText())
                        return false;
                    continue;
                }
                const char c = take();
                if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0)
                        return true;
                }
            }
            return false;
        }
        // A number, true, false or null is taken as the bytes up to a separator or whitespace. An
        // empty run fails.
        bool any = false;
        while (!atEnd() && peek() != ',' && peek() != '}' && peek() != ']' && peek() != ' ' && peek() != '\n'
               && peek() != '\r' && peek() != '\t') {
            take();
            any = true;
        }
        return any;
    }

    bool skipText()
    {
        // Called only at a quote. A backslash takes the next byte with it, so \" does not end the
        // text.
        take(); // the opening quote
        while (!atEnd()) {
            const char c = take();
            if (c == '\\') {
                if (atEnd())
                    return false;
                take();
            } else if (c == '"') {
                return true;
            }
        }
        return false;
    }

    NextPiece m_next;
    // The current position and end within the piece m_next gave last. Both are null until the
    // first atEnd().
    const char *m_p = nullptr;
    const char *m_end = nullptr;
    // Set by the first empty piece.
    bool m_ended = false;
    // Off only while texts() reads the array.
    bool m_copying = true;
    // Set once the array at the path has been read. cut refuses the result without it.
    bool m_found = false;
    // Everything copied so far. This is the result of cut.
    QByteArray m_out;
};

} // namespace

namespace {

// The text written with `flush` (which may hand it on a piece at a time); what it has not
// handed on yet.
QByteArray encoded(const QJsonValue &value, bool sortKeys, const TextListMember &member, Flush &flush)
{
    QByteArray out;
    // An empty path or a null texts pointer means no member is replaced.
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
    // A Flush without a writer keeps the whole text in out.
    return encoded(value, sortKeys, member, none);
}

bool writePretty(const QJsonValue &value, bool sortKeys, const TextListMember &member, const PieceWriter &write)
{
    Flush flush{&write};
    const QByteArray rest = encoded(value, sortKeys, member, flush);
    // Failures of pieces already handed on show in flush.ok. The remainder, under 64 KiB, goes
    // last, and an empty remainder needs no call.
    return flush.ok && (rest.isEmpty() || write(rest));
}

std::optional<QByteArray> withoutTextArray(const QByteArray &bytes, const QList<QByteArrayView> &path)
{
    bool given = false;
    // The whole buffer is the only piece; the second call ends the input.
    return TextArrayCutter([&]() -> QByteArrayView {
               if (std::exchange(given, true))
                   return {};
               return bytes;
           })
        .cut(path);
}

std::optional<QByteArray> withoutTextArray(QIODevice &device, const QList<QByteArrayView> &path,
                                           const std::function<void(QByteArrayView)> &seen)
{
    // One 64 KiB buffer is reused for every read, which fits NextPiece's rule that a piece lasts
    // only until the next call.
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    bool failed = false;
    std::optional<QByteArray> rest = TextArrayCutter([&]() -> QByteArrayView {
                                         const qint64 got = device.read(piece.data(), piece.size());
                                         // A read error and the device's end both end the input.
                                         // failed tells them apart, so an error gives nothing even
                                         // when the cut looked complete.
                                         if (got < 0)
                                             failed = true;
                                         if (got <= 0)
                                             return {};
                                         const QByteArrayView view(piece.constData(), got);
                                         // seen receives every byte read, the cut texts included.
                                         if (seen)
                                             seen(view);
                                         return view;
                                     }).cut(path);
    if (failed)
        return std::nullopt;
    return rest;
}

QByteArray encodePretty(const QJsonDocument &document, bool sortKeys)
{
    // A document holding neither an array nor an object, such as a default-constructed one, is
    // written as "null".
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
    // On failure, *error gets a message if a pointer was given. Input that is empty or only
    // whitespace gets its own wording instead of Qt's error and offset.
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
    // A non-object leaves m_object empty and sets the error, so every later read fails at once in
    // required.
    if (value.isObject())
        m_object = value.toObject();
    else
        m_error = path.isEmpty() ? QStringLiteral("Expected a JSON object at the top level.")
                                 : QStringLiteral("Expected a JSON object at \"%1\".").arg(path);
}

QString ObjectReader::memberPath(const QString &key) const
{
    // Dotted paths name nested members: path "settings" and key "size" give "settings.size", and
    // at the top level the key stands alone.
    return m_path.isEmpty() ? key : m_path + u'.' + key;
}

bool ObjectReader::has(const QString &key) const
{
    const auto it = m_object.constFind(key);
    // A member present as null counts as absent, matching required, which treats null as an error.
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

void ObjectReader::fail(const QString &message)
{
    // Only the first failure is kept, so the message names the earliest problem even when the
    // caller reads on.
    if (m_error.isEmpty())
        m_error = message;
}

QJsonValue ObjectReader::required(const QString &key, const char *typeName,
                                  bool (QJsonValue::*isType)() const)
{
    // After any failure every read returns a null value at once, so callers can read all members
    // and check ok() once at the end.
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
    // A null isType, as passed by value(), accepts any type.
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
    // A member counts as an integer only when its double is exactly a qint64. Both 2.5 and 1e19
    // fail, because toInteger gives its defaults 0 and 1 for them.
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
    // A string that parseUuid refuses is quoted in the error message. url and date below work the
    // same way with parseUrl and parseDate.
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
        // One element of the wrong type fails the whole member, naming its index as in "tags[2]".
        // The result is then an empty list, not the strings read before it.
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
