#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// Writes one JSON value to standard output piece by piece, in exactly the pretty-printed form
// of CliIO::printJson (two-space indents, "key" : value, "/" escaped, a line feed at the end),
// for output too large to build whole first. Object members must come in the order printJson
// puts them: sorted by key.
class JsonStreamWriter
{
public:
    JsonStreamWriter() = default;
    ~JsonStreamWriter();
    JsonStreamWriter(const JsonStreamWriter &) = delete;
    JsonStreamWriter &operator=(const JsonStreamWriter &) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next member of the open object.
    void key(const QString &name);
    void value(const QString &text);
    void value(qint64 number);
    // Ends the value with its line feed and hands everything to standard output.
    void finish();

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void spill();

    struct Level
    {
        bool empty = true;
    };
    std::vector<Level> m_levels;
    bool m_afterKey = false;
    QByteArray m_buffer;
};
