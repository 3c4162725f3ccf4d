/*
 * Builds pretty-printed JSON text in a buffer as begin/end, key and value calls come, with a stack
 * of open levels that each record whether anything was written in them yet. The buffer goes to
 * standard output through CliIO when a closing bracket leaves it at 64 KiB or more, on finish and
 * on destruction.
 */
#include "JsonStreamWriter.h"

#include "CliIO.h"

#include "Platform/Json/JsonCoding.h"

#include <QJsonValue>

namespace {
// Handed to standard output in pieces of about this size.
constexpr qsizetype kSpillBytes = 64 * 1024;
}

JsonStreamWriter::~JsonStreamWriter()
{
    spill();
}

void JsonStreamWriter::beforeValue()
{
    // A value right after its key stays on the key's line, with no separator or indent.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty())
        return;
    // An element of an array: the one before it learns only now that it was not the last.
    Level &level = m_levels.back();
    m_buffer += level.empty ? "\n" : ",\n";
    level.empty = false;
    // The indent is two spaces per open level, so the first member of a top-level object gets two.
    m_buffer.append(qsizetype(m_levels.size()) * 2, ' ');
}

void JsonStreamWriter::open(char bracket)
{
    beforeValue();
    m_buffer += bracket;
    m_levels.push_back(Level());
}

void JsonStreamWriter::close(char bracket)
{
    // An empty level closes on the same line as it opened, so an empty object comes out as {}.
    const bool empty = m_levels.back().empty;
    m_levels.pop_back();
    if (!empty) {
        m_buffer += '\n';
        m_buffer.append(qsizetype(m_levels.size()) * 2, ' ');
    }
    m_buffer += bracket;
    if (m_buffer.size() >= kSpillBytes)
        spill();
}

void JsonStreamWriter::beginObject()
{
    open('{');
}
void JsonStreamWriter::endObject()
{
    close('}');
}
void JsonStreamWriter::beginArray()
{
    open('[');
}
void JsonStreamWriter::endArray()
{
    close(']');
}

void JsonStreamWriter::key(const QString &name)
{
    beforeValue();
    m_buffer += Platform::Json::encodePretty(QJsonValue(name), true);
    m_buffer += " : ";
    m_afterKey = true;
}

void JsonStreamWriter::value(const QString &text)
{
    beforeValue();
    m_buffer += Platform::Json::encodePretty(QJsonValue(text), true);
}

void JsonStreamWriter::value(qint64 number)
{
    beforeValue();
    m_buffer += Platform::Json::encodePretty(QJsonValue(number), true);
}

void JsonStreamWriter::finish()
{
    m_buffer += '\n';
    spill();
}

void JsonStreamWriter::spill()
{
    if (m_buffer.isEmpty())
        return;
    CliIO::write(m_buffer);
    m_buffer.clear();
}
