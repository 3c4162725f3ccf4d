/*
 * Holds the activity log screen's state and runs its reads and writes of the store on
 * StoreWriter's shared queue, each task capturing a copy of m_store. load() posts a read whose
 * result, delivered through m_loads, sets the entries, the partial-read flag and the count of
 * entries kept unwritten; filtered(), grouped(), summaryLine() and extentNote() are computed
 * afresh from those fields on each call. clear() and exportCSV() ask through DialogProvider first,
 * then post their work and report back through a QFutureWatcher parented to this object, which is
 * deleted later once it has finished. changed() follows each state change the screen redraws for.
 */
#include "Views/Review/ActivityLogVM.h"

#include "Components/DialogProvider.h"
#include "Platform/Files/AtomicSave.h"
#include "Platform/System/Clock.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/DateText.h"
#include "Platform/Walks/ByteSum.h"
#include "Services/ActivityStore.h"
#include "State/ActivityRecorder.h"
#include "State/StoreWriter.h"

#include <QFutureWatcher>
#include <QHash>

ActivityLogVM::ActivityLogVM(ActivityStore &store, QObject *parent) : QObject(parent), m_store(store) { }

void ActivityLogVM::setFilterKind(std::optional<ActivityEntry::Kind> kind)
{
    // Choosing the filter already in force announces nothing.
    if (m_filterKind == kind)
        return;
    m_filterKind = kind;
    emit filterKindChanged();
    emit changed();
}

void ActivityLogVM::load()
{
    // A copy of the store (it is its file's path), so that a read still waiting never reaches
    // one that is gone.
    m_loads.deliver(
        this, StoreWriter::shared().post([store = m_store] {
            // Counted where the log is read: an entry is either kept or in what was read.
            const int kept = ActivityRecorder::keptCount();
            // The kept count is taken on the same queue as the read, so an entry is counted in one
            // of the two and never in both.
            return std::pair(store.loadWithExtent(), kept);
        }),
        [this](const std::pair<ActivityStore::Loaded, int> &read) {
            const ActivityStore::Loaded &loaded = read.first;
            m_keptEntries = read.second;
            m_readInPart = loaded.partial;
            // A fresh read replaces the note of a log a clearing kept aside.
            m_keptAs.clear();
            // Set directly instead of through setLoading, so that changed() is emitted once, by
            // setEntries, with the flag and the entries both already new.
            m_isLoading = false;
            emit isLoadingChanged();
            setEntries(loaded.entries);
        },
        [this] { setLoading(false); });
    setLoading(true);
}

void ActivityLogVM::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
    emit changed();
}

QString ActivityLogVM::extentNote() const
{
    QString note;
    // Example: a partial read with 2 entries kept unwritten gives the "Older activity" sentence, a
    // space, then "2 entries are not written yet: ...".
    if (m_readInPart)
        note = tr("Older activity was not read: the log is too long to read whole. It is kept whole as "
                  "\"%1\" the next time the log is written.")
                   .arg(m_store.keptWholeName());
    else if (!m_keptAs.isEmpty())
        note = tr("The whole earlier log, too long to read, is kept as \"%1\".").arg(m_keptAs);
    if (m_keptEntries > 0) {
        const QString kept =
            m_keptEntries == 1 ? tr("1 entry is not written yet: Sorvane writes it as soon as the log can be written.")
                               : tr("%1 entries are not written yet: Sorvane writes them as soon as the log can be "
                                    "written.")
                                     .arg(m_keptEntries);
        note = note.isEmpty() ? kept : note + u' ' + kept;
    }
    return note;
}

void ActivityLogVM::setEntries(const QList<ActivityEntry> &entries)
{
    m_entries = entries;
    emit entriesChanged();
    emit changed();
}

QList<ActivityEntry> ActivityLogVM::filtered() const
{
    // Without a filter every loaded entry is returned as it stands.
    if (!m_filterKind)
        return m_entries;
    QList<ActivityEntry> out;
    for (const ActivityEntry &entry : m_entries)
        if (entry.kind == *m_filterKind)
            out.append(entry);
    return out;
}

QString ActivityLogVM::dayLabel(const QDateTime &timestamp, const QDateTime &now)
{
    const qint64 days = Platform::Clock::calendarDaysBetween(timestamp, now);
    // The count is in calendar days, not 24-hour spans: an entry late yesterday is "Yesterday"
    // even a few minutes later.
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    // The date as the clock's calendar has it, written at midday so that no time zone of the
    // formatter moves it to a neighbouring day.
    const QDate date = timestamp.toTimeZone(Platform::Clock::timeZone()).date();
    return Platform::DateText::mediumDate(QDateTime(date, QTime(12, 0)));
}

QList<ActivityLogVM::Day> ActivityLogVM::grouped() const
{
    const QDateTime now = Platform::Clock::now();
    QList<Day> days;
    // Maps each label to its index in days, so entries of one day are gathered under the day's
    // first entry even when other days stand between them.
    QHash<QString, qsizetype> at;
    for (const ActivityEntry &entry : filtered()) {
        const QString label = dayLabel(entry.timestamp, now);
        const auto found = at.constFind(label);
        if (found != at.constEnd()) {
            days[*found].entries.append(entry);
            continue;
        }
        at.insert(label, days.size());
        days.append(Day{label, {entry}});
    }
    return days;
}

qint64 ActivityLogVM::totalBytes(const QList<ActivityEntry> &entries)
{
    qint64 total = 0;
    for (const ActivityEntry &entry : entries)
        total = ByteSum::add(total, entry.bytesAffected);
    return total;
}

QString ActivityLogVM::summaryLine() const
{
    // Empty and loading means not read yet; empty and read in part means there was activity but
    // none of it was read.
    if (m_entries.isEmpty() && isLoading())
        return QString(); // nothing said of a log not read yet
    if (m_entries.isEmpty())
        return m_readInPart ? QStringLiteral("No actions read") : QStringLiteral("No actions recorded");
    const qsizetype count = m_entries.size();
    // Example: 3 entries give "3 actions · … freed total"; 1 entry drops the "s".
    return QStringLiteral("%1 action%2 \u00B7 %3 freed total")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"))
        .arg(Platform::formatByteCount(totalBytes(m_entries)));
}

bool ActivityLogVM::clear(QWidget *parent)
{
    AppPlatform::ConfirmationRequest request;
    request.title = tr("Clear the activity log?");
    request.message = tr("Every recorded action is removed from the log. This cannot be undone.");
    request.choices = {tr("Clear")};
    // A refusal changes nothing and starts no work.
    if (!AppPlatform::DialogProvider::current().runConfirmation(request, parent))
        return false;
    struct Cleared
    {
        bool done = false;
        QString error;
        QString keptAs;
    };
    auto *watcher = new QFutureWatcher<Cleared>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        // With no result ready, the default Cleared reports failure with an empty error.
        const Cleared cleared = watcher->future().isResultReadyAt(0) ? watcher->result() : Cleared();
        Result result;
        result.error = cleared.error;
        result.outcome = cleared.done ? Outcome::done : Outcome::failed;
        // Only a done clear resets the partial flag, takes the kept-aside name and empties the
        // list; a failed one leaves the entries in place.
        if (cleared.done) {
            m_readInPart = false;
            m_keptAs = cleared.keptAs;
            setEntries({});
        }
        emit clearEnded(result);
    });
    // A copy of the store (it is its file's path), so that a clear still waiting never reaches
    // one that is gone.
    watcher->setFuture(StoreWriter::shared().post([store = m_store]() mutable {
        Cleared cleared;
        cleared.done = store.clear(&cleared.error, &cleared.keptAs);
        return cleared;
    }));
    return true;
}

bool ActivityLogVM::exportCSV(QWidget *parent)
{
    AppPlatform::SavePanelRequest request;
    request.defaultName = QStringLiteral("Sorvane-Activity.csv");
    request.nameFilters = {tr("Comma-separated text (*.csv)")};
    const std::optional<QUrl> url = AppPlatform::DialogProvider::current().runSavePanel(request, parent);
    // Returns false, the same as a refusal, when the panel gives no file or an empty URL.
    if (!url || url->isEmpty())
        return false;
    Result refused;
    refused.path = url->toLocalFile();
    // A file was chosen but cannot be written here, so the failure is reported through exportEnded
    // and true is returned.
    if (!url->isLocalFile() || refused.path.isEmpty()) {
        refused.outcome = Outcome::failed;
        refused.error = tr("Only a file on this computer can be written.");
        emit exportEnded(refused);
        return true;
    }
    auto *watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path = refused.path] {
        watcher->deleteLater();
        Result result;
        // A future that ends without a result is reported as a stopped export for the chosen path.
        if (watcher->future().isResultReadyAt(0))
            result = watcher->result();
        else
            result = Result{Outcome::failed, path, tr("The export was stopped.")};
        emit exportEnded(result);
    });
    // What is stored, not what is shown: every entry whatever the filter, and those written
    // since the screen was built, up to the last write asked for before the export.
    watcher->setFuture(StoreWriter::shared().post([store = m_store, path = refused.path] {
        Result result;
        result.path = path;
        const QByteArray csv = store.exportCSV().toUtf8();
        const Platform::Result<> saved = Platform::saveAtomically(path, csv);
        // The outcome and error come from the atomic save; the path is filled in either way, for
        // the message that names the file.
        result.outcome = saved ? Outcome::done : Outcome::failed;
        result.error = saved.text();
        return result;
    }));
    return true;
}
