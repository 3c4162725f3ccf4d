/*
 * Tests AppScanner: how it finds application bundles in the folders given to
 * Platform::setApplicationFolders, how it reads each bundle's Info.plist into an AppInfo, how it
 * keeps one entry per bundle across links and bind mounts, and how it reads usage facts from an
 * external metadata lister. Shell scripts stand in for that lister. Before each test, init
 * rebuilds an empty temporary tree with three application folders and points the lister at a
 * missing program, and cleanup puts the defaults back. The helpers build Info.plist maps, write
 * the lister's answers and run the asynchronous scan to its end.
 */
#include "Services/AppScanner.h"

#include "Platform/Files/LinuxCalls.h"
#include "Platform/Json/PropertyList.h"
#include "Platform/System/ApplicationFolders.h"
#include "Platform/System/MetadataLister.h"

#include "AppBundle.h"
#include "BinaryPropertyList.h"
#include "OwnMounts.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Platform::PropertyListFormat;

namespace {

// Builds the smallest Info.plist these tests need: an identifier and the short version "1.0".
// CFBundleName is added only for a non-empty name, so the key is left out rather than stored as an
// empty string.
QVariantMap info(const QString &bundleID, const QString &name = {})
{
    QVariantMap map{{"CFBundleIdentifier", bundleID}, {"CFBundleShortVersionString", "1.0"}};
    if (!name.isEmpty())
        map.insert("CFBundleName", name);
    return map;
}

// A stand-in for the metadata lister: prints the answer stored for the bundle's name in
// `answers`, as the real lister prints its key = value lines, and nothing for other bundles.
QString answeringLister(const QString &folder)
{
    // The script below looks up its answers in this folder, so the folder must exist before any
    // answer is written.
    QDir().mkpath(folder + "/answers");
    // The loop leaves the last argument, the bundle path, in $last. The script then prints
    // answers/<bundle basename>.txt if that file exists. It always exits 0, so a bundle with no
    // answer gives empty output rather than a failing lister.
    return TestFiles::writeScript(folder + "/lister", "for last; do :; done\n"
                                                      "f='"
                                                          + folder.toUtf8()
                                                          + "/answers/'$(basename \"$last\").txt\n"
                                                            "[ -f \"$f\" ] && cat \"$f\"\nexit 0");
}

// The file name must match the one the script builds from the bundle's basename, for example
// "Some.app" gives answers/Some.app.txt. If the file cannot be opened, nothing is written and the
// lister prints nothing for that bundle.
void answer(const QString &folder, const QString &bundleName, const QByteArray &lines)
{
    QFile file(folder + "/answers/" + bundleName + ".txt");
    if (file.open(QIODevice::WriteOnly))
        file.write(lines);
}

// Writes the three attributes in the lister's "key = value" form. Each date is turned into UTC
// first, so the offset is always +0000: 2025-06-02 03:04:05 UTC prints as "2025-06-02 03:04:05
// +0000". An invalid date prints as "(null)", which readsUsageFacts shows is read back as no date.
QByteArray mdlsLines(const QDateTime &lastUsed, qint64 uses, const QDateTime &added)
{
    const auto date = [](const QDateTime &d) {
        return d.isValid() ? d.toUTC().toString("yyyy-MM-dd HH:mm:ss").toUtf8() + " +0000" : QByteArray("(null)");
    };
    return "kMDItemDateAdded    = " + date(added)
           + "\n"
             "kMDItemLastUsedDate = "
           + date(lastUsed)
           + "\n"
             "kMDItemUseCount     = "
           + QByteArray::number(uses) + "\n";
}

// AppScanner::scan returns a QFuture. This helper blocks until it is finished so that each test
// can check a plain list.
QList<AppInfo> runScan()
{
    QFuture<QList<AppInfo>> future = AppScanner::scan();
    future.waitForFinished();
    return future.result();
}

} // namespace

// Each test runs against its own tree under m_root. TestHome supplies the home path that the
// default user folder is built from (see defaultFolders).
class tst_AppScanner : public QObject
{
    Q_OBJECT

    TestHome m_home;
    // Holds the three application folders and every fake lister, answer file and log the tests
    // write.
    QTemporaryDir m_root;
    QString m_apps, m_utilities, m_userApps;

private slots:
    // Removing and recreating the root makes every test start from an empty tree. Creating the
    // Utilities folder also creates Applications above it.
    void init()
    {
        QVERIFY(m_root.isValid());
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
        m_apps = m_root.filePath("Applications");
        m_utilities = m_root.filePath("Applications/Utilities");
        m_userApps = m_root.filePath("home/Applications");
        QDir().mkpath(m_utilities);
        QDir().mkpath(m_userApps);
        Platform::setApplicationFolders({m_apps, m_utilities, m_userApps});
        // A lister path that does not exist means tests that set no lister of their own get no
        // usage facts. findsAndReadsBundles depends on that.
        Platform::setMetadataListerProgram(m_root.filePath("no-such-lister"));
    }
    // Resets the settings the tests change. An empty folder list brings back the default folders,
    // as defaultFolders checks.
    void cleanup()
    {
        Platform::setApplicationFolders({});
        Platform::setMetadataListerProgram({});
        Platform::setMetadataListerTimeoutMs(0);
    }

    // With no folders set, the defaults are the two system folders and the Applications folder
    // under the test's home.
    void defaultFolders()
    {
        Platform::setApplicationFolders({});
        QCOMPARE(Platform::applicationFolders(),
                 (QStringList{"/Applications", "/Applications/Utilities", m_home.path() + "/Applications"}));
    }

    // Folders that do not exist, and a folder holding only a plain file without the .app suffix,
    // both give an empty result rather than an error.
    void emptyWhenNothingToList()
    {
        Platform::setApplicationFolders({m_root.filePath("missing"), m_root.filePath("also-missing")});
        QVERIFY(runScan().isEmpty());
        Platform::setApplicationFolders({m_apps});
        QVERIFY(QFile(m_apps + "/readme.txt").open(QIODevice::WriteOnly));
        QVERIFY(runScan().isEmpty());
    }

    // Which bundles are found, which are dropped, and what their records say.
    void findsAndReadsBundles()
    {
        // Short version 2.1 is the version expected below. CFBundleDisplayName is preferred over
        // CFBundleName for the name.
        QVERIFY(makeBundle(m_apps + "/Pixel.app", {{"CFBundleIdentifier", "com.example.pixel"},
                                                   {"CFBundleDisplayName", "Pixel Editor"},
                                                   {"CFBundleName", "Pixel"},
                                                   {"CFBundleShortVersionString", "2.1"},
                                                   {"CFBundleVersion", "210"}}));
        // A binary Info.plist is read as well. Having no short version leaves the version empty.
        QVERIFY(makeBundle(m_apps + "/Binary.app",
                           {{"CFBundleIdentifier", "com.example.binary"}, {"CFBundleName", "Binary Tool"}},
                           PropertyListFormat::binary));
        // With no name keys, the name falls back to the folder's name without ".app", keeping the
        // inner dot: "Name.Less".
        QVERIFY(makeBundle(m_apps + "/Name.Less.app", {{"CFBundleIdentifier", "com.example.nameless"}}));
        // An empty display name is taken as it is, giving an empty name, and does not fall back to
        // CFBundleName.
        QVERIFY(makeBundle(m_apps + "/Blank.app", {{"CFBundleIdentifier", "com.example.blank"},
                                                   {"CFBundleDisplayName", ""},
                                                   {"CFBundleName", "Not Used"}}));
        // A display name that is a number is passed over for CFBundleName, and a numeric short
        // version gives an empty version.
        QVERIFY(makeBundle(m_apps + "/NumberName.app", {{"CFBundleIdentifier", "com.example.number"},
                                                        {"CFBundleDisplayName", 5},
                                                        {"CFBundleName", "Number Name"},
                                                        {"CFBundleShortVersionString", 3}}));
        // The entries from here on are left out of the result: no identifier, a numeric
        // identifier, an unparseable plist, a plain file, an upper-case suffix, a hidden name and
        // a bundle one folder deeper.
        QVERIFY(makeBundle(m_apps + "/NoID.app", {{"CFBundleName", "No ID"}}));
        QVERIFY(makeBundle(m_apps + "/NumberID.app", {{"CFBundleIdentifier", 42}}));
        QVERIFY(TestFiles::write(m_apps + "/Broken.app/Contents/Info.plist", "not a plist"));
        QVERIFY(TestFiles::write(m_apps + "/File.app", "a plain file"));
        QVERIFY(makeBundle(m_apps + "/Shout.APP", info("com.example.shout")));
        QVERIFY(makeBundle(m_apps + "/.Hidden.app", info("com.example.hidden")));
        QVERIFY(makeBundle(m_apps + "/Games/Deep.app", info("com.example.deep")));
        QVERIFY(makeBundle(m_utilities + "/Console.app", info("com.example.console", "Console")));
        // A link in the user's folder to an application already found, and a real copy.
        QVERIFY(QFile::link(m_apps + "/Pixel.app", m_userApps + "/Pixel.app"));
        // Shares Pixel's identifier but lies at its own path, so it is still listed. Entries are
        // told apart by where they lie, not by identifier.
        QVERIFY(makeBundle(m_userApps + "/PixelCopy.app",
                           {{"CFBundleIdentifier", "com.example.pixel"}, {"CFBundleName", "Pixel Copy"}}));

        // Keying by local path lets QMap's sorted keys be compared whatever order the scan
        // returns. The pointers stay valid because apps is const and outlives the map.
        const QList<AppInfo> apps = runScan();
        QMap<QString, const AppInfo *> byPath;
        for (const AppInfo &app : apps)
            byPath.insert(app.url().toLocalFile(), &app);
        // The link userApps/Pixel.app is absent because the bundle it leads to is already listed
        // from m_apps.
        QCOMPARE(byPath.keys(), (QStringList{m_apps + "/Binary.app", m_apps + "/Blank.app", m_apps + "/Name.Less.app",
                                             m_apps + "/NumberName.app", m_apps + "/Pixel.app",
                                             m_utilities + "/Console.app", m_userApps + "/PixelCopy.app"}));

        const AppInfo &pixel = *byPath[m_apps + "/Pixel.app"];
        QCOMPARE(pixel.name(), QStringLiteral("Pixel Editor"));
        QCOMPARE(pixel.bundleID(), QStringLiteral("com.example.pixel"));
        QCOMPARE(pixel.version(), QStringLiteral("2.1"));
        QCOMPARE(byPath[m_apps + "/Binary.app"]->name(), QStringLiteral("Binary Tool"));
        QCOMPARE(byPath[m_apps + "/Binary.app"]->version(), QString());
        QCOMPARE(byPath[m_apps + "/Name.Less.app"]->name(), QStringLiteral("Name.Less"));
        QCOMPARE(byPath[m_apps + "/Blank.app"]->name(), QString());
        QCOMPARE(byPath[m_apps + "/NumberName.app"]->name(), QStringLiteral("Number Name"));
        QCOMPARE(byPath[m_apps + "/NumberName.app"]->version(), QString());

        // Without a lister nothing is known about use, so every application reads as unused.
        for (const AppInfo &app : apps) {
            QCOMPARE(app.useCount(), qint64(0));
            QVERIFY(!app.lastUsedDate() && !app.dateAdded());
            QCOMPARE(app.usageCategory(), AppInfo::UsageCategory::forgotten);
            QCOMPARE(app.usageDescription(), QStringLiteral("Never opened."));
        }
        // Every entry gets its own id: a duplicate would make the set smaller than the list.
        QSet<QUuid> ids;
        for (const AppInfo &app : apps)
            ids.insert(app.id());
        QCOMPARE(ids.size(), apps.size());
    }

    // One entry per bundle however many links lead to it, and always the bundle where it lies:
    // a link listed in its place would take the bundle's leftovers on removal while the bundle
    // stayed. A link is listed only for a bundle that no application folder holds, once.
    // Entries are relative to the test's root: "path" is a bundle, "path->target" a link
    // ("%1" standing for the root); listed paths are relative to the root too.
    void linksNeverHideTheirBundle_data()
    {
        // Each row creates its entries in order. A "->" row is a link to its right-hand side,
        // where a relative target resolves from the link's own folder.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("a link named before its bundle in the same folder")
            << QStringList{"home/Applications/Zed.app", "home/Applications/Alias.app->Zed.app"}
            << QStringList{"home/Applications/Zed.app"};
        QTest::newRow("a link in the first folder to a bundle in the last")
            << QStringList{"home/Applications/Zed.app", "Applications/Zed.app->%1/home/Applications/Zed.app"}
            << QStringList{"home/Applications/Zed.app"};
        QTest::newRow("a link in the last folder to a bundle in the first")
            << QStringList{"Applications/Zed.app", "home/Applications/Zed.app->%1/Applications/Zed.app"}
            << QStringList{"Applications/Zed.app"};
        QTest::newRow("a link to a link to the bundle")
            << QStringList{"home/Applications/Zed.app", "home/Applications/A.app->B.app",
                           "home/Applications/B.app->Zed.app"}
            << QStringList{"home/Applications/Zed.app"};
        QTest::newRow("a link to a bundle outside the application folders")
            << QStringList{"elsewhere/Zed.app", "home/Applications/Zed.app->%1/elsewhere/Zed.app"}
            << QStringList{"home/Applications/Zed.app"};
        // Only one of the two links, Applications/A.app, is listed for the outside bundle.
        QTest::newRow("two links to one bundle outside")
            << QStringList{"elsewhere/Zed.app", "home/Applications/B.app->%1/elsewhere/Zed.app",
                           "Applications/A.app->%1/elsewhere/Zed.app"}
            << QStringList{"Applications/A.app"};
        QTest::newRow("a link to a bundle in a subfolder")
            << QStringList{"Applications/Games/Zed.app", "home/Applications/Zed.app->%1/Applications/Games/Zed.app"}
            << QStringList{"home/Applications/Zed.app"};
        // A link with an .app name that leads to a plain folder is not a bundle, so only the real
        // Zed.app is listed.
        QTest::newRow("a link to a folder holding the bundle's folder")
            << QStringList{"Applications/Zed.app", "home/Applications/Apps.app->%1/Applications"}
            << QStringList{"Applications/Zed.app"};
        // Links that loop or lead nowhere give no entry, and the scan must still end.
        QTest::newRow("a link to itself") << QStringList{"home/Applications/Loop.app->Loop.app"} << QStringList{};
        QTest::newRow("two links leading to each other")
            << QStringList{"home/Applications/A.app->B.app", "home/Applications/B.app->A.app"} << QStringList{};
        QTest::newRow("a link to nothing")
            << QStringList{"home/Applications/Gone.app->%1/nowhere/Gone.app"} << QStringList{};
    }
    void linksNeverHideTheirBundle()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, listed);
        const QString root = m_root.path();
        for (const QString &entry : std::as_const(entries)) {
            // The part before "->" is the entry's path. The part after it is the link target, with
            // %1 replaced by the root.
            const QString path = root + "/" + entry.section("->", 0, 0);
            if (entry.contains("->"))
                QVERIFY(QFile::link(entry.section("->", 1).arg(root), path));
            else
                QVERIFY(makeBundle(path, info("com.example.zed", "Zed")));
        }
        QStringList found;
        for (const AppInfo &app : runScan()) {
            // Strips the root and its slash: with root "/tmp/x", "/tmp/x/Applications/Zed.app"
            // becomes "Applications/Zed.app".
            found << app.url().toLocalFile().mid(root.size() + 1);
            // Every bundle made here carries this identifier, so any other value would mean
            // something other than a Zed bundle was listed.
            QCOMPARE(app.bundleID(), QStringLiteral("com.example.zed"));
        }
        // Sorting makes the comparison independent of the scan's order.
        found.sort();
        QCOMPARE(found, listed);
    }

    // A bundle shown again beside itself by a bind mount is listed where it really lies, whatever
    // the names' order; shown only at a mount point, it is listed there.
    void mountsNeverHideTheirBundle_data()
    {
        // mountPoint is an empty folder onto which the bundle is bind-mounted, and listed is the
        // one path expected back.
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("listed");
        QTest::newRow("bound beside it, named first") << "Applications/Zed.app"
                                                      << "Applications/Alias.app"
                                                      << "Applications/Zed.app";
        QTest::newRow("bound into an earlier folder") << "home/Applications/Zed.app"
                                                      << "Applications/Zed.app"
                                                      << "home/Applications/Zed.app";
        QTest::newRow("kept outside the folders") << "elsewhere/Zed.app"
                                                  << "Applications/Zed.app"
                                                  << "Applications/Zed.app";
    }
    void mountsNeverHideTheirBundle()
    {
        QFETCH(QString, bundle);
        QFETCH(QString, mountPoint);
        QFETCH(QString, listed);
        // The skip message gives the reason: without the system's mount table, this case cannot be
        // checked.
        if (!SORVANE_LINUX_CALLS)
            QSKIP("without the system's mount table, a bind mount of the same disk cannot be told");
        const QString root = m_root.path();
        QVERIFY(makeBundle(root + "/" + bundle, info("com.example.zed", "Zed")));
        // A bind mount needs an existing folder at its mount point.
        QVERIFY(QDir().mkpath(root + "/" + mountPoint));
        // Only the listing runs in the trial's process: it starts no thread.
        const OwnMounts trial([&](QString *whyNot) {
            // If binding fails, the lambda returns nothing and leaves the reason in whyNot, which
            // the checks below report.
            if (!OwnMounts::bind(root + "/" + bundle, root + "/" + mountPoint, whyNot))
                return QByteArray();
            QStringList found;
            // candidates() only lists the bundle URLs without reading them. The paths are joined
            // with '|' so that a single byte string carries the whole listing back as the trial's
            // answer.
            for (const QUrl &url : AppScanner::candidates())
                found << url.toLocalFile().mid(root.size() + 1);
            return found.join(u'|').toUtf8();
        });
        // A skipped trial carries its reason in whyNot. Any outcome other than answered fails with
        // that reason.
        if (trial.outcome() == OwnMounts::Outcome::skipped)
            QSKIP(qPrintable(trial.whyNot()));
        QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
        QCOMPARE(QString::fromUtf8(trial.answer()), listed);
    }

    void readsUsageFacts_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<qint64>("uses");
        QTest::addColumn<QDateTime>("lastUsed");
        QTest::addColumn<QDateTime>("added");

        // Expected instants in UTC, which every row's dates must come back as.
        const QDateTime used(QDate(2026, 12, 1), QTime(9, 30, 0), Qt::UTC);
        const QDateTime added(QDate(2025, 6, 2), QTime(3, 4, 5), Qt::UTC);
        QTest::newRow("three attributes") << QByteArray("kMDItemDateAdded    = 2025-06-02 03:04:05 +0000\n"
                                                        "kMDItemLastUsedDate = 2026-12-01 09:30:00 +0000\n"
                                                        "kMDItemUseCount     = 42\n")
                                          << qint64(42) << used << added;
        // 20:04:05 at -0700 is 03:04:05 UTC on the next day, and 11:30:00.250 at +0200 is
        // 09:30:00.250 UTC, hence used plus 250 ms. With no count line, the count is 0.
        QTest::newRow("offsets and fractions") << QByteArray("kMDItemDateAdded = 2025-06-01 20:04:05 -0700\n"
                                                             "kMDItemLastUsedDate = 2026-12-01 11:30:00.250000 +0200\n")
                                               << qint64(0) << used.addMSecs(250) << added;
        QTest::newRow("null values") << QByteArray(
            "kMDItemDateAdded = (null)\nkMDItemLastUsedDate = (null)\nkMDItemUseCount = (null)\n")
                                     << qint64(0) << QDateTime() << QDateTime();
        // Spaces and a tab around the value and a leading plus sign are accepted. The second
        // count, 8, replaces the first, 3. The lines inside a "( ... )" list are not read as
        // attributes even though one holds an equals sign.
        QTest::newRow("signed count, later line wins, list lines skipped")
            << QByteArray("kMDItemUseCount = 3\nkMDItemUseCount   =   +8\t\nkMDItemList = (\n    \"a = b\"\n)\n")
            << qint64(8) << QDateTime() << QDateTime();
        // A count with trailing letters, or one too large for qint64, is read as 0 rather than
        // partly parsed or clamped.
        QTest::newRow("count that is not an integer")
            << QByteArray("kMDItemUseCount = 12abc\n") << qint64(0) << QDateTime() << QDateTime();
        QTest::newRow("count beyond 64 bits")
            << QByteArray("kMDItemUseCount = 99999999999999999999\n") << qint64(0) << QDateTime() << QDateTime();
        // The ISO form with T and Z is not accepted, and month 13 is rejected. The count on the
        // third line is still read as 4.
        QTest::newRow("dates in other forms") << QByteArray("kMDItemDateAdded = 2025-06-02T03:04:05Z\n"
                                                            "kMDItemLastUsedDate = 2026-13-01 09:30:00 +0000\n"
                                                            "kMDItemUseCount = 4\n")
                                              << qint64(4) << QDateTime() << QDateTime();
        // Bytes that are not UTF-8 anywhere in the output discard it all: the valid count of 5
        // before them gives 0.
        QTest::newRow("not UTF-8") << QByteArray("kMDItemUseCount = 5\n\xff\xfe\n") << qint64(0) << QDateTime()
                                   << QDateTime();
        QTest::newRow("nothing printed") << QByteArray() << qint64(0) << QDateTime() << QDateTime();
    }
    void readsUsageFacts()
    {
        QFETCH(QByteArray, output);
        QFETCH(qint64, uses);
        QFETCH(QDateTime, lastUsed);
        QFETCH(QDateTime, added);
        // The fake lister looks only at the basename, so the bundle does not need to exist on
        // disk.
        Platform::setMetadataListerProgram(answeringLister(m_root.path()));
        answer(m_root.path(), "Some.app", output);
        const AppScanner::SpotlightMeta meta = AppScanner::spotlightMetadata(m_apps + "/Some.app");
        QCOMPARE(meta.useCount, uses);
        // value_or turns an absent date into an invalid QDateTime, so it matches the rows that
        // expect none.
        QCOMPARE(meta.lastUsed.value_or(QDateTime()), lastUsed);
        QCOMPARE(meta.dateAdded.value_or(QDateTime()), added);
    }

    void sortsRarelyUsedFirst()
    {
        const QString lister = answeringLister(m_root.path());
        Platform::setMetadataListerProgram(lister);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Every bundle is given a date added 400 days back, so that date cannot reorder the rows.
        const QDateTime longAgo = now.addDays(-400);
        // name -> (last used, uses); all added long ago
        const struct
        {
            // idleDays of -1 means no last-used date. Otherwise the last use is that many days
            // before now.
            const char *name;
            int idleDays;
            qint64 uses;
        } rows[] = {
            {"ActiveRecent", 1, 50}, {"ActiveOlder", 10, 50}, {"Unused", -1, 0},     {"OnceOld", 300, 1},
            {"OnceUndated", -1, 1},  {"Mystery", -1, 9},      {"Occasional", 40, 5},
        };
        for (const auto &row : rows) {
            const QString bundle = QString::fromUtf8(row.name) + ".app";
            QVERIFY(makeBundle(m_apps + "/" + bundle, info("com.example." + QString::fromUtf8(row.name).toLower(),
                                                           QString::fromUtf8(row.name))));
            // Each bundle gets its own answer file holding its last use, its count and the shared
            // date added.
            answer(m_root.path(), bundle,
                   mdlsLines(row.idleDays < 0 ? QDateTime() : now.addDays(-row.idleDays), row.uses, longAgo));
        }
        QStringList names;
        for (const AppInfo &app : runScan())
            names.append(app.name());
        // Rarely used: the undated ones (in either order) ahead of the dated one.
        QCOMPARE(QSet<QString>(names.begin(), names.begin() + 2), (QSet<QString>{"Unused", "OnceUndated"}));
        QCOMPARE(names.mid(2), (QStringList{"OnceOld", "Occasional", "Mystery", "ActiveOlder", "ActiveRecent"}));
    }

    // Every lister call records how many listers are alive at that moment; the window must
    // hold at 32 however many applications wait.
    void loadsAtMost32AtOnce()
    {
        const QString running = m_root.filePath("running");
        const QString log = m_root.filePath("concurrency.log");
        QDir().mkpath(running);
        // Each call leaves a marker named by its process id, appends how many markers exist
        // (itself included) to the log, and holds for 0.4 s so calls overlap. It then removes the
        // marker and prints a count of 3.
        Platform::setMetadataListerProgram(
            TestFiles::writeScript(m_root.filePath("counting-lister"),
                                   "marker='" + running.toUtf8()
                                       + "/'$$\n"
                                         ": > \"$marker\"\n"
                                         "ls '"
                                       + running.toUtf8() + "' | wc -l >> '" + log.toUtf8()
                                       + "'\n"
                                         "sleep 0.4\nrm -f \"$marker\"\necho 'kMDItemUseCount = 3'"));
        // 45 is more than the limit, so some loads have to wait for others to finish.
        const int count = 45;
        for (int i = 0; i < count; ++i)
            QVERIFY(makeBundle(QString("%1/App%2.app").arg(m_apps).arg(i), info(QString("com.example.app%1").arg(i))));

        const QList<AppInfo> apps = runScan();
        QCOMPARE(apps.size(), count);
        for (const AppInfo &app : apps)
            QCOMPARE(app.useCount(), qint64(3));

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        int peak = 0, calls = 0;
        // Each non-empty log line is one call and holds the number of listers alive when that call
        // started.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            ++calls;
            peak = std::max(peak, line.trimmed().toInt());
        }
        // One lister call per application, and the peak never above kMaxLoadsInFlight.
        QCOMPARE(calls, count);
        QVERIFY2(peak <= AppScanner::kMaxLoadsInFlight, qPrintable(QString::number(peak)));
        // A peak of 1 would mean the loads ran one after another rather than side by side.
        QVERIFY2(peak > 1, "loads should overlap");
    }

    // An Info.plist that is not what it claims to be costs its own application its place in
    // the list, as an unreadable one does, and never stalls the scan or fills the memory: the
    // bomb below is a file of 1 MB that a reader copying every reference unfolds into fifty
    // million values.
    void hostileInfoPlistLeavesItsApplicationOut_data()
    {
        QTest::addColumn<QString>("kind");
        // Each row replaces Bomb.app's Info.plist with something that must not be read as a normal
        // file.
        QTest::newRow("references unfolding into fifty million values") << "bomb";
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a link to an endless device") << "device";
        QTest::newRow("a folder") << "folder";
    }
    void hostileInfoPlistLeavesItsApplicationOut()
    {
        QFETCH(QString, kind);
        QVERIFY(makeBundle(m_userApps + "/Fine.app", info("com.example.fine", "Fine")));
        const QString plist = m_userApps + "/Bomb.app/Contents/Info.plist";
        QVERIFY(QDir().mkpath(m_userApps + "/Bomb.app/Contents"));
        // A named pipe has no writer and /dev/zero never ends, so a plain read of either would
        // block or run without end.
        if (kind == "bomb")
            QVERIFY(TestFiles::write(plist, BinaryPropertyList::referenceBomb(50, 1000000)));
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(plist).constData(), 0600), 0);
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/zero", plist));
        else
            QVERIFY(QDir().mkpath(plist));
        QStringList names;
        for (const AppInfo &app : runScan())
            names << app.name();
        // Fine.app is the only entry: Bomb.app is left out whatever its Info.plist turned out to
        // be.
        QCOMPARE(names, QStringList{"Fine"});
    }

    // A lister that never answers costs its application the usage facts, not the scan. The
    // other's lister must answer within the same time, so that is long enough for a busy
    // machine to start a shell.
    void stuckListerDoesNotHangTheScan()
    {
        // The lister gets 3 s per call, which the comment above explains.
        Platform::setMetadataListerTimeoutMs(3000);
        // The bundle path is expected as the seventh argument. For Stuck.app, exec replaces the
        // shell with the sleep, so ending that process ends the wait itself. Every other bundle
        // gets a count of 4 at once.
        Platform::setMetadataListerProgram(
            TestFiles::writeScript(m_root.filePath("stuck-lister"),
                                   "case \"$7\" in *Stuck.app) exec sleep 60;; esac\necho 'kMDItemUseCount = 4'"));
        QVERIFY(makeBundle(m_apps + "/Stuck.app", info("com.example.stuck", "Stuck")));
        QVERIFY(makeBundle(m_apps + "/Fine.app", info("com.example.fine", "Fine")));
        QMap<QString, qint64> uses;
        for (const AppInfo &app : runScan())
            uses.insert(app.name(), app.useCount());
        // Stuck's 0 shows the timeout dropped its facts while Fine still got its count in the same
        // scan.
        QCOMPARE(uses, (QMap<QString, qint64>{{"Fine", 4}, {"Stuck", 0}}));
    }
};

// Runs the tests with a non-GUI application object. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_AppScanner)
#include "tst_AppScanner.moc"
