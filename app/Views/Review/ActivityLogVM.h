#pragma once

#include "Models/ActivityEntry.h"
#include "Services/ActivityStore.h"
#include "State/LatestRequest.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

// What the activity log screen shows and does, without a widget: the log as loaded when the
// screen was built (read on the store writer, so that neither a slow drive nor a write waiting
// for the other program's lock stops the window), a filter by kind, the entries grouped by
// calendar day, a summary line, and the two things done to the stored log — clearing it (after
// asking, since it cannot be brought back) and exporting it as CSV. Days and ages are read from
// Platform::Clock.
class ActivityLogVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<ActivityEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(
        std::optional<ActivityEntry::Kind> filterKind READ filterKind WRITE setFilterKind NOTIFY filterKindChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    struct Day
    {
        QString label; // "Today", "Yesterday" or the medium date
        QList<ActivityEntry> entries;
    };

    enum class Outcome { cancelled, done, failed };
    struct Result
    {
        Outcome outcome = Outcome::cancelled;
        QString path;  // the exported file
        QString error; // why it failed
    };

    explicit ActivityLogVM(ActivityStore &store, QObject *parent = nullptr);

    const QList<ActivityEntry> &entries() const { return m_entries; }
    std::optional<ActivityEntry::Kind> filterKind() const { return m_filterKind; }
    void setFilterKind(std::optional<ActivityEntry::Kind> kind);

    // Reads the stored log afresh, on the store writer after every write asked for before it, so
    // that an entry written just before the screen was built is in the list; the entries come
    // with entriesChanged(). A newer load drops the result of one still running.
    void load();
    // Whether a load is running.
    bool isLoading() const { return m_isLoading; }
    // Whether the log held more than was read (a log another writer let grow): its older
    // entries are not in the list, and the next write keeps the whole of it aside.
    bool readInPart() const { return m_readInPart; }
    // What the screen says of a log read only in part, or of one kept aside by its clearing
    // (with the path it is kept under), and of entries the window made that are kept unwritten
    // (ActivityRecorder) when the log was read; empty otherwise.
    QString extentNote() const;

    // The entries of the chosen kind (all without a filter), in log order.
    QList<ActivityEntry> filtered() const;
    // The filtered entries by calendar day, each day where its first entry stands.
    QList<Day> grouped() const;
    // "3 actions · 1.2 GB freed total" over every loaded entry, whatever the filter.
    QString summaryLine() const;

    // "Today", "Yesterday" or the date alone, by the calendar days between the two moments.
    static QString dayLabel(const QDateTime &timestamp, const QDateTime &now);
    // The sum of the entries' byte counts, held at the ends of the 64-bit range instead of
    // wrapping round.
    static qint64 totalBytes(const QList<ActivityEntry> &entries);

    // Asks first; when agreed, empties the stored log, on the store writer so that the log's
    // lock, held by the other program, never stops the window, and then the list; clearEnded()
    // tells how it went. A log that cannot be written keeps its entries, here and on disk, and
    // the result says why. False when the user did not agree.
    bool clear(QWidget *parent);
    // Asks for a file, then reads the stored log and writes it there as CSV on the store writer,
    // replacing any file there in one step; a write that fails leaves an existing file whole and
    // says why. exportEnded() tells how it went. False when the user chose no file.
    bool exportCSV(QWidget *parent);

signals:
    void changed();
    void entriesChanged();
    void filterKindChanged();
    void isLoadingChanged();
    void clearEnded(const ActivityLogVM::Result &result);
    void exportEnded(const ActivityLogVM::Result &result);

private:
    void setEntries(const QList<ActivityEntry> &entries);
    void setLoading(bool loading);

    ActivityStore &m_store;
    LatestRequest m_loads;
    bool m_isLoading = false;
    QList<ActivityEntry> m_entries;
    bool m_readInPart = false;
    int m_keptEntries = 0; // kept unwritten when the log was read
    QString m_keptAs;      // where the clearing kept a log not read whole
    std::optional<ActivityEntry::Kind> m_filterKind;
};
