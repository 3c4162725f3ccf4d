#include "Platform/Json/PropertyList.h"

#include "Platform/Files/AtomicSave.h"
#include "Platform/Files/RegularFile.h"

#include <QDateTime>
#include <QVariantList>

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Platform {

namespace {

// Far beyond any real property list, far below what could exhaust a thread's stack in the
// recursive parser and in the conversion below.
constexpr int kMaxDepth = 128;

// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 00:00:00 UTC.
constexpr qint64 kPlistEpochOffset = 978307200;

struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHolder = std::unique_ptr<void, PlistDeleter>;

// The XML reader descends once per nested container; count the nesting before handing the
// text over, so a file of a million opening tags is turned away instead of overflowing the
// stack, and count the elements, so that no text within the size cap builds more objects than
// a binary file may.
//
// The library also stops the process with an assertion when a dictionary key holds a NUL
// character, so text that can spell one (a raw NUL byte or a character reference to 0) is
// turned away too; no real property list contains one.
bool xmlAcceptable(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return false;
    int depth = 0;
    qsizetype elements = 0;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == '&' && i + 1 < size && data[i + 1] == '#') {
            qsizetype j = i + 2;
            if (j < size && (data[j] == 'x' || data[j] == 'X'))
                ++j;
            const qsizetype digits = j;
            while (j < size && data[j] == '0')
                ++j;
            if (j > digits && j < size && data[j] == ';')
                return false;
            continue;
        }
        if (data[i] != '<')
            continue;
        qsizetype j = i + 1;
        // Each element becomes at most one object: the text has no references, so its count
        // of elements bounds what the reader builds.
        if (j < size && ((data[j] >= 'a' && data[j] <= 'z') || (data[j] >= 'A' && data[j] <= 'Z'))
            && ++elements > kMaxPropertyListObjects)
            return false;
        const bool closing = j < size && data[j] == '/';
        if (closing)
            ++j;
        qsizetype nameLength = 0;
        if (size - j >= 5 && std::memcmp(data + j, "array", 5) == 0)
            nameLength = 5;
        else if (size - j >= 4 && std::memcmp(data + j, "dict", 4) == 0)
            nameLength = 4;
        if (nameLength == 0)
            continue;
        qsizetype k = j + nameLength;
        if (k < size && data[k] != '>' && data[k] != '/' && data[k] != ' ' && data[k] != '\t' && data[k] != '\r'
            && data[k] != '\n')
            continue; // another element whose name merely begins alike
        if (closing) {
            --depth;
            continue;
        }
        while (k < size && data[k] != '>')
            ++k;
        if (k > 0 && k < size && data[k - 1] == '/')
            continue; // <array/> opens nothing
        if (++depth > kMaxDepth)
            return false;
    }
    return true;
}

quint64 readBigEndian(const unsigned char *p, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Whether a string object (ASCII or UTF-16) at `offset` holds a NUL character.
bool stringObjectHoldsNul(const unsigned char *data, quint64 offset, quint64 end)
{
    const unsigned char marker = data[offset];
    const int type = marker >> 4;
    if (type != 0x5 && type != 0x6)
        return false;
    quint64 count = marker & 0x0F;
    quint64 pos = offset + 1;
    if (count == 0x0F) {
        if (pos >= end || (data[pos] >> 4) != 0x1)
            return false;
        const int width = 1 << (data[pos] & 0x0F);
        if (width > 8 || pos + 1 + width > end)
            return false;
        count = readBigEndian(data + pos + 1, width);
        pos += 1 + width;
    }
    const quint64 unit = type == 0x6 ? 2 : 1;
    if (count > (end - pos) / unit)
        return false; // malformed: the parser turns it away
    for (quint64 i = 0; i < count; ++i) {
        if (unit == 1 ? data[pos + i] == 0 : (data[pos + 2 * i] == 0 && data[pos + 2 * i + 1] == 0))
            return true;
    }
    return false;
}

// Where the references of a container object start and how many there are: arrays (0xA) and
// sets (0xC) hold one per element, dictionaries (0xD) one per key and one per value. Nothing for
// any other object, or for a header that does not fit before the offset table.
struct ContainerRefs
{
    quint64 pos = 0;
    quint64 count = 0;
};
std::optional<ContainerRefs> containerRefs(const unsigned char *data, quint64 offset, quint64 tableOffset, int refWidth)
{
    if (offset >= tableOffset)
        return std::nullopt;
    const unsigned char marker = data[offset];
    const int type = marker >> 4;
    if (type != 0xA && type != 0xC && type != 0xD)
        return std::nullopt;
    quint64 count = marker & 0x0F;
    quint64 pos = offset + 1;
    if (count == 0x0F) {
        if (pos >= tableOffset || (data[pos] >> 4) != 0x1)
            return std::nullopt;
        const int width = 1 << (data[pos] & 0x0F);
        if (width > 8 || pos + 1 + width > tableOffset)
            return std::nullopt;
        count = readBigEndian(data + pos + 1, width);
        pos += 1 + width;
    }
    const quint64 available = (tableOffset - pos) / quint64(refWidth);
    if (count > available || (type == 0xD && count > available / 2))
        return std::nullopt; // malformed: the parser turns it away
    return ContainerRefs{pos, type == 0xD ? count * 2 : count};
}

// The binary form shares objects: a container refers to its elements by number, and one
// object may be referred to from many places. The reader builds a separate copy of an object
// for every reference to it, and descends once per nested container. So walk the references
// as the reader will, without recursion, counting every object it would build — containers,
// keys and plain values alike — and refuse anything that would unfold into more than
// kMaxPropertyListObjects or nest deeper than the limit (a reference cycle does both). A file of
// a few kilobytes can otherwise refer to one array of a million elements a thousand times
// over. Text holding a NUL is refused for the reason given above. Other structural faults are
// left to the parser, which rejects them.
bool binaryAcceptable(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const quint64 size = quint64(bytes.size());
    if (size < 8 + 32)
        return true;
    const unsigned char *trailer = data + size - 32;
    const int offsetWidth = trailer[6];
    const int refWidth = trailer[7];
    const quint64 objectCount = readBigEndian(trailer + 8, 8);
    const quint64 topObject = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    if (offsetWidth < 1 || offsetWidth > 8 || refWidth < 1 || refWidth > 8 || objectCount == 0
        || topObject >= objectCount || tableOffset >= size || objectCount > (size - tableOffset) / quint64(offsetWidth))
        return true; // malformed: the parser turns it away

    const auto objectOffset = [&](quint64 index) {
        return readBigEndian(data + tableOffset + index * offsetWidth, offsetWidth);
    };
    for (quint64 index = 0; index < objectCount; ++index) {
        const quint64 offset = objectOffset(index);
        if (offset < tableOffset && stringObjectHoldsNul(data, offset, tableOffset))
            return false;
    }

    // Every reference of a container is counted as the container is entered, so a container
    // of a million elements is refused before any of them is looked at; only the references
    // that lead to further containers are then followed.
    quint64 built = 1;
    struct Frame
    {
        quint64 pos;
        quint64 next;
        quint64 end;
    };
    QList<Frame> stack;
    const auto enter = [&](quint64 index) {
        const std::optional<ContainerRefs> refs = containerRefs(data, objectOffset(index), tableOffset, refWidth);
        if (!refs)
            return true;
        built += refs->count;
        if (built > quint64(kMaxPropertyListObjects) || stack.size() >= kMaxDepth)
            return false;
        stack.append(Frame{refs->pos, 0, refs->count});
        return true;
    };
    if (!enter(topObject))
        return false;
    while (!stack.isEmpty()) {
        Frame &top = stack.last();
        if (top.next == top.end) {
            stack.removeLast();
            continue;
        }
        // Keys are followed too: the reader builds a key's object before it finds that the
        // object is no text.
        const quint64 child = readBigEndian(data + top.pos + top.next * refWidth, refWidth);
        ++top.next;
        if (child < objectCount && !enter(child))
            return false;
    }
    return true;
}

QVariant toVariant(plist_t node, int depth)
{
    if (!node || depth > kMaxDepth)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The binary form stores signed 64-bit integers; the library hands them back unsigned.
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        // Read by pointer and length: a damaged file can hold a NUL inside the text, which the
        // copying accessor refuses with an assertion.
        uint64_t length = 0;
        const char *value = plist_get_string_ptr(node, &length);
        if (!value || length > uint64_t(kMaxPropertyListBytes))
            return QString();
        return QString::fromUtf8(value, qsizetype(length));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        const qint64 msecs = (kPlistEpochOffset + qint64(seconds)) * 1000 + micros / 1000;
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    case PLIST_DATA: {
        char *value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        QByteArray data(value, value ? qsizetype(length) : 0);
        std::free(value);
        return data;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        // Walked item after item: reaching an item by its index walks the array from its start
        // each time, so a long array read from a binary file would cost the square of its length.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        if (!iter)
            return list;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            list.append(toVariant(item, depth + 1));
        }
        std::free(iter);
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return map;
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            if (key)
                map.insert(QString::fromUtf8(key), toVariant(value, depth + 1));
            std::free(key);
        }
        std::free(iter);
        return map;
    }
    default:
        return {};
    }
}

plist_t fromVariant(const QVariant &value, int depth)
{
    if (depth > kMaxDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), uint64_t(data.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 msecs = value.toDateTime().toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
        const qint64 seconds = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
        return plist_new_date(int32_t(seconds), int32_t((msecs - seconds * 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList()) {
            if (plist_t node = fromVariant(item, depth + 1))
                plist_array_append_item(array, node);
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (plist_t node = fromVariant(it.value(), depth + 1))
                plist_dict_set_item(dict, it.key().toUtf8().constData(), node);
        }
        return dict;
    }
    default:
        if (value.canConvert<QString>())
            return plist_new_string(value.toString().toUtf8().constData());
        return nullptr;
    }
}

} // namespace

std::optional<QVariant> parsePropertyList(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxPropertyListBytes)
        return std::nullopt;
    const bool binary = bytes.startsWith("bplist00");
    if (binary ? !binaryAcceptable(bytes) : !xmlAcceptable(bytes))
        return std::nullopt;
    plist_t raw = nullptr;
    if (binary)
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &raw);
    else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &raw);
    PlistHolder root(raw);
    if (!root)
        return std::nullopt;
    QVariant value = toVariant(root.get(), 0);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

std::optional<QVariantMap> readPropertyListDictionary(const QString &path)
{
    // Only a regular file within the bound is read, so a pipe or a device put where a property
    // list belongs is never waited on nor read.
    const Result<QByteArray> bytes = readRegularFile(path, kMaxPropertyListBytes);
    if (!bytes)
        return std::nullopt;
    const std::optional<QVariant> value = parsePropertyList(*bytes);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

QByteArray serializePropertyList(const QVariantMap &dictionary, PropertyListFormat format)
{
    PlistHolder root(fromVariant(dictionary, 0));
    if (!root)
        return {};
    char *out = nullptr;
    uint32_t length = 0;
    QByteArray bytes;
    if (format == PropertyListFormat::binary) {
        plist_to_bin(root.get(), &out, &length);
        bytes = QByteArray(out, out ? qsizetype(length) : 0);
        plist_to_bin_free(out);
    } else {
        plist_to_xml(root.get(), &out, &length);
        bytes = QByteArray(out, out ? qsizetype(length) : 0);
        plist_to_xml_free(out);
    }
    return bytes;
}

bool writePropertyList(const QString &path, const QVariantMap &dictionary, PropertyListFormat format)
{
    const QByteArray bytes = serializePropertyList(dictionary, format);
    if (bytes.isEmpty())
        return false;
    return saveAtomically(path, bytes).ok();
}

}
