#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTestData;

// The mounts that a move to the Trash meets below what it moves, one table for every program
// and screen that moves: a home folder ("~") whose Documents are backed up, a destination
// outside it ("@/Drive"), another outside folder ("@/Outside"), and the junk folder
// ~/Library/Caches/junk that the mounts are put into (or onto). A mount travels with the folder
// holding its mount point, and emptying the Trash would delete through it what it shows.
namespace MountCases {

// The files of the fixture; false when one could not be written.
bool build(const QString &home, const QString &outside);
// The folders the configuration keeps.
QString backedUp(const QString &home);
QString destination(const QString &outside);

// Adds the columns "mounts" ("bind FROM=>TO" or "tmpfs AT"), "onlyTheTableTells" (a bind of
// the same file system: only the system's mount table shows it) and "reason" (why the junk
// folder stays, with "~" and "@"; empty: it goes).
void addColumns();
// Adds one row per case, each begun by `row` with the case's name.
void addRows(const std::function<QTestData &(const char *name)> &row);

// Inside an OwnMounts trial: makes the mounts of a row.
bool mount(const QStringList &mounts, const QString &home, const QString &outside, QString *whyNot);
// A row's text with "~" and "@" spelled out.
QString expanded(const QString &text, const QString &home, const QString &outside);
// Whether every file of the fixture's Documents is still there, as it was.
bool documentsWhole(const QString &home);

}
