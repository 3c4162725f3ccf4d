#pragma once

#include "Models/ActivityEntry.h"

#include <QList>
#include <QString>
#include <QUrl>

// The activity log in activity.json beside the configuration: newest first, at most 500
// entries. Both programs append to it, so append() and clear() hold a lock file
// ("activity.json.lock") for their read-change-write: no entry is lost when they overlap.
// Reading needs no lock because every write replaces the file in one step. A log that cannot
// be read counts as empty. Nothing is printed about a failed write; the caller hears of it and
// the file keeps its entries.
class ActivityStore
{
public:
    static constexpr int maxEntries = 500;

    static ActivityStore &shared();

    ActivityStore();                              // the per-user data folder; creates it
    explicit ActivityStore(const QString &folder); // another folder (tests); creates it

    QUrl fileURL() const { return QUrl::fromLocalFile(m_filePath); }
    QString filePath() const { return m_filePath; }

    // The entries in file order; empty when the file is missing or does not decode.
    QList<ActivityEntry> load() const;
    QList<ActivityEntry> entries() const { return load(); }

    // Puts the entry first and keeps the newest 500. A log that does not decode is kept aside
    // as "activity.json.corrupt-<UTC stamp>" before it is replaced. False (and *error) when the
    // log could not be written (a full disk); the file then holds what it held before.
    bool append(const ActivityEntry &entry, QString *error = nullptr);
    // Leaves an empty list (the same keeping-aside and failure apply).
    bool clear(QString *error = nullptr);

    // The log as CSV: header "Timestamp,Type,Title,Detail,Items,Size", one line per entry,
    // joined by "\n" with none after the last. Commas in Title and Detail become semicolons;
    // a field holding a comma, quote or line break is quoted (RFC 4180); a Title or Detail
    // beginning with "=", "+", "-" or "@" gets a leading apostrophe so spreadsheets show it
    // as text instead of running it.
    QString exportCSV() const;

private:
    template<typename Change>
    bool rewrite(Change change, QString *error);

    QString m_filePath;
};
