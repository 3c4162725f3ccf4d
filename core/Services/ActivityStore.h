#pragma once

#include "Models/ActivityEntry.h"
#include "Services/StoreWriteOutcome.h"

#include <QList>
#include <QString>

// The activity log in activity.json beside the configuration: newest first, at most 500
// entries. Both programs append to it, so append() and clear() hold a lock file
// ("activity.json.lock") for their read-change-write: no entry is lost when they overlap, and
// none is written without it.
// Reading needs no lock because every write replaces the file in one step. A log that cannot
// be read counts as empty. Nothing is printed about a failed write; the caller hears of it and
// the file keeps its entries.
//
// The log is read only as far as its newest 500 entries and its first readLimit bytes, so that a
// log another writer let grow (hundreds of thousands of entries, or one entry of many megabytes)
// opens in a bounded time and memory. A log not read whole is never overwritten: the next
// append or clear first keeps it aside whole as "activity.json.full-<UTC stamp>".
class ActivityStore
{
public:
    static constexpr int maxEntries = 500;
    // Far beyond what the cap's entries take as the system writes them (about 0.5 MB for 500), so
    // only a log written by something else reaches it.
    static constexpr qint64 readLimit = 8 * 1024 * 1024;

    static ActivityStore &shared();

    ActivityStore();                               // the per-user data folder; creates it
    explicit ActivityStore(const QString &folder); // another folder (tests); creates it

    QString filePath() const { return m_filePath; }

    // The entries in file order, the newest 500 of a longer log, and those that end within
    // readLimit bytes; empty when the file is missing or what was read does not decode.
    QList<ActivityEntry> load() const;
    QList<ActivityEntry> entries() const { return load(); }
    // load(), and whether the log held more than was read (more entries, or more bytes).
    struct Loaded
    {
        QList<ActivityEntry> entries;
        bool partial = false;
    };
    Loaded loadWithExtent() const;
    // The name a log not read whole is kept under once it is set aside, its date and time left
    // open: "<folder>/activity.json.full-<date and time>".
    QString keptWholeName() const;

    // Puts the entry first and keeps the newest 500. A log that does not decode is kept aside
    // as "activity.json.corrupt-<UTC stamp>" before it is replaced, one not read whole as
    // "activity.json.full-<UTC stamp>". False (and *error) when the
    // log could not be written (a full disk), or not under its lock (another program kept it
    // past the bound, or took it meanwhile; something that is no lock file stands at its name):
    // the file then holds what it held before, and *outcome says whether the write can be made
    // again once the lock is free.
    bool append(const ActivityEntry &entry, QString *error = nullptr, StoreWriteOutcome *outcome = nullptr);
    // Leaves an empty list (the same keeping-aside and failure apply); `keptAs`, when given,
    // gets the path a log not read whole was kept under.
    bool clear(QString *error = nullptr, QString *keptAs = nullptr, StoreWriteOutcome *outcome = nullptr);

    // The log as CSV: header "Timestamp,Type,Title,Detail,Items,Size", one line per entry,
    // joined by "\n" with none after the last. Commas in Title and Detail become semicolons;
    // a field holding a comma, quote or line break is quoted (RFC 4180); a Title or Detail
    // beginning with "=", "+", "-" or "@" gets a leading apostrophe so spreadsheets show it
    // as text instead of running it.
    QString exportCSV() const;

    // What both programs say after their work when its entry could not be added:
    // "Note: The activity log could not be updated: <error>", or with a full stop when no
    // reason is known.
    static QString failureNote(const QString &error);

private:
    template <typename Change>
    bool rewrite(Change change, const QString &notDone, QString *error, QString *keptAs, StoreWriteOutcome *outcome);

    QString m_filePath;
};
