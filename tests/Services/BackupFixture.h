#pragma once

// A small source tree holding every case the skip rule and the copy must get right, shared by
// the scanner, preflight and engine tests.

#include "BackupItems.h"
#include "Models/Models.h"
#include "SmallDisk.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BackupFixture {

using ::SmallDisk; // a destination that fills up

struct Tree
{
    QString root;            // the source folder
    QStringList copied;      // relative paths the backup copies (regular files and file links)
    qint64 copiedBytes = 0;  // their sizes (a link's is the length of what it points to)
    int skippedItems = 0;    // items passed over: by the skip rule, or out of reach (hidden ones not)
    QStringList unreachable; // relative paths of folders the walk cannot enter
    QStringList neverCopied; // relative paths that must not appear in the copy
};

inline bool put(Tree &t, const QString &rel, const QByteArray &bytes, bool counted)
{
    if (!TestFiles::write(t.root + rel, bytes))
        return false;
    if (counted) {
        t.copied << rel;
        t.copiedBytes += bytes.size();
    } else {
        t.neverCopied << rel;
    }
    return true;
}

// Builds the tree in folder/name. The unreadable folder only keeps its secret where permissions
// hold for the test (not for root, unless a PermissionsEnforced lives while the tree is made and
// used); otherwise it is copied like any other folder.
inline Tree make(const QString &folder, const QString &name = QStringLiteral("Documents"))
{
    Tree t;
    t.root = folder + QLatin1Char('/') + name;
    bool ok = true;
    ok &= put(t, "/report.txt", "quarterly report\n", true);
    ok &= put(t, "/Build/out.txt", "folder name in other letter case", true);
    ok &= put(t, "/Node_Modules/m.js", "kept: case differs", true);
    ok &= put(t, "/build", "a regular file named build", true);
    ok &= put(t, "/cache", "a regular file named cache", true);
    ok &= put(t, "/Fotos Sommer/Straße ü.txt", "non-ASCII name with spaces", true);
    ok &= put(t, "/sub/deep/data.bin", QByteArray(200000, 'd') + "end", true);
    ok &= put(t, "/node_modules/pkg/index.js", "skipped", false);
    ok &= put(t, "/dist/bundle.js", "skipped", false);
    ok &= put(t, "/sub/__pycache__/m.pyc", "skipped", false);
    ok &= put(t, "/Tool.app/Contents/Info.plist", "bundle", false);
    ok &= put(t, "/Installer.DMG", "disk image", false);
    ok &= put(t, "/archive.tmp", "temporary", false);
    ok &= put(t, "/lib.o", "object", false);
    t.skippedItems = 7;
    ok &= put(t, "/.git/config", "hidden folder", false);
    ok &= put(t, "/.hidden.txt", "hidden file", false);
    ok &= TestFiles::makeDir(t.root + "/empty");
    t.neverCopied << "/empty";
    ok &= QFile::link(t.root + "/Build", t.root + "/link-to-folder");
    t.neverCopied << "/link-to-folder";
    ok &= QFile::link("report.txt", t.root + "/link-to-file");
    t.copied << "/link-to-file";
    t.copiedBytes += QByteArray("report.txt").size();
    ok &= put(t, "/locked/secret.txt", "unreadable", true);
    ok &= QFile::setPermissions(t.root + "/locked", QFileDevice::Permissions());
    const QByteArray locked = QFile::encodeName(t.root + "/locked");
    if (::faccessat(AT_FDCWD, locked.constData(), R_OK | X_OK, AT_EACCESS) != 0) {
        t.copied.removeAll("/locked/secret.txt");
        t.copiedBytes -= QByteArray("unreadable").size();
        t.neverCopied << "/locked/secret.txt";
        t.unreachable << "/locked";
        t.skippedItems += 1;
    }
    if (!ok)
        t.root.clear();
    return t;
}

inline void unlock(const Tree &t)
{
    QFile::setPermissions(t.root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Every file below folder, as relative paths; hidden ones included.
inline QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}

}
