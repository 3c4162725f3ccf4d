/*
 * Builds binary property list bytes from objects kept in add order, so an object's number is its
 * index in m_objects. bytes() writes the "bplist00" header, then each object's head followed by
 * its references. It then writes a table of 8-byte object offsets and a 32-byte trailer naming the
 * widths, the object count, the top object and the table's offset.
 */
#include "BinaryPropertyList.h"

namespace {

// Writes the low `width` bytes of value, most significant first; for example, 0x0102 with width 2
// gives 01 02.
void appendBigEndian(QByteArray &out, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A marker with its count: in the low four bits when it fits, else as a following integer.
QByteArray marker(int type, quint64 count)
{
    QByteArray head;
    // Counts 0 to 14 fit in the low nibble, and 15 is the escape: count 20 gives (type<<4)|0x0F,
    // then 0x13, then 20 in 8 bytes.
    if (count < 15) {
        head.append(char((type << 4) | int(count)));
    } else {
        head.append(char((type << 4) | 0x0F));
        head.append(char(0x13)); // an integer of 8 bytes
        appendBigEndian(head, count, 8);
    }
    return head;
}

}

int BinaryPropertyList::addTrue()
{
    m_objects.append({QByteArray(1, char(0x09)), {}, -1, 0});
    return int(m_objects.size() - 1);
}

int BinaryPropertyList::addText(const QString &ascii)
{
    // Latin-1 gives one byte per character, so the marker's count is also the byte length.
    const QByteArray text = ascii.toLatin1();
    m_objects.append({marker(0x5, quint64(text.size())) + text, {}, -1, 0});
    return int(m_objects.size() - 1);
}

int BinaryPropertyList::addArray(const QList<int> &elements)
{
    m_objects.append({marker(0xA, quint64(elements.size())), elements, -1, 0});
    return int(m_objects.size() - 1);
}

int BinaryPropertyList::addRepeatedArray(int element, qint64 count)
{
    m_objects.append({marker(0xA, quint64(count)), {}, element, count});
    return int(m_objects.size() - 1);
}

int BinaryPropertyList::addDictionary(const QList<int> &keys, const QList<int> &values)
{
    // Keys and then values share one reference list, while the marker counts pairs, so both lists
    // must be the same size.
    m_objects.append({marker(0xD, quint64(keys.size())), keys + values, -1, 0});
    return int(m_objects.size() - 1);
}

QByteArray BinaryPropertyList::bytes(int top) const
{
    // References take one byte while there are at most 255 objects, and four bytes otherwise.
    const int refWidth = m_objects.size() <= 0xFF ? 1 : 4;
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const Object &object : m_objects) {
        // The offset is taken before the head is appended, so each table entry points at its
        // object's marker.
        offsets.append(quint64(out.size()));
        out.append(object.head);
        for (int ref : object.refs)
            appendBigEndian(out, quint64(ref), refWidth);
        if (object.repeated >= 0) {
            QByteArray one;
            appendBigEndian(one, quint64(object.repeated), refWidth);
            // A huge count costs only the output bytes, never a list of ints.
            out.append(one.repeated(qsizetype(object.repeatCount)));
        }
    }
    const quint64 tableOffset = quint64(out.size());
    for (quint64 offset : offsets)
        appendBigEndian(out, offset, 8);
    QByteArray trailer(6, '\0');
    trailer.append(char(8));        // offset width
    trailer.append(char(refWidth)); // reference width
    appendBigEndian(trailer, quint64(m_objects.size()), 8);
    appendBigEndian(trailer, quint64(top), 8);
    appendBigEndian(trailer, tableOffset, 8);
    return out + trailer;
}

QByteArray BinaryPropertyList::referenceBomb(int outer, qint64 inner)
{
    BinaryPropertyList plist;
    // Numbered ahead: the top array refers to the inner one, which refers to the value.
    const int top = 0;
    const int innerArray = 1;
    const int value = 2;
    plist.addRepeatedArray(innerArray, outer);
    plist.addRepeatedArray(value, inner);
    plist.addTrue();
    return plist.bytes(top);
}
