#include "Platform/Json/JsonTextArrayCutter.h"

#include <QIODevice>

#include <utility>

namespace Platform::Json {

namespace {

// Reads a document a piece at a time and copies it, all but the texts of one array, which are
// only checked and left out; see withoutTextArray.
class TextArrayCutter
{
public:
    // Gives the next piece of the document, an empty one at its end (or on a read error, which
    // the caller keeps track of). A piece stays valid until the next call.
    using NextPiece = std::function<QByteArrayView()>;

    explicit TextArrayCutter(NextPiece next) : m_next(std::move(next)) { }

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
        if (m_copying)
            m_out += c;
        return c;
    }
    bool take(char wanted)
    {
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

    static bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    static int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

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
            if (m_p == m_end) {
                if (atEnd())
                    return false;
                continue; // a new piece, which may go on with plain ASCII
            }
            const unsigned char c = static_cast<unsigned char>(take());
            if (c == '"')
                return true;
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
        return e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't';
    }

    // After the first byte `c` (0x80 or above) of a UTF-8 sequence.
    bool utf8Sequence(unsigned char c)
    {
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
        if (peek() == '"')
            return skipText();
        if (peek() == '{' || peek() == '[') {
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
    const char *m_p = nullptr;
    const char *m_end = nullptr;
    bool m_ended = false;
    bool m_copying = true;
    bool m_found = false;
    QByteArray m_out;
};

} // namespace

std::optional<QByteArray> withoutTextArray(const QByteArray &bytes, const QList<QByteArrayView> &path)
{
    bool given = false;
    return TextArrayCutter([&]() -> QByteArrayView {
               if (std::exchange(given, true))
                   return {};
               return bytes;
           })
        .cut(path);
}

std::optional<QByteArray> withoutTextArray(QIODevice &device, const QList<QByteArrayView> &path,
                                           const std::function<void(QByteArrayView)> &seen, qint64 maxBytes)
{
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    bool failed = false;
    qint64 total = 0;
    std::optional<QByteArray> rest = TextArrayCutter([&]() -> QByteArrayView {
                                         const qint64 got = device.read(piece.data(), piece.size());
                                         if (got < 0 || (maxBytes >= 0 && (total += got) > maxBytes))
                                             failed = true;
                                         if (got <= 0 || failed)
                                             return {};
                                         const QByteArrayView view(piece.constData(), got);
                                         if (seen)
                                             seen(view);
                                         return view;
                                     }).cut(path);
    if (failed)
        return std::nullopt;
    return rest;
}

}
