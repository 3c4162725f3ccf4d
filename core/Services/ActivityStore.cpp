#include "Services/ActivityStore.h"

#include "Platform/Files/AtomicSave.h"
#include "Platform/Json/JsonCoding.h"
#include "Platform/System/Clock.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/ByteCountFormatter.h"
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
        unreadable, // could not be read, or is no list of entries: nothing of it is shown
        whole,      // every entry read
        partial,    // the newest entries read; more entries or bytes follow that were not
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

// Cuts the entries out of the log's top-level array as its bytes come, one object at a time,
// and decodes each alone: the same bytes decode exactly when the whole document would, as far
// as they go.
class EntryCutter
{
public:
    enum class Outcome {
        more,   // every byte so far fits; read on
        bad,    // the bytes are no list of entries
        capped, // a further entry follows the last one the store keeps
    };

    Outcome feed(QByteArrayView piece, QList<ActivityEntry> &entries)
    {
        qsizetype from = m_depth > 0 ? 0 : -1; // where the entry being cut starts in this piece
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const char c = piece.at(i);
            if (m_depth > 0) {
                if (!closesEntry(c))
                    continue;
                m_object.append(piece.data() + from, i + 1 - from);
                from = -1;
                if (!decodeEntry(entries))
                    return Outcome::bad;
                continue;
            }
            if (isJsonSpace(c))
                continue;
            const Outcome outcome = between(c, entries.size());
            if (outcome != Outcome::more)
                return outcome;
            if (m_depth > 0)
                from = i;
        }
        if (m_depth > 0 && from >= 0)
            m_object.append(piece.data() + from, piece.size() - from);
        return Outcome::more;
    }

    bool complete() const { return m_expect == Expect::end; }

private:
    enum class Expect { open, first, next, separator, end };

    // Inside an entry: follows its strings and nesting; true at the byte that closes it.
    bool closesEntry(char c)
    {
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
            return false;
        }
        if (c == '"')
            m_inString = true;
        else if (c == '{' || c == '[')
            ++m_depth;
        else if (c == '}' || c == ']')
            return --m_depth == 0;
        return false;
    }

    bool decodeEntry(QList<ActivityEntry> &entries)
    {
        const auto document = Platform::Json::parseDocument(m_object);
        m_object.clear();
        auto entry = document && document->isObject() ? ActivityEntry::fromJson(document->object()) : std::nullopt;
        if (!entry)
            return false;
        entries.append(std::move(*entry));
        m_expect = Expect::separator;
        return true;
    }

    // A byte of the array itself, outside every entry.
    Outcome between(char c, qsizetype entriesRead)
    {
        switch (m_expect) {
        case Expect::open:
            if (c != '[')
                return Outcome::bad;
            m_expect = Expect::first;
            return Outcome::more;
        case Expect::first:
        case Expect::next:
            if (c == ']' && m_expect == Expect::first) {
                m_expect = Expect::end;
                return Outcome::more;
            }
            if (c != '{')
                return Outcome::bad;
            m_depth = 1;
            return Outcome::more;
        case Expect::separator:
            if (c == ']') {
                m_expect = Expect::end;
                return Outcome::more;
            }
            if (c != ',')
                return Outcome::bad;
            // The entries after the cap are never shown nor kept: they are not read.
            if (entriesRead >= ActivityStore::maxEntries)
                return Outcome::capped;
            m_expect = Expect::next;
            return Outcome::more;
        case Expect::end:
            return Outcome::bad;
        }
        return Outcome::bad;
    }

    Expect m_expect = Expect::open;
    QByteArray m_object; // the bytes of the entry being cut
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
};

LogReading readLog(const QString &path)
{
    using Status = LogReading::Status;
    LogReading reading;
    QFile file(path);
    // No bound on the file's size here: only its first kReadLimit bytes are ever read.
    switch (StoreFiles::openForReading(file, nullptr, -1)) {
    case StoreFiles::ReadResult::missing:
        return reading;
    case StoreFiles::ReadResult::unreadable:
    case StoreFiles::ReadResult::refused:
        reading.status = Status::unreadable;
        return reading;
    case StoreFiles::ReadResult::read:
        break;
    }
    const auto ended = [&reading](Status status) {
        reading.status = status;
        if (status == Status::unreadable)
            reading.entries.clear();
        return reading;
    };

    EntryCutter cutter;
    qint64 consumed = 0;
    for (;;) {
        QByteArray piece;
        if (consumed < kReadLimit)
            piece = file.read(qMin(kPiece, kReadLimit - consumed));
        else if (!file.atEnd())
            return ended(Status::partial);
        if (piece.isEmpty()) {
            if (file.error() != QFileDevice::NoError || !cutter.complete())
                return ended(Status::unreadable);
            return ended(Status::whole);
        }
        QByteArrayView view(piece);
        // The byte order mark that some editors put first; JSON readers pass over it.
        if (consumed == 0 && view.startsWith("\xEF\xBB\xBF"))
            view = view.sliced(3);
        consumed += piece.size();
        switch (cutter.feed(view, reading.entries)) {
        case EntryCutter::Outcome::more:
            break;
        case EntryCutter::Outcome::bad:
            return ended(Status::unreadable);
        case EntryCutter::Outcome::capped:
            return ended(Status::partial);
        }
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

ActivityStore::ActivityStore() : ActivityStore(Platform::sorvaneDataFolder()) { }

ActivityStore::ActivityStore(const QString &folder) : m_filePath(folder + QStringLiteral("/activity.json"))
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

template <typename Change>
bool ActivityStore::rewrite(Change change, const QString &notDone, QString *error, QString *keptAs,
                            StoreWriteOutcome *outcome)
{
    const auto told = [error, outcome](StoreWriteOutcome how, const QString &why) {
        if (outcome)
            *outcome = how;
        if (error)
            *error = why;
        return how == StoreWriteOutcome::written;
    };
    // Never written without the lock: a write made beside another's would drop its entry. What
    // could not be written is told to the caller, who keeps it or says so.
    const StoreLock lock(m_filePath);
    if (lock.state() != StoreLock::State::locked)
        return told(lock.outcome(), lock.whyNotHeld(notDone));

    LogReading found = readLog(m_filePath);
    switch (found.status) {
    case LogReading::Status::missing:
    case LogReading::Status::whole:
        break;
    case LogReading::Status::unreadable: {
        // Never overwrite what could not be kept.
        QString why;
        const auto kept = StoreFiles::keepAside(m_filePath, Platform::Clock::now(), &why);
        if (!kept)
            return told(StoreWriteOutcome::failed, why);
        StoreFiles::printLine(QStringLiteral("Kept the unreadable activity log as %1").arg(*kept));
        break;
    }
    case LogReading::Status::partial: {
        // Only the newest entries were read; the rest, unread, goes aside whole rather than being
        // dropped unseen. The log goes on from the entries read, so this happens once.
        QString why;
        const auto kept = StoreFiles::keepAside(m_filePath, Platform::Clock::now(), &why, kKeptWholeWord);
        if (!kept)
            return told(StoreWriteOutcome::failed, why);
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
    // A lock taken from this holder meanwhile (where its holder could not be asked) means
    // another may have written since this one read: its entry must not be dropped.
    bool lost = false;
    const QByteArray bytes = Platform::Json::encodePretty(QJsonDocument(array), false);
    const auto produce = [&bytes](const Platform::PieceWriter &write) { return write(bytes); };
    const Platform::Result<> saved = Platform::saveAtomically(m_filePath, produce, lock.beforeNaming(&lost));
    if (saved)
        return told(StoreWriteOutcome::written, QString());
    return lost ? told(StoreWriteOutcome::lockLost, lock.lostText(notDone))
                : told(StoreWriteOutcome::failed, saved.text());
}

bool ActivityStore::append(const ActivityEntry &entry, QString *error, StoreWriteOutcome *outcome)
{
    return rewrite(
        [&entry](QList<ActivityEntry> &entries) {
            entries.prepend(entry);
            if (entries.size() > maxEntries)
                entries.resize(maxEntries);
        },
        QStringLiteral("the entry \"%1\" was not recorded").arg(entry.title), error, nullptr, outcome);
}

bool ActivityStore::clear(QString *error, QString *keptAs, StoreWriteOutcome *outcome)
{
    return rewrite([](QList<ActivityEntry> &entries) { entries.clear(); }, QStringLiteral("the log was not cleared"),
                   error, keptAs, outcome);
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
        }
                         .join(u','));
    }
    return lines.join(u'\n');
}

QString ActivityStore::failureNote(const QString &error)
{
    const QString note = QCoreApplication::translate("ActivityStore", "Note: The activity log could not be updated");
    return error.isEmpty() ? note + u'.' : note + QStringLiteral(": ") + error;
}
