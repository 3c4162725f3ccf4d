#pragma once

// A small source tree holding every case the skip rule and the copy must get right, shared by
// the scanner, preflight and engine tests.

#include "BackupItems.h"
#include "Models/Models.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BackupFixture {

struct Tree
{
    QString root;                  // the source folder
    QStringList copied;            // relative paths the backup copies (regular files and file links)
    QStringList counted;           // relative paths the estimate counts (regular files only)
    qint64 countedBytes = 0;
    int skippedItems = 0;          // items the skip rule passes over (hidden ones are not among them)
    QStringList neverCopied;       // relative paths that must not appear in the copy
};

inline bool put(Tree &t, const QString &rel, const QByteArray &bytes, bool counted)
{
    if (!TestFiles::write(t.root + rel, bytes))
        return false;
    if (counted) {
        t.copied << rel;
        t.counted << rel;
        t.countedBytes += bytes.size();
    } else {
        t.neverCopied << rel;
    }
    return true;
}

// Builds the tree in folder/name. The unreadable folder only keeps its secret where the test
// does not run as root (root reads it anyway, and then it is copied like any other folder).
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
    if (::geteuid() != 0) {
        ok &= TestFiles::write(t.root + "/locked/secret.txt", "unreadable");
        ok &= QFile::setPermissions(t.root + "/locked", QFileDevice::Permissions());
        t.neverCopied << "/locked/secret.txt";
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

// A small tmpfs mounted for the life of the value, where the machine allows it (root with the
// right to mount); isMounted() false otherwise, and the test skips.
class SmallDisk
{
public:
    SmallDisk(const QString &where, const QByteArray &size) : m_path(where)
    {
        QDir().mkpath(where);
        const QByteArray options = "size=" + size;
        m_mounted = ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

}
