#include "Services/ActivityStore.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/JsonCoding.h"
#include "Platform/SystemFolders.h"
#include "Services/StoreFiles.h"
#include "Services/StoreLock.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

std::optional<QList<ActivityEntry>> decode(const QByteArray &bytes)
{
    const auto document = Platform::Json::parseDocument(bytes);
    if (!document || !document->isArray())
        return std::nullopt;
    const QJsonArray array = document->array();
    QList<ActivityEntry> entries;
    entries.reserve(array.size());
    for (const QJsonValue &value : array) {
        auto entry = ActivityEntry::fromJson(value);
        if (!entry)
            return std::nullopt;
        entries.append(std::move(*entry));
    }
    return entries;
}

QString csvField(QString text)
{
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return text;
}

QString csvText(QString text)
{
    text.replace(u',', u';');
    if (!text.isEmpty()) {
        const QChar first = text.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@')
            text.prepend(u'\'');
    }
    return csvField(text);
}

} // namespace

ActivityStore &ActivityStore::shared()
{
    static ActivityStore store;
    return store;
}

ActivityStore::ActivityStore()
    : ActivityStore(Platform::sorvaneDataFolder())
{
}

ActivityStore::ActivityStore(const QString &folder)
    : m_filePath(folder + QStringLiteral("/activity.json"))
{
    StoreFiles::makeFolder(folder, nullptr);
}

QList<ActivityEntry> ActivityStore::load() const
{
    QByteArray bytes;
    if (StoreFiles::readFile(m_filePath, &bytes) != StoreFiles::ReadResult::read)
        return {};
    return decode(bytes).value_or(QList<ActivityEntry>());
}

template<typename Change>
bool ActivityStore::rewrite(Change change, QString *error)
{
    // When the lock cannot be had the write goes ahead all the same: a folder without room for
    // a lock file fails the write too, and a holder that keeps the lock for seconds is stuck.
    const StoreLock lock(m_filePath);

    QByteArray bytes;
    QList<ActivityEntry> entries;
    const StoreFiles::ReadResult found = StoreFiles::readFile(m_filePath, &bytes);
    if (found != StoreFiles::ReadResult::missing) {
        const auto decoded = found == StoreFiles::ReadResult::read ? decode(bytes) : std::nullopt;
        if (decoded) {
            entries = *decoded;
        } else {
            // Never overwrite what could not be kept.
            const auto kept = StoreFiles::keepAside(m_filePath, QDateTime::currentDateTimeUtc(), error);
            if (!kept)
                return false;
            StoreFiles::printLine(QStringLiteral("Kept the unreadable activity log as %1").arg(*kept));
        }
    }

    change(entries);

    QJsonArray array;
    for (const ActivityEntry &entry : std::as_const(entries))
        array.append(entry.toJson());
    return Platform::Json::writeFileAtomically(m_filePath, Platform::Json::encodePretty(QJsonDocument(array), false),
                                               error);
}

bool ActivityStore::append(const ActivityEntry &entry, QString *error)
{
    return rewrite(
        [&entry](QList<ActivityEntry> &entries) {
            entries.prepend(entry);
            if (entries.size() > maxEntries)
                entries.resize(maxEntries);
        },
        error);
}

bool ActivityStore::clear(QString *error)
{
    return rewrite([](QList<ActivityEntry> &entries) { entries.clear(); }, error);
}

QString ActivityStore::exportCSV() const
{
    QStringList lines{QStringLiteral("Timestamp,Type,Title,Detail,Items,Size")};
    for (const ActivityEntry &entry : load()) {
        lines.append(QStringList{
            csvField(Platform::Json::dateText(entry.timestamp)),
            csvField(ActivityEntry::rawValue(entry.kind)),
            csvText(entry.title),
            csvText(entry.detail),
            QString::number(entry.itemCount),
            csvField(entry.bytesAffected >= 1 ? Platform::formatByteCount(entry.bytesAffected) : QString()),
        }.join(u','));
    }
    return lines.join(u'\n');
}
