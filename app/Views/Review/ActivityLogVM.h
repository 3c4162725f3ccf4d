#pragma once

#include "Models/ActivityEntry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ActivityStore;
class QWidget;

// What the activity log screen shows and does, without a widget: the log as loaded when the
// screen was built, a filter by kind, the entries grouped by calendar day, a summary line, and
// the two things done to the stored log — clearing it (after asking, since it cannot be brought
// back) and exporting it as CSV. Days and ages are read from Platform::Clock.
class ActivityLogVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<ActivityEntry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(
        std::optional<ActivityEntry::Kind> filterKind READ filterKind WRITE setFilterKind NOTIFY filterKindChanged)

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

    // Reads the stored log afresh.
    void load();
    // Whether the log held more than was read (a log another writer let grow): its older
    // entries are not in the list, and the next write keeps the whole of it aside.
    bool readInPart() const { return m_readInPart; }
    // What the screen says of a log read only in part, or of one kept aside by its clearing
    // (with the path it is kept under); empty otherwise.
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
    // Asks for a file and writes the stored log to it as CSV, replacing any file there in one
    // step; a write that fails leaves an existing file whole and says why.
    Result exportCSV(QWidget *parent);

signals:
    void changed();
    void entriesChanged();
    void filterKindChanged();
    void clearEnded(const ActivityLogVM::Result &result);

private:
    void setEntries(const QList<ActivityEntry> &entries);

    ActivityStore &m_store;
    QList<ActivityEntry> m_entries;
    bool m_readInPart = false;
    QString m_keptAs; // where the clearing kept a log not read whole
    std::optional<ActivityEntry::Kind> m_filterKind;
};
