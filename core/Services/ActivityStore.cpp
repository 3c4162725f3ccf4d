#include "Services/ActivityStore.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/Clock.h"
#include "Platform/JsonCoding.h"
#include "Platform/SystemFolders.h"
#include "Services/StoreFiles.h"
#include "Services/StoreLock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// How far a read of the log got. The log is read a piece at a time and only as far as the
// newest entries the store keeps, so that a log grown far past the cap by another writer (or one
// holding an entry of many megabytes) costs a bounded time and memory to open.
struct LogReading
{
    enum class Status {
        missing,
        unreadable,  // could not be read, or is no list of entries: nothing of it is shown
        whole,       // every entry read
        partial,     // the newest entries read; more entries or bytes follow that were not
    };
    Status status = Status::missing;
    QList<ActivityEntry> entries;
};

constexpr qint64 kReadLimit = ActivityStore::readLimit;
constexpr qint64 kPiece = 64 * 1024;

// The word a log not read whole is kept aside under.
const QString kKeptWholeWord = QStringLiteral("full");

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks the top-level array byte by byte, cutting out each entry's object and decoding it
// alone: the same bytes decode exactly when the whole document would, as far as they go.
LogReading readLog(const QString &path)
{
    using Status = LogReading::Status;
    LogReading reading;
    QFile file(path);
    // No bound on the file's size here: only its first kReadLimit bytes are ever read.
    switch (StoreFiles::openForReading(file, nullptr, -1)) {
    case StoreFiles::ReadResult::missing: return reading;
    case StoreFiles::ReadResult::unreadable:
    case StoreFiles::ReadResult::refused: reading.status = Status::unreadable; return reading;
    case StoreFiles::ReadResult::read: break;
    }
    const auto unreadable = [&reading] {
        reading.status = Status::unreadable;
        reading.entries.clear();
        return reading;
    };
    const auto partial = [&reading] {
        reading.status = Status::partial;
        return reading;
    };

    enum class Expect { open, first, next, separator, end };
    Expect expect = Expect::open;
    QByteArray object; // the bytes of the entry being read
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qint64 consumed = 0;
    for (;;) {
        QByteArray piece;
        if (consumed < kReadLimit)
            piece = file.read(qMin(kPiece, kReadLimit - consumed));
        else if (!file.atEnd())
            return partial();
        if (piece.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return unreadable();
            if (expect != Expect::end)
                return unreadable();
            reading.status = Status::whole;
            return reading;
        }
        qsizetype i = 0;
        // The byte order mark that some editors put first; JSON readers pass over it.
        if (consumed == 0 && piece.startsWith("\xEF\xBB\xBF"))
            i = 3;
        consumed += piece.size();
        qsizetype from = -1; // where the entry being read starts in this piece
        if (depth > 0)
            from = 0;
        for (; i < piece.size(); ++i) {
            const char c = piece.at(i);
            if (depth > 0) {
                if (inString) {
                    if (escaped)
                        escaped = false;
                    else if (c == '\\')
                        escaped = true;
                    else if (c == '"')
                        inString = false;
                    continue;
                }
                if (c == '"') {
                    inString = true;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if ((c == '}' || c == ']') && --depth == 0) {
                    object.append(piece.constData() + from, i + 1 - from);
                    from = -1;
                    const auto document = Platform::Json::parseDocument(object);
                    object.clear();
                    auto entry = document && document->isObject() ? ActivityEntry::fromJson(document->object())
                                                                    : std::nullopt;
                    if (!entry)
                        return unreadable();
                    reading.entries.append(std::move(*entry));
                    expect = Expect::separator;
                }
                continue;
            }
            if (isJsonSpace(c))
                continue;
            switch (expect) {
            case Expect::open:
                if (c != '[')
                    return unreadable();
                expect = Expect::first;
                break;
            case Expect::first:
            case Expect::next:
                if (c == ']' && expect == Expect::first) {
                    expect = Expect::end;
                    break;
                }
                if (c != '{')
                    return unreadable();
                depth = 1;
                from = i;
                break;
            case Expect::separator:
                if (c == ']') {
                    expect = Expect::end;
                } else if (c == ',') {
                    // The entries after the cap are never shown nor kept: they are not read.
                    if (reading.entries.size() >= ActivityStore::maxEntries)
                        return partial();
                    expect = Expect::next;
                } else {
                    return unreadable();
                }
                break;
            case Expect::end:
                return unreadable();
            }
        }
        if (depth > 0 && from >= 0)
            object.append(piece.constData() + from, piece.size() - from);
    }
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
    return readLog(m_filePath).entries;
}

ActivityStore::Loaded ActivityStore::loadWithExtent() const
{
    LogReading reading = readLog(m_filePath);
    return Loaded{std::move(reading.entries), reading.status == LogReading::Status::partial};
}

QString ActivityStore::keptWholeName() const
{
    return StoreFiles::keptAsideName(m_filePath, kKeptWholeWord, QStringLiteral("<date and time>"));
}

template<typename Change>
bool ActivityStore::rewrite(Change change, QString *error, QString *keptAs)
{
    // When the lock cannot be had the write goes ahead all the same: a folder without room for
    // a lock file fails the write too, and a holder that keeps the lock for seconds is stuck.
    const StoreLock lock(m_filePath);

    LogReading found = readLog(m_filePath);
    switch (found.status) {
    case LogReading::Status::missing:
    case LogReading::Status::whole:
        break;
    case LogReading::Status::unreadable: {
        // Never overwrite what could not be kept.
        const auto kept = StoreFiles::keepAside(m_filePath, Platform::Clock::now(), error);
        if (!kept)
            return false;
        StoreFiles::printLine(QStringLiteral("Kept the unreadable activity log as %1").arg(*kept));
        break;
    }
    case LogReading::Status::partial: {
        // Only the newest entries were read; the rest, unread, goes aside whole rather than being
        // dropped unseen. The log goes on from the entries read, so this happens once.
        const auto kept = StoreFiles::keepAside(m_filePath, Platform::Clock::now(), error, kKeptWholeWord);
        if (!kept)
            return false;
        StoreFiles::printLine(QStringLiteral("Kept the activity log, too long to read whole, as %1").arg(*kept));
        if (keptAs)
            *keptAs = *kept;
        break;
    }
    }
    QList<ActivityEntry> entries = std::move(found.entries);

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
        error, nullptr);
}

bool ActivityStore::clear(QString *error, QString *keptAs)
{
    return rewrite([](QList<ActivityEntry> &entries) { entries.clear(); }, error, keptAs);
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

QString ActivityStore::failureNote(const QString &error)
{
    const QString note = QCoreApplication::translate("ActivityStore", "Note: The activity log could not be updated");
    return error.isEmpty() ? note + u'.' : note + QStringLiteral(": ") + error;
}
