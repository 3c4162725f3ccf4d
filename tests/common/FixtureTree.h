#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Builds small file trees for the upkeep tests from one line per entry, relative to a root:
//   "a/b.txt:10"     a file of 10 bytes (sizes above 64 KiB are made sparse, so a test can
//                    claim gigabytes without writing them)
//   "a/empty/"       a folder
//   "a/link->target" a symbolic link (the target is used as written, "%1" in it standing for
//                    the root, so a link can point at another entry by its absolute path)
//   "a/c=>a/b.txt"   a second name (hard link) for the file made before as "a/b.txt"
// In a file's or a folder's path, the four characters \xff (written "\\xff" in a C++ literal)
// stand for the single byte 0xff, so a test can make names that are not UTF-8.
// Parent folders are made as needed. Returns false (with a warning) when anything fails.
namespace FixtureTree {
bool build(const QString &root, const QStringList &entries);
bool makeFile(const QString &path, qint64 size);

// The names of a folder's entries that pass `filters`, in the order the folder lists them: the
// order a scan that keeps the listing order for equal sizes must give back.
QStringList namesInListingOrder(const QString &folder, QDir::Filters filters);
}
