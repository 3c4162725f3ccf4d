/*
 * Holds the mount table shared by the tests that move to the Trash. build writes the fixture, and
 * addColumns and addRows fill a QTest data table. mount makes a row's mounts after expanded has
 * turned "~" into the home and "@" into the outside folder. documentsWhole then checks that the
 * backed-up files still hold what build wrote, so a move that deleted through a mount shows.
 */
#include "MountCases.h"

#include "OwnMounts.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

namespace MountCases {

namespace {

// build writes these and documentsWhole compares against them, so both rely on the same values.
const QByteArray kThesis = "the thesis";
const QByteArray kNotes = "notes";

}

bool build(const QString &home, const QString &outside)
{
    return TestFiles::write(home + "/Documents/thesis.txt", kThesis)
           && TestFiles::write(home + "/Documents/sub/notes.txt", kNotes)
           && TestFiles::write(home + "/Library/Caches/junk/cache.db", QByteArray(1000, 'c'))
           && TestFiles::write(outside + "/Drive/Sorvane/run.txt", "a run")
           && TestFiles::write(outside + "/Outside/keep.txt", "kept outside");
}

QString backedUp(const QString &home)
{
    return home + "/Documents";
}

QString destination(const QString &outside)
{
    return outside + "/Drive";
}

void addColumns()
{
    QTest::addColumn<QStringList>("mounts");
    QTest::addColumn<bool>("onlyTheTableTells");
    QTest::addColumn<QString>("reason");
}

void addRows(const std::function<QTestData &(const char *name)> &row)
{
    const QString junk = "~/Library/Caches/junk";
    // Shared by the rows where a bind shows ~/Documents itself inside the junk folder.
    const QString documentsShown = "a mount point where \"~/Documents\", a folder that is backed up, is also shown.";
    const auto generic = [](const QString &point) {
        return "it holds \"" + point
               + "\", a mount point: what is mounted there is not part of it, and emptying the "
                 "Trash would delete it.";
    };
    // Binds inside the junk folder expect onlyTheTableTells true; the tmpfs rows and the bind
    // outside the junk folder expect false.
    row("a bind of a backed-up folder") << QStringList{"bind ~/Documents=>" + junk + "/docs"} << true
                                        << "it holds \"" + junk + "/docs\", " + documentsShown;
    row("a bind of a folder inside it")
        << QStringList{"bind ~/Documents/sub=>" + junk + "/docs"} << true
        << "it holds \"" + junk
               + "/docs\", a mount point where a part of \"~/Documents\", a folder that is backed up, is also shown.";
    row("a bind of the destination") << QStringList{"bind @/Drive=>" + junk + "/drive"} << true
                                     << "it holds \"" + junk
                                            + "/drive\", a mount point where the backup destination \"@/Drive\" is "
                                              "also shown.";
    row("a bind of an outside folder") << QStringList{"bind @/Outside=>" + junk + "/out"} << true
                                       << generic(junk + "/out");
    row("a small disk") << QStringList{"tmpfs " + junk + "/disk"} << false << generic(junk + "/disk");
    row("nested binds") << QStringList{"bind @/Outside=>" + junk + "/out", "bind ~/Documents=>" + junk + "/out/docs"}
                        << true << "it holds \"" + junk + "/out/docs\", " + documentsShown;
    // Made through another view of the Caches: here the folder is no mount point, yet the
    // mount travels with it.
    row("a bind made in a folder reached through a bind")
        << QStringList{"bind ~/Library/Caches=>@/view", "bind ~/Documents=>@/view/junk/docs"} << true
        << "it holds \"@/view/junk/docs\", " + documentsShown;
    row("the folder itself is a mount point")
        << QStringList{"tmpfs " + junk} << false << "it is a mount point: what is mounted there is not part of it.";
    // The bind lands outside the junk folder, so the reason is empty and the folder goes.
    row("a mount elsewhere") << QStringList{"bind ~/Documents=>~/Elsewhere/docs"} << false << QString();
}

bool mount(const QStringList &mounts, const QString &home, const QString &outside, QString *whyNot)
{
    for (const QString &spelled : mounts) {
        const QString kind = spelled.section(u' ', 0, 0);
        const QString what = expanded(spelled.section(u' ', 1), home, outside);
        // For a bind the mount point is the text after "=>", such as
        // "/h/Library/Caches/junk/docs"; a tmpfs mounts at the whole text.
        const QString at = kind == u"bind" ? what.section("=>", 1) : what;
        if (!QDir().mkpath(at)) {
            *whyNot = "cannot make " + at;
            return false;
        }
        // A small disk over the junk folder shows the junk's files again, for the scan to list.
        const bool mounted = kind == u"bind" ? OwnMounts::bind(what.section("=>", 0, 0), at, whyNot)
                                             : OwnMounts::mountSmallDisk(at, whyNot)
                                                   && TestFiles::write(at + "/cache.db", QByteArray(1000, 'c'));
        // Mounts made before a failing one stay in place.
        if (!mounted)
            return false;
    }
    return true;
}

QString expanded(const QString &text, const QString &home, const QString &outside)
{
    QString out = text;
    // Every '~' and '@' is replaced wherever it stands: with home "/h", "~/Documents=>~/x" becomes
    // "/h/Documents=>/h/x".
    out.replace(u'~', home);
    out.replace(u'@', outside);
    return out;
}

bool documentsWhole(const QString &home)
{
    // True only when both files read back exactly as build wrote them.
    return TestFiles::read(home + "/Documents/thesis.txt") == kThesis
           && TestFiles::read(home + "/Documents/sub/notes.txt") == kNotes;
}

}
