#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Builds small file trees for the upkeep tests from one line per entry, relative to a root:
//   "a/b.txt:10"     a file of 10 bytes (sizes above 64 KiB are made sparse, so a test can
//                    claim gigabytes without writing them)
//   "a/empty/"       a folder
//   "a/link->target" a symbolic link (the target is used as written)
// Parent folders are made as needed. Returns false (with a warning) when anything fails.
namespace FixtureTree {
bool build(const QString &root, const QStringList &entries);
bool makeFile(const QString &path, qint64 size);
}
