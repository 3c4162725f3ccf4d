/*
 * Tests the window's state object against real stores in a throw-away home. It covers start-up
 * loading and migration of legacy keys, a save after each folder or destination change, merging
 * with what the command-line tool writes meanwhile, failed and blocked saves, and the recording of
 * finished runs. init() removes config.json and the activity log before each test, and each test
 * builds its own AppState, so start-up reads only the files that test wrote. Saves finish in the
 * background, so tests wait for isSavingSettings() to turn false before reading the file back.
 * Health scores and application scans come from providers the test swaps in, with PendingCalls or
 * a QPromise deciding when, and in what order, answers arrive.
 */
#include "../PendingCalls.h"
#include "../ViewTesting.h"
#include "Components/DialogProvider.h"
#include "FullDisk.h"
#include "Models/ActivityEntry.h"
#include "Models/ProtectedFolders.h"
#include "Platform/LegacySettings.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "Services/BackupRunner.h"
#include "State/AlertTexts.h"
#include "State/AppState.h"
#include "State/FolderPicker.h"
#include "State/StoreWriter.h"
#include "State/WindowMoves.h"
#include "StoppedHolder.h"
#include "TestHome.h"
#include "UnreadableSettings.h"
#include "Views/ScreenCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <stdexcept>

using S = Screen;
// Lets the lock kind be a column of QTest data; QFETCH and addColumn need the type registered as a
// metatype.
Q_DECLARE_METATYPE(StoppedHolder::Lock)

namespace {
// Serialises without whitespace; the bytes are written straight into config.json or stored as the
// value of a legacy setting.
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Each call makes a fresh uuid, so two destinations on the same path still differ by id; the tests
// compare destinations only by path.
QJsonObject destinationJson(const QString &path)
{
    return BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(path)).toJson();
}

// Each source made here passes true as its third argument, like the sources the tests add by hand.
QJsonObject sourceJson(const QString &path)
{
    return BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(path), true).toJson();
}

// Builds a run that took one minute and ended at completedAt. errors adds that many "Skip" lines,
// numbered from zero, so errors = 2 gives lines for f0 and f1. Unless told otherwise the run
// copied two files and 2048 bytes, and its source, destination and manifest paths are fixed.
BackupReport report(const QDateTime &completedAt, int errors = 0, qint64 files = 2, qint64 bytes = 2048)
{
    QStringList errs;
    for (int i = 0; i < errors; ++i)
        errs << QStringLiteral("Skip f%1: denied").arg(i);
    return BackupReport(QUuid::createUuid(), completedAt.addSecs(-60), completedAt, {"/src"}, "/dest",
                        "/dest/Sorvane/m/Latest/Personal Files", files, 0, bytes, errs,
                        "/dest/Sorvane/m/Latest/recovery-manifest.json");
}

// Returns an invalid QDateTime when the text does not parse; tests use this to write the times
// they expect back from the state and the store.
QDateTime utc(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODate).toUTC();
}

// A health computation or an application scan that ends when the test says so.
struct PendingHealth
{
    QList<std::function<void(HealthScore)>> done;
};
}

using ViewTesting::enabledNames;

// Qt Test calls init() before every test function, and runs each test whose name has a _data twin
// once per row of that table.
class tst_AppState : public QObject
{
    Q_OBJECT

private:
    TestHome m_home; // before the first use of the shared stores
    // Asks the shared store each time instead of caching the path, so the path is always the one
    // the store uses inside the test home.
    QString configPath() const { return BackupConfigStore::shared().configPath(); }
    AppConfiguration savedConfig() const { return BackupConfigStore::shared().load(); }
    // On failure QVERIFY returns only from this helper, not from the calling test; the failure is
    // still recorded, but the caller goes on.
    void writeConfig(const QByteArray &bytes) { QVERIFY(TestFiles::write(configPath(), bytes)); }

private slots:
    // Without this, a file left by the previous test would be loaded, or migrated against, by the
    // next AppState. Removing both files makes each test start as on a first start unless it
    // writes a configuration itself.
    void init()
    {
        QFile::remove(configPath());
        QFile::remove(ActivityStore::shared().filePath());
    }

    // One row per screen, in catalogue order. The title doubles as the raw value that fromRawValue
    // maps back to the screen.
    void screensHaveTitlesAndSymbols_data()
    {
        QTest::addColumn<S>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::newRow("dashboard") << S::dashboard << "Dashboard"
                                   << "square.grid.2x2.fill";
        QTest::newRow("protectedItems") << S::protectedItems << "Protected Items"
                                        << "shield.fill";
        QTest::newRow("preflight") << S::preflight << "Preflight Check"
                                   << "checklist";
        QTest::newRow("backupProgress") << S::backupProgress << "Backup Progress"
                                        << "arrow.clockwise.circle";
        QTest::newRow("appManager") << S::appManager << "App Manager"
                                    << "app.badge.checkmark";
        QTest::newRow("junkCleaner") << S::junkCleaner << "Junk Cleaner"
                                     << "trash.fill";
        QTest::newRow("storageBrowser") << S::storageBrowser << "Storage Browser"
                                        << "chart.bar.doc.horizontal";
        QTest::newRow("organizer") << S::organizer << "Smart Organizer"
                                   << "folder.badge.gearshape";
        QTest::newRow("scanResults") << S::scanResults << "Scan Results"
                                     << "magnifyingglass.circle.fill";
        QTest::newRow("activityLog") << S::activityLog << "Activity Log"
                                     << "clock.arrow.circlepath";
        QTest::newRow("backupReport") << S::backupReport << "Backup Report"
                                      << "doc.text.magnifyingglass";
        QTest::newRow("restoreBrowser") << S::restoreBrowser << "Restore Browser"
                                        << "externaldrive.badge.timemachine";
        QTest::newRow("recovery") << S::recovery << "New Mac Recovery"
                                  << "sparkles";
        QTest::newRow("settings") << S::settings << "Settings"
                                  << "gear";
    }
    // Besides title and icon, checks the round trip from title back to the same screen for every
    // row.
    void screensHaveTitlesAndSymbols()
    {
        QFETCH(S, screen);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QCOMPARE(ScreenCatalogue::title(screen), title);
        QCOMPARE(ScreenCatalogue::icon(screen), icon);
        QCOMPARE(ScreenCatalogue::fromRawValue(title), std::optional<S>(screen));
    }

    // Fourteen screens, one per row of the table above; the first and last pin both ends of the
    // declaration order.
    void screensAreListedInDeclarationOrder()
    {
        const auto all = ScreenCatalogue::allScreens();
        QCOMPARE(all.size(), 14);
        QCOMPARE(all.first(), S::dashboard);
        QCOMPARE(all.last(), S::settings);
    }

    // Texts close to a title that must all fail. Matching is exact: no case folding, no trimming,
    // and the enum's own name ("organizer") is not a title either.
    void rawValueMatchesOnlyTheExactTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lower case") << "dashboard";
        QTest::newRow("trailing blank") << "Dashboard ";
        QTest::newRow("empty") << "";
        QTest::newRow("case name") << "organizer";
    }
    void rawValueMatchesOnlyTheExactTitle()
    {
        QFETCH(QString, text);
        QCOMPARE(ScreenCatalogue::fromRawValue(text), std::nullopt);
    }

    // Each row gives the config.json bytes, the legacy settings present before start-up, and what
    // both the state and the saved file must hold afterwards. The last column says whether the
    // legacy destination key is still there after start-up.
    void startUpLoadsOrMigrates_data()
    {
        QTest::addColumn<QByteArray>("config"); // empty: no file
        QTest::addColumn<QVariantMap>("legacy");
        QTest::addColumn<QStringList>("enabled"); // in the state and in the saved file
        QTest::addColumn<QStringList>("custom");  // paths, in the state and in the saved file
        QTest::addColumn<QString>("destination"); // path, or empty for none
        QTest::addColumn<QDateTime>("lastBackup");
        QTest::addColumn<bool>("legacyDestinationLeft");

        // The three offers a first start enables; the state always lists seven offers, of which
        // these are the default ones.
        const QStringList builtIn{"Desktop", "Documents", "Pictures"};
        const QDateTime t1 = utc("2026-12-01T10:00:00Z");
        const QDateTime t2 = utc("2026-12-10T08:30:00Z");
        // A report ending at t1, stored as JSON bytes in the way the legacy settings hold it.
        const QByteArray legacyReport = json(report(t1).toJson());
        // Both list keys are always written, even when empty, so each row tests how a stored list
        // is read rather than how a missing key is.
        auto config = [](const QJsonObject &extra, const QJsonArray &enabled = {}, const QJsonArray &custom = {}) {
            QJsonObject o = extra;
            o["enabledRecommendedFolders"] = enabled;
            o["customSources"] = custom;
            return json(o);
        };

        QTest::newRow("first start") << QByteArray() << QVariantMap() << builtIn << QStringList() << QString()
                                     << QDateTime() << false;
        // An empty stored list in config.json is taken as nothing chosen yet, so the built-in
        // offers come back. Compare the legacy empty list further down, which switches every
        // folder off.
        QTest::newRow("stored empty list brings the built-in folders back")
            << config({}) << QVariantMap() << builtIn << QStringList() << QString() << QDateTime() << false;
        // A file with only a destination, as the command-line tool's first set-up leaves it, still
        // gets the built-in folders.
        QTest::newRow("the tool's first set-up protects the built-in folders")
            << config({{"selectedDestination", destinationJson("/mnt/dest")}}) << QVariantMap() << builtIn
            << QStringList() << "/mnt/dest" << QDateTime() << false;
        // Custom folders do not stop the empty list from meaning "defaults": the three built-ins
        // come back beside /data/mine.
        QTest::newRow("an empty list beside custom folders brings the built-in folders back")
            << config({}, {}, {sourceJson("/data/mine")}) << QVariantMap() << builtIn << QStringList{"/data/mine"}
            << QString() << QDateTime() << false;
        // Downloads names a known offer and is kept; Nope names none and is dropped without an
        // alert.
        QTest::newRow("unknown names are ignored")
            << config({}, {"Downloads", "Nope"}) << QVariantMap() << QStringList{"Downloads"} << QStringList()
            << QString() << QDateTime() << false;
        // Text that does not parse gives first-start values; this is the only row where the test
        // expects an alert, see the last check.
        QTest::newRow("undecodable file starts like a first start")
            << QByteArray("{not json") << QVariantMap() << builtIn << QStringList() << QString() << QDateTime()
            << false;
        // With a destination in config.json the legacy keys are not read at all, and the legacy
        // destination key stays where it was (true in the last column).
        QTest::newRow("destination in config ignores the legacy keys")
            << config({{"selectedDestination", destinationJson("/mnt/a")}}, {"Music"})
            << QVariantMap{{"sv.selectedDestination", json(destinationJson("/mnt/old"))}} << QStringList{"Music"}
            << QStringList() << "/mnt/a" << QDateTime() << true;
        // With no config.json the legacy values fill everything. Enabled names come back in the
        // offers' order (Desktop before Movies), not in the stored order. The last backup time is
        // taken from the legacy report's completion time, t1.
        QTest::newRow("legacy keys migrate")
            << QByteArray()
            << QVariantMap{{"sv.selectedDestination", json(destinationJson("/mnt/old"))},
                           {"sv.enabledRecommended", QStringList{"Movies", "Desktop"}},
                           {"sv.customSources", QJsonDocument(QJsonArray{sourceJson("/data/x")}).toJson()},
                           {"sv.lastReport", legacyReport}}
            << QStringList{"Desktop", "Movies"} << QStringList{"/data/x"} << "/mnt/old" << t1 << false;
        // A destination value that does not decode is dropped and its key removed. With no legacy
        // list key present, the built-in offers are enabled.
        QTest::newRow("undecodable legacy destination is dropped and removed")
            << QByteArray() << QVariantMap{{"sv.selectedDestination", QByteArray("garbage")}} << builtIn
            << QStringList() << QString() << QDateTime() << false;
        // Unlike an empty list in config.json, an empty legacy list is honoured: no offer is
        // enabled.
        QTest::newRow("legacy empty list switches every folder off")
            << QByteArray()
            << QVariantMap{{"sv.selectedDestination", json(destinationJson("/mnt/old"))},
                           {"sv.enabledRecommended", QStringList()}}
            << QStringList() << QStringList() << "/mnt/old" << QDateTime() << false;
        // For the lists and the report config.json wins, and t2 comes from its own lastBackupTime.
        // The destination, absent from the file, still comes from the legacy key.
        QTest::newRow("migration keeps what config.json holds")
            << config({{"lastReport", report(t2).toJson()}, {"lastBackupTime", "2026-12-10T08:30:00Z"}}, {"Music"},
                      {sourceJson("/data/kept")})
            << QVariantMap{{"sv.selectedDestination", json(destinationJson("/mnt/old"))},
                           {"sv.enabledRecommended", QStringList{"Movies"}},
                           {"sv.customSources", QJsonDocument(QJsonArray{sourceJson("/data/legacy")}).toJson()},
                           {"sv.lastReport", legacyReport}}
            << QStringList{"Music"} << QStringList{"/data/kept"} << "/mnt/old" << t2 << false;
    }
    // Order matters: the file and the legacy settings must be in place before AppState is
    // constructed, because the constructor does the loading and the migration.
    void startUpLoadsOrMigrates()
    {
        QFETCH(QByteArray, config);
        QFETCH(QVariantMap, legacy);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, custom);
        QFETCH(QString, destination);
        QFETCH(QDateTime, lastBackup);
        QFETCH(bool, legacyDestinationLeft);

        if (!config.isEmpty())
            writeConfig(config);
        // The legacy settings that start-up reads come from this in-memory map, filled from the
        // row. The object lives to the end of the test, so the test can check which keys start-up
        // removed.
        AppPlatform::ScopedInMemoryLegacySettings settings;
        for (auto it = legacy.cbegin(); it != legacy.cend(); ++it)
            settings->values.insert(it.key(), it.value());

        AppState state;
        // Seven offers exist whatever is stored; only which of them are enabled varies by row.
        QCOMPARE(state.recommendedFolders().size(), 7);
        QCOMPARE(enabledNames(state), enabled);
        QStringList customPaths;
        for (const BackupSource &s : state.customSources())
            customPaths << s.url.toLocalFile();
        QCOMPARE(customPaths, custom);
        QCOMPARE(state.selectedDestination() ? state.selectedDestination()->path() : QString(), destination);
        QCOMPARE(state.lastBackupTime().value_or(QDateTime()), lastBackup);
        // The legacy destination key is gone after a migration that used it, or after one that
        // dropped it as undecodable. It is left only when config.json held a destination of its
        // own.
        QCOMPARE(settings->contains("sv.selectedDestination"), legacyDestinationLeft);
        if (legacy.contains("sv.lastReport"))
            QVERIFY2(settings->contains("sv.lastReport"), "only the destination key is removed");

        // The start's own save runs in the background; reading the file before it ends would see
        // the bytes the row wrote, not the migrated ones.
        QTRY_VERIFY(!state.isSavingSettings());
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.enabledRecommendedFolders, enabled);
        QCOMPARE(saved.customSources.size(), custom.size());
        QCOMPARE(saved.selectedDestination ? saved.selectedDestination->path() : QString(), destination);
        QCOMPARE(saved.lastBackupTime.value_or(QDateTime()), lastBackup);
        // The tool protects what the window saved.
        QCOMPARE(ProtectedFolders::sources(saved).size(), enabled.size() + custom.size());
        // Start-up always shows the dashboard with onboarding not completed, whatever is stored.
        QCOMPARE(state.selectedScreen(), std::optional<S>(S::dashboard));
        QVERIFY(!state.isOnboardingCompleted());
        // Only a file that is there and cannot be read is told of (unreadableSettingsAreTold).
        QCOMPARE(state.alerts().size(), QByteArray(QTest::currentDataTag()).startsWith("undecodable file") ? 1 : 0);
    }

    // The window that starts on a configuration it cannot read starts as on a first start, and
    // says so where the user looks: an alert with the reason and where the file was kept.
    void unreadableSettingsAreTold_data() { UnreadableSettings::addRows({"cut short", "pipe", "unreadable"}); }
    // A reason that carries %1 is filled with the config path before it is compared.
    void unreadableSettingsAreTold()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        if (reason.contains("%1"))
            reason = reason.arg(configPath());
        // Copies kept by earlier rows are removed first, so the single copy found afterwards
        // belongs to this row.
        QDir data = QFileInfo(configPath()).dir();
        for (const QString &name : data.entryList({"config.json.corrupt-*"}, QDir::AllEntries | QDir::System))
            QVERIFY(data.remove(name)); // kept by an earlier test
        // Only rows that depend on file permissions set this. When the permissions are not
        // enforced for this user or platform, the row is skipped rather than failed.
        std::unique_ptr<PermissionsEnforced> enforced;
        QVERIFY(UnreadableSettings::place(what, configPath(), enforced));
        if (enforced && !enforced->isActive())
            QSKIP("permissions cannot be enforced here");

        AppState state;
        // The first-start defaults, as if no file had been there.
        QCOMPARE(enabledNames(state), (QStringList{"Desktop", "Documents", "Pictures"}));
        QTRY_VERIFY(!state.isSavingSettings());
        // The unreadable file is moved aside under a name that starts with config.json.corrupt-,
        // and the alert's last sentence names that path.
        const QStringList kept = data.entryList({"config.json.corrupt-*"}, QDir::AllEntries | QDir::System);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(state.alerts().size(), 1);
        const RiskAlert alert = state.alerts().first();
        QCOMPARE(alert.title, QStringLiteral("Settings Could Not Be Read"));
        QCOMPARE(alert.severity, RiskAlert::Severity::high);
        // The message is the reason first, then one sentence about the defaults and the path of
        // the kept file.
        QVERIFY2(alert.message.startsWith(reason), qPrintable(alert.message));
        QVERIFY2(alert.message.endsWith(" Sorvane started with its default settings; the file was kept as "
                                        + data.filePath(kept.first()) + "."),
                 qPrintable(alert.message));
    }

    // Every change is followed by a wait for its save, so each read of the file sees that change
    // and not only an earlier one.
    void everyFolderOrDestinationChangeSaves()
    {
        AppState state;
        const int desktop = 0;
        state.setRecommendedFolderEnabled(desktop, false);
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().enabledRecommendedFolders, (QStringList{"Documents", "Pictures"}));
        state.addCustomSource(QUrl::fromLocalFile("/srv/photos"));
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().customSources.size(), 1);
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/b")));
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().selectedDestination->path(), QStringLiteral("/mnt/b"));
        // Neither the screen nor the onboarding flag is persisted.
        state.navigator()->open(S::settings);
        state.setOnboardingCompleted(true);
        // A second state reads only the file. The screen and the onboarding flag set on the first
        // state do not carry over; the folder change does.
        AppState again;
        QCOMPARE(again.selectedScreen(), std::optional<S>(S::dashboard));
        QVERIFY(!again.isOnboardingCompleted());
        QCOMPARE(enabledNames(again), (QStringList{"Documents", "Pictures"}));
    }

    // The tool's save lands after the window loaded, so the window holds an older report. Its next
    // save must take over the newer report and last backup time rather than write back its own.
    void savingTakesOverANewerBackupOfTheCommandLineTool()
    {
        AppState state;
        // Meanwhile the command-line tool finished a backup and saved its report.
        AppConfiguration cli = savedConfig();
        const BackupReport newer = report(utc("2026-12-13T09:00:00Z"));
        cli.lastReport = newer;
        cli.lastBackupTime = newer.completedAt;
        BackupConfigStore::shared().save(cli);

        // After this save, the file and the state both carry the tool's report, and the window's
        // own new folder is saved beside it.
        state.addCustomSource(QUrl::fromLocalFile("/srv/new"));
        QTRY_VERIFY(!state.isSavingSettings());
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.lastBackupTime, std::optional<QDateTime>(newer.completedAt));
        QVERIFY(saved.lastReport);
        QCOMPARE(saved.lastReport->id, newer.id);
        QCOMPARE(state.lastBackupTime(), std::optional<QDateTime>(newer.completedAt));
        QCOMPARE(saved.customSources.size(), 1);
    }

    // What the command-line tool saves while the window is open shows in the window, and the
    // window's next save keeps it.
    void toolChangesAreTakenOverAndKept()
    {
        // The tool's change goes through the store directly, with no turn of the event loop.
        // QTRY_COMPARE then turns the loop until the window has picked the change up.
        AppState state;
        QVERIFY(BackupConfigStore::shared().update([](AppConfiguration &config) {
            config.customSources.append(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile("/srv/tool"), true));
            config.enabledRecommendedFolders.append("Music");
            return true;
        }));
        QTRY_COMPARE(state.customSources().size(), 1);
        QCOMPARE(state.customSources().first().url, QUrl::fromLocalFile("/srv/tool"));
        // The tool's Music is appended after the built-ins, and the state shows it in that order.
        QCOMPARE(enabledNames(state), (QStringList{"Desktop", "Documents", "Pictures", "Music"}));

        // A later save from the window keeps the tool's folder and Music instead of writing back
        // the lists it held before the tool's change.
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/b")));
        QTRY_VERIFY(!state.isSavingSettings());
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.customSources.size(), 1);
        QCOMPARE(saved.enabledRecommendedFolders, (QStringList{"Desktop", "Documents", "Pictures", "Music"}));
        QCOMPARE(saved.selectedDestination->path(), QStringLiteral("/mnt/b"));
    }

    // A save that comes before the window has seen the tool's change (no turn of the event
    // loop in between) still makes only the window's own change. The window starts with the
    // folder /srv/shared; changes are "add <path>", "remove <path>", "dest <path>",
    // "enable <name>", "disable <name>"; the tool may also "empty" the file (save the empty
    // configuration) or "garble" it (leave text that does not read).
    void saveMakesOnlyItsOwnChange_data()
    {
        QTest::addColumn<QString>("toolChange");
        QTest::addColumn<QString>("windowChange");
        QTest::addColumn<QStringList>("custom");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QString>("destination");
        const QStringList builtIn{"Desktop", "Documents", "Pictures"};
        QTest::newRow("both add a folder")
            << "add /srv/tool"
            << "add /srv/window" << QStringList{"/srv/shared", "/srv/tool", "/srv/window"} << builtIn << "";
        // The window's path ends in a slash; both clean to the same folder, so it is listed once.
        QTest::newRow("both add the same folder")
            << "add /srv/same"
            << "add /srv/same/" << QStringList{"/srv/shared", "/srv/same"} << builtIn << "";
        // The tool removed the folder the window started with; the window's unrelated Music change
        // must not bring that folder back.
        QTest::newRow("the tool's removal stands")
            << "remove /srv/shared"
            << "enable Music" << QStringList{} << QStringList{"Desktop", "Documents", "Pictures", "Music"} << "";
        // The window removes the folder it started with from a file that already holds the tool's
        // addition; only the tool's folder remains.
        QTest::newRow("the window's removal stands")
            << "add /srv/tool"
            << "remove /srv/shared" << QStringList{"/srv/tool"} << builtIn << "";
        QTest::newRow("the tool's destination stays")
            << "dest /mnt/tool"
            << "add /srv/window" << QStringList{"/srv/shared", "/srv/window"} << builtIn << "/mnt/tool";
        // Both set a destination; the window saves last and changed the destination itself, so its
        // own choice is kept.
        QTest::newRow("the window's destination wins")
            << "dest /mnt/tool"
            << "dest /mnt/window" << QStringList{"/srv/shared"} << builtIn << "/mnt/window";
        QTest::newRow("each switches its own offer")
            << "enable Music"
            << "disable Desktop" << QStringList{"/srv/shared"} << QStringList{"Documents", "Pictures", "Music"} << "";
        // The tool's empty configuration stands, offers included: no offer is enabled afterwards.
        // This differs from start-up, where an empty list brings the built-ins back.
        QTest::newRow("the tool's emptying stands")
            << "empty"
            << "add /srv/window" << QStringList{"/srv/window"} << QStringList{} << "";
        // A file that does not parse carries no change of the tool's, so the window writes
        // everything it holds.
        QTest::newRow("a garbled file gives way to the window's whole")
            << "garble"
            << "add /srv/window" << QStringList{"/srv/shared", "/srv/window"} << builtIn << "";
        // Written over in place at once, the file keeps its size and maybe its times.
        QTest::newRow("the tool's change in place stands")
            << "in place /srv/sharex"
            << "add /srv/window" << QStringList{"/srv/sharex", "/srv/window"} << builtIn << "";
    }
    // The window's change follows the tool's at once, with no turn of the event loop in between.
    // The state has therefore not reloaded, and its save must merge with the file as it now
    // stands.
    void saveMakesOnlyItsOwnChange()
    {
        QFETCH(QString, toolChange);
        QFETCH(QString, windowChange);
        QFETCH(QStringList, custom);
        QFETCH(QStringList, enabled);
        QFETCH(QString, destination);

        AppState state;
        state.addCustomSource(QUrl::fromLocalFile("/srv/shared"));
        QTRY_VERIFY(!state.isSavingSettings());
        // Takes the text after the first space; "add /srv/tool" gives "/srv/tool", while "garble"
        // and "empty" give an empty string.
        const QString toolArgument = toolChange.section(' ', 1);
        if (toolChange == "garble") {
            // An unterminated JSON object, so the file no longer parses.
            QVERIFY(TestFiles::write(configPath(), "{\"customSources\":"));
        } else if (toolChange.startsWith("in place ")) {
            // Edits the saved bytes directly. Qt's JSON writes each slash as \/, which the first
            // check confirms. The new path has the same length, so the file keeps its size.
            QByteArray text = TestFiles::read(configPath());
            QVERIFY(text.contains("\\/srv\\/shared"));
            text.replace("\\/srv\\/shared", QByteArray("\\/srv\\/sharex"));
            QVERIFY(TestFiles::write(configPath(), text));
        } else {
            // The tool's other changes go through the store's update(). "empty" swaps in a
            // default-built configuration, and only the prefixes listed in the comment above the
            // table are recognised.
            QVERIFY(BackupConfigStore::shared().update([&](AppConfiguration &config) {
                const QUrl url = QUrl::fromLocalFile(toolArgument);
                if (toolChange == "empty")
                    config = AppConfiguration();
                else if (toolChange.startsWith("add "))
                    config.customSources.append(BackupSource(QUuid::createUuid(), url, true));
                else if (toolChange.startsWith("remove "))
                    config.customSources.removeIf([&](const BackupSource &s) { return s.url == url; });
                else if (toolChange.startsWith("dest "))
                    config.selectedDestination = BackupDestination(QUuid::createUuid(), url);
                else if (toolChange.startsWith("enable "))
                    config.enabledRecommendedFolders.append(toolArgument);
                return true;
            }));
        }

        // The window's change is applied immediately below, before any event has been processed.
        const QString windowArgument = windowChange.section(' ', 1);
        // Position of the offer named by the window's argument in recommendedFolders(); a name
        // that is not there gives the list's size.
        const auto offer = [&] {
            return int(std::find_if(state.recommendedFolders().cbegin(), state.recommendedFolders().cend(),
                                    [&](const RecommendedFolder &f) { return f.name == windowArgument; })
                       - state.recommendedFolders().cbegin());
        };
        // "remove" always takes the first custom source, /srv/shared, the folder the window
        // started with.
        if (windowChange.startsWith("add "))
            state.addCustomSource(QUrl::fromLocalFile(windowArgument));
        else if (windowChange.startsWith("remove "))
            state.removeCustomSource(state.customSources().first());
        else if (windowChange.startsWith("dest "))
            state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(windowArgument)));
        else
            state.setRecommendedFolderEnabled(offer(), windowChange.startsWith("enable "));

        // Waits for the save to finish before the file and the state are compared with the row.
        QTRY_VERIFY(!state.isSavingSettings());
        const AppConfiguration saved = savedConfig();
        QStringList savedPaths, shownPaths;
        // cleanPath drops a trailing slash, so /srv/same/ compares equal to /srv/same.
        for (const BackupSource &s : saved.customSources)
            savedPaths << QDir::cleanPath(s.url.toLocalFile());
        for (const BackupSource &s : state.customSources())
            shownPaths << QDir::cleanPath(s.url.toLocalFile());
        // The file and what the window shows must both match the row, so a merge that reached only
        // one of them fails here.
        QCOMPARE(savedPaths, custom);
        QCOMPARE(shownPaths, custom);
        QCOMPARE(saved.enabledRecommendedFolders, enabled);
        QCOMPARE(enabledNames(state), enabled);
        QCOMPARE(saved.selectedDestination ? saved.selectedDestination->path() : QString(), destination);
        QCOMPARE(state.selectedDestination() ? state.selectedDestination()->path() : QString(), destination);
    }

    // What a move to the Trash must leave alone is what config.json holds at that moment: a change
    // the tool saved a moment ago counts before the window has heard of it (no turn of the event
    // loop in between), and is then shown too. The window starts with the folder /srv/shared.
    void keptFoldersAreWhatIsStoredNow_data()
    {
        QTest::addColumn<QString>("toolChange"); // "add X", "remove X", "dest X" or "garble"
        QTest::addColumn<QStringList>("backedUp");
        QTest::addColumn<QString>("destination");
        QTest::newRow("the tool adds a folder") << "add /srv/tool" << QStringList{"/srv/shared", "/srv/tool"} << "";
        QTest::newRow("the tool removes one") << "remove /srv/shared" << QStringList{} << "";
        QTest::newRow("the tool picks the destination")
            << "dest /mnt/tool" << QStringList{"/srv/shared"} << "/mnt/tool";
        // A file that does not read says nothing: the window keeps what it knew.
        QTest::newRow("the file is garbled") << "garble" << QStringList{"/srv/shared"} << "";
    }
    // The window starts with /srv/shared saved; the tool then edits the file, and keptFolders() is
    // asked at once.
    void keptFoldersAreWhatIsStoredNow()
    {
        QFETCH(QString, toolChange);
        QFETCH(QStringList, backedUp);
        QFETCH(QString, destination);
        AppState state;
        state.addCustomSource(QUrl::fromLocalFile("/srv/shared"));
        QTRY_VERIFY(!state.isSavingSettings());
        // For "garble" the argument is empty and the URL goes unused.
        const QUrl url = QUrl::fromLocalFile(toolChange.section(' ', 1));
        if (toolChange == "garble") {
            QVERIFY(TestFiles::write(configPath(), "{\"customSources\":"));
        } else {
            QVERIFY(BackupConfigStore::shared().update([&](AppConfiguration &config) {
                if (toolChange.startsWith("add "))
                    config.customSources.append(BackupSource(QUuid::createUuid(), url, true));
                else if (toolChange.startsWith("remove "))
                    config.customSources.removeIf([&](const BackupSource &s) { return s.url == url; });
                else
                    config.selectedDestination = BackupDestination(QUuid::createUuid(), url);
                return true;
            }));
        }

        // Called straight after the tool's write, with no event loop turn, so the result can
        // include the change only if keptFolders() reads config.json itself.
        const TrashAction::Kept kept = state.keptFolders();
        // What is expected: the paths of the enabled offers first, in offer order, then the row's
        // custom paths.
        QStringList expected;
        for (const RecommendedFolder &folder : state.recommendedFolders())
            if (folder.isEnabled)
                expected << folder.asBackupSource().url.toLocalFile();
        expected << backedUp;
        QCOMPARE(kept.backedUp, expected);
        QCOMPARE(kept.destination, destination);
        QStringList shownPaths;
        for (const BackupSource &s : state.customSources())
            shownPaths << s.url.toLocalFile();
        // After that call the window's own list shows the tool's change too, or the list it
        // already had when the file did not read.
        QCOMPARE(shownPaths, backedUp);
    }

    // A full disk: the file stays as it was, the window says so, and the change goes with the
    // next save that succeeds.
    void failedSaveRaisesAnAlertAndKeepsTheChange()
    {
        AppState state;
        QTRY_VERIFY(!state.isSavingSettings()); // the start's own save lands first
        // The bytes of the last good save, to show afterwards that the failed save did not touch
        // the file.
        const QByteArray before = TestFiles::read(configPath());
        {
            // Only the change made inside this block meets the full disk; the saves after the
            // block are expected to succeed.
            FullDisk full(FullDisk::Kind::failingWrites);
            QVERIFY(full.fill());
            state.addCustomSource(QUrl::fromLocalFile("/srv/pending"));
            QTRY_VERIFY(!state.isSavingSettings());
        }

        // The file is unchanged, yet the state still holds the new folder, and one alert reports
        // the failure.
        QCOMPARE(TestFiles::read(configPath()), before);
        QCOMPARE(state.customSources().size(), 1);
        QCOMPARE(state.alerts().size(), 1);
        QCOMPARE(state.alerts().first().title, QStringLiteral("Settings Not Saved"));
        QVERIFY2(state.alerts().first().message.endsWith(
                     "No space left on device. The change is kept while Sorvane stays open."),
                 qPrintable(state.alerts().first().message));

        // Index 5 is Music, as the check below shows. This save succeeds, carries the folder that
        // failed before, and clears the alert.
        state.setRecommendedFolderEnabled(5, true);
        QTRY_VERIFY(!state.isSavingSettings());
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.customSources.size(), 1);
        QVERIFY(saved.enabledRecommendedFolders.contains("Music"));
        QVERIFY(state.alerts().isEmpty());
    }

    // Another program stopped while it holds the lock of config.json, or of the folder it lies
    // in: the window goes on drawing and answering while its changes wait, and they land, the
    // latest of them whole, once the lock is free.
    void aHeldLockLeavesTheWindowAnswering_data()
    {
        // Two places a stopped program can hold the lock: the lock file beside config.json, or the
        // folder it lies in.
        QTest::addColumn<StoppedHolder::Lock>("lock");
        QTest::newRow("config.json.lock") << StoppedHolder::Lock::lockFile;
        QTest::newRow("the data folder") << StoppedHolder::Lock::folder;
    }
    void aHeldLockLeavesTheWindowAnswering()
    {
        QFETCH(StoppedHolder::Lock, lock);
        AppState state;
        QTRY_VERIFY(!state.isSavingSettings());
        const QByteArray before = TestFiles::read(configPath());
        // For the folder kind the holder takes the directory that holds config.json; otherwise it
        // takes config.json.lock beside the file.
        auto holder = std::make_unique<StoppedHolder>(lock, lock == StoppedHolder::Lock::folder
                                                                ? QFileInfo(configPath()).path()
                                                                : configPath() + ".lock");
        // whyNot() explains the failure when the holder could not take the lock.
        QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));

        state.setRecommendedFolderEnabled(0, false); // Desktop
        state.setRecommendedFolderEnabled(5, true);  // Music, while the first change waits
        state.setRecommendedFolderEnabled(1, false); // Documents
        // The state changes at once although nothing can be saved yet, and waiting for a lock
        // raises no alert.
        QCOMPARE(enabledNames(state), (QStringList{"Pictures", "Music"}));
        QVERIFY(state.alerts().isEmpty());
        // Well within the lock's longest hold, after which the save would give up.
        bool fired = false;
        bool stillWaiting = false;
        // Ten milliseconds later the save must still be running and the file unchanged. The check
        // runs inside a timer, so the timer firing at all shows that the event loop keeps turning
        // while the save waits.
        QTimer::singleShot(10, this, [&] {
            fired = true;
            stillWaiting = state.isSavingSettings() && TestFiles::read(configPath()) == before;
        });
        QTRY_VERIFY(fired);
        QVERIFY(stillWaiting);

        // Releasing the lock lets the waiting saves through. The file must end with the latest
        // list, not an intermediate one such as Documents, Pictures and Music.
        holder.reset();
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().enabledRecommendedFolders, (QStringList{"Pictures", "Music"}));
        QCOMPARE(enabledNames(state), (QStringList{"Pictures", "Music"}));
        QVERIFY(state.alerts().isEmpty());
    }

    // The last change before the window goes is written before the program ends.
    void theEndWritesTheLastChange()
    {
        {
            // There is no wait for the save: destroying the state at the end of this block must
            // itself get both changes to disk.
            AppState state;
            state.addCustomSource(QUrl::fromLocalFile("/srv/last"));
            state.setRecommendedFolderEnabled(5, true);
        }
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.customSources.size(), 1);
        QVERIFY(saved.enabledRecommendedFolders.contains("Music"));
    }

    // The end answers once what the moves asked for before it is written, each time it is asked
    // while moves are still ending on their own thread.
    void theLastWritesAnswerOnceAllBeforeIsWritten()
    {
        // Three hundred rounds give many chances for the move's thread to be in the middle of
        // posting its write when lastWrites() is asked.
        AppState state;
        for (int i = 0; i < 300; ++i) {
            std::atomic<bool> written = false;
            // The move on the WindowMoves thread posts a write to the StoreWriter. lastWrites()
            // must cover both steps, the move and then the write it posted, or written could still
            // be false below.
            WindowMoves::shared().post([&written] { StoreWriter::shared().post([&written] { written = true; }); });
            QFuture<void> done = state.lastWrites();
            // Waits without turning this thread's event loop, then checks that the future ended
            // normally and that the posted write has run.
            done.waitForFinished();
            QVERIFY(!done.isCanceled());
            QVERIFY(written);
        }
    }

    void startBackupChecksDestinationThenFolders_data()
    {
        QTest::addColumn<bool>("destination");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<int>("severity");
        // Without a destination the destination alert wins even when no folder is enabled either.
        // A missing destination is high severity; missing folders are medium.
        QTest::newRow("neither") << false << false << "No Destination Selected" << int(RiskAlert::Severity::high);
        QTest::newRow("no destination") << false << true << "No Destination Selected" << int(RiskAlert::Severity::high);
        QTest::newRow("no folder") << true << false << "Nothing to Back Up" << int(RiskAlert::Severity::medium);
        // -1 means no alert is expected, so no severity is checked.
        QTest::newRow("ready") << true << true << QString() << -1;
    }
    void startBackupChecksDestinationThenFolders()
    {
        QFETCH(bool, destination);
        QFETCH(bool, folders);
        QFETCH(QString, alert);
        QFETCH(int, severity);
        AppState state;
        if (destination)
            state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/d")));
        // Switches off every offer; a new state has no custom folders, so nothing is left enabled.
        if (!folders)
            for (int i = 0; i < state.recommendedFolders().size(); ++i)
                state.setRecommendedFolderEnabled(i, false);
        // The preflight opens through the Navigator, like every other change of screen.
        QSignalSpy opened(state.navigator(), &Navigator::selectedChanged);
        state.startBackup();
        // Exactly one selectedChanged when the preflight opens, and none when an alert stops the
        // start.
        QCOMPARE(opened.size(), alert.isEmpty() ? 1 : 0);
        if (alert.isEmpty()) {
            QVERIFY(state.alerts().isEmpty());
            QCOMPARE(state.navigator()->selected(), std::optional<S>(S::preflight));
            QCOMPARE(state.selectedScreen(), std::optional<S>(S::preflight));
        } else {
            QCOMPARE(state.alerts().size(), 1);
            QCOMPARE(state.alerts().first().title, alert);
            QCOMPARE(int(state.alerts().first().severity), severity);
            QCOMPARE(state.selectedScreen(), std::optional<S>(S::dashboard));
        }
    }

    void previewShowsAtMostThree_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("preview");
        // Three built-ins plus extra custom folders are enabled, and the preview shows at most
        // three: five enabled still gives three.
        QTest::newRow("3 enabled") << 0 << 3;
        QTest::newRow("4 enabled") << 1 << 3;
        QTest::newRow("5 enabled") << 2 << 3;
    }
    void previewShowsAtMostThree()
    {
        QFETCH(int, extra);
        QFETCH(int, preview);
        AppState state;
        for (int i = 0; i < extra; ++i)
            state.addCustomSource(QUrl::fromLocalFile(QStringLiteral("/data/%1").arg(i)));
        QCOMPARE(state.allEnabledSources().size(), 3 + extra);
        QCOMPARE(state.previewSources().size(), preview);
        // The first preview entry is the first enabled offer, Desktop.
        QCOMPARE(state.previewSources().first().displayName(), QStringLiteral("Desktop"));
    }

    // A folder is added once, whichever path leads to it: "DocsLink" and "DownLink" are
    // symbolic links to Documents and Downloads. Nothing would be gained by a second entry
    // but a second copy of the same files.
    void addCustomSourceSkipsFoldersAlreadyBackedUp_data()
    {
        QTest::addColumn<QString>("relative"); // below the home folder
        QTest::addColumn<QString>("again");    // added next, below the home folder
        QTest::addColumn<int>("added");
        // The folder of an enabled offer is never added, not even once.
        QTest::newRow("enabled Documents") << "Documents"
                                           << "Documents" << 0;
        QTest::newRow("enabled Documents, final slash") << "Documents/"
                                                        << "Documents/" << 0;
        // Downloads is an offer that is off by default, so it can be added once; the second add is
        // a duplicate.
        QTest::newRow("disabled Downloads") << "Downloads"
                                            << "Downloads" << 1;
        // A subfolder of an enabled offer is its own entry; the second add of the same subfolder
        // is skipped.
        QTest::newRow("inside enabled Documents") << "Documents/Projects"
                                                  << "Documents/Projects" << 1;
        QTest::newRow("a link to enabled Documents") << "DocsLink"
                                                     << "DocsLink" << 0;
        // The link leads to the folder already added, so the count stays at one; the next row
        // checks the same in the other order.
        QTest::newRow("a folder, then a link to it") << "Downloads"
                                                     << "DownLink" << 1;
        QTest::newRow("a link, then its folder") << "DownLink"
                                                 << "Downloads/" << 1;
    }
    void addCustomSourceSkipsFoldersAlreadyBackedUp()
    {
        QFETCH(QString, relative);
        QFETCH(QString, again);
        QFETCH(int, added);
        // The folders and links are made inside the test home before the state starts.
        QDir(m_home.path()).mkpath("Documents/Projects");
        QDir(m_home.path()).mkpath("Downloads");
        QFile::link(m_home.path() + "/Documents", m_home.path() + "/DocsLink");
        QFile::link(m_home.path() + "/Downloads", m_home.path() + "/DownLink");
        AppState state;
        state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/" + relative));
        // qMin(added, 1): no entry after the first add when the row expects none, otherwise
        // exactly one.
        QCOMPARE(state.customSources().size(), qMin(added, 1));
        state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/" + again));
        QCOMPARE(state.customSources().size(), added);
    }

    void removeCustomSourceByIdAndSavesEvenWithoutMatch()
    {
        AppState state;
        state.addCustomSource(QUrl::fromLocalFile("/a"));
        state.addCustomSource(QUrl::fromLocalFile("/b"));
        QTRY_VERIFY(!state.isSavingSettings());
        QSignalSpy spy(&state, &AppState::customSourcesChanged);
        // The file is removed so that its return proves a save ran.
        QFile::remove(configPath());
        // A source with a fresh id but an existing URL. Removal goes by id, so nothing is removed,
        // yet the change signal fires once and a save still happens.
        state.removeCustomSource(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile("/a"), true));
        QCOMPARE(spy.count(), 1);
        QTRY_VERIFY(!state.isSavingSettings());
        QVERIFY2(QFile::exists(configPath()), "an unchanged list is saved too");
        QCOMPARE(state.customSources().size(), 2);
        state.removeCustomSource(state.customSources().first());
        QCOMPARE(state.customSources().size(), 1);
        QCOMPARE(state.customSources().first().url, QUrl::fromLocalFile("/b"));
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().customSources.size(), 1);
    }

    void resetToDefaultsKeepsTheDestination()
    {
        AppState state;
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/keep")));
        state.setRecommendedFolderEnabled(5, true);
        state.setRecommendedFolderEnabled(0, false);
        state.addCustomSource(QUrl::fromLocalFile("/x"));
        // The three built-in offers come back and custom folders are dropped, while the saved
        // destination is kept.
        state.resetToDefaults();
        QCOMPARE(enabledNames(state), (QStringList{"Desktop", "Documents", "Pictures"}));
        QVERIFY(state.customSources().isEmpty());
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().selectedDestination->path(), QStringLiteral("/mnt/keep"));
        QVERIFY(savedConfig().customSources.isEmpty());
    }

    void pickersUseTheDialogProvider()
    {
        // The scripted dialogs answer each open request in turn from openAnswers and record each
        // request in openRequests.
        AppPlatform::ScopedScriptedDialogs dialogs;
        QDir(m_home.path()).mkpath("Documents");
        AppState state;
        // Four answers in order: three folders, one of them the enabled Documents; a cancel; one
        // destination; another cancel.
        dialogs->openAnswers = {{QUrl::fromLocalFile("/p/one"), QUrl::fromLocalFile(m_home.path() + "/Documents"),
                                 QUrl::fromLocalFile("/p/two")},
                                {},
                                {QUrl::fromLocalFile("/mnt/usb")},
                                {}};
        FolderPicker::pickCustomFolder(state);
        // Documents is skipped as already backed up, so two of the three are added, /p/two second.
        QCOMPARE(state.customSources().size(), 2);
        QCOMPARE(state.customSources()[1].url, QUrl::fromLocalFile("/p/two"));
        FolderPicker::pickCustomFolder(state); // cancelled
        QCOMPARE(state.customSources().size(), 2);
        FolderPicker::pickDestination(state);
        QCOMPARE(state.selectedDestination()->path(), QStringLiteral("/mnt/usb"));
        FolderPicker::pickDestination(state); // cancelled: unchanged
        QCOMPARE(state.selectedDestination()->path(), QStringLiteral("/mnt/usb"));

        // Requests 0 and 2 are the folder picker and the destination picker; 1 and 3 were the
        // cancelled repeats.
        const auto &folders = dialogs->openRequests[0];
        QVERIFY(folders.canChooseDirectories && !folders.canChooseFiles && folders.allowsMultipleSelection);
        QCOMPARE(folders.prompt, QStringLiteral("Add Folder"));
        QCOMPARE(folders.message, QStringLiteral("Select folders to protect."));
        const auto &dest = dialogs->openRequests[2];
        QVERIFY(dest.canChooseDirectories && !dest.canChooseFiles && !dest.allowsMultipleSelection
                && dest.canCreateDirectories);
        QCOMPARE(dest.prompt, QStringLiteral("Choose Backup Destination"));
        QCOMPARE(dest.message, QStringLiteral("Select a folder or external drive to store your backups."));

        // A single empty URL: the destination stays as it was.
        dialogs->openAnswers.append(QList<QUrl>{QUrl()}); // an answer that names nothing
        FolderPicker::pickDestination(state);
        QCOMPARE(state.selectedDestination()->path(), QStringLiteral("/mnt/usb"));
    }

    // Nothing is computed or scanned until a screen asks: a test chooses where the score and
    // the application list come from on the state it made, before any screen is shown.
    void theStateStartsNoWork()
    {
        AppState state;
        // No score exists until something asks for one, and no scan is running.
        QVERIFY(!state.health()->healthScore());
        QVERIFY(!state.installedApps()->isAppScanning());
        // A request waiting for its answer holds a watcher.
        QVERIFY(state.health()->findChildren<QFutureWatcherBase *>().isEmpty());
        QVERIFY(state.installedApps()->findChildren<QFutureWatcherBase *>().isEmpty());
    }

    void newestHealthRequestWins()
    {
        // PendingCalls records each start and lets the test answer the calls by index, in any
        // order.
        PendingCalls<HealthScore, std::optional<QDateTime>> computations;
        // Only grade and points vary; the other figures are fixed and never checked.
        auto score = [](HealthScore::Grade g, qint64 points) {
            return HealthScore(g, points, "detail", 1, 2, 3, 10, 10, 10);
        };
        {
            AppState state;
            // The provider is set before the first refresh, so every computation goes through the
            // test's pending calls.
            state.health()->setProvider(
                [&](const std::optional<QDateTime> &lastBackupTime) { return computations.start(lastBackupTime); });
            state.health()->refreshHealthScore();
            state.health()->refreshHealthScore();
            QCOMPARE(computations.calls.size(), 2);
            computations.answer(1, score(HealthScore::Grade::a, 90)); // the newer one ends first
            computations.answer(0, score(HealthScore::Grade::f, 10)); // the older one ends late
            // Waits for the first answer to reach the state.
            QTRY_VERIFY(state.health()->healthScore());
            QCoreApplication::processEvents(); // the older answer has come in too
            // The newer request's 90 stays although the older request's 10 arrived after it.
            QCOMPARE(state.health()->healthScore()->points(), 90);
            state.health()->refreshHealthScore();
            QCoreApplication::processEvents();
            QCOMPARE(state.health()->healthScore()->points(), 90); // kept while the next one runs
        }
        // A result that arrives after the state is gone touches nothing.
        computations.answer(2, score(HealthScore::Grade::b, 75));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void appScanRunsOnlyWhenNeeded()
    {
        PendingCalls<QList<AppInfo>> scans;
        AppState state;
        InstalledApps *apps = state.installedApps();
        // Each scan becomes a pending call that the test answers.
        apps->setProvider([&] { return scans.start(); });
        apps->refreshAppsIfNeeded();
        QVERIFY(apps->isAppScanning());
        apps->refreshAppsIfNeeded(); // already scanning
        QCOMPARE(scans.calls.size(), 1);
        // answerLast answers the most recent call, here with an empty list.
        scans.answerLast({});
        QTRY_VERIFY(!apps->isAppScanning());
        apps->refreshAppsIfNeeded(); // nothing found: scans again
        QCOMPARE(scans.calls.size(), 2);
        // The single application found, so that the next refresh has a list to keep.
        const AppInfo app(QUuid::createUuid(), "Editor", "org.example.editor",
                          QUrl::fromLocalFile("/Applications/Editor.app"), "1.0", std::nullopt, 0, std::nullopt);
        scans.answerLast({app});
        QTRY_COMPARE(apps->scannedApps().size(), 1);
        QVERIFY(!apps->isAppScanning());
        apps->refreshAppsIfNeeded(); // a list is there
        QCOMPARE(scans.calls.size(), 2);
    }

    // Of two scans that overlap, the later one's list stays, and the scan runs until it is in;
    // a scan that ends after the list is gone touches nothing.
    void newestAppScanWins()
    {
        PendingCalls<QList<AppInfo>> scans;
        // Builds an application from its name alone; the rest of its fields follow from that name
        // or are fixed.
        const auto named = [](const QString &name) {
            return AppInfo(QUuid::createUuid(), name, "org.example." + name.toLower(),
                           QUrl::fromLocalFile("/Applications/" + name + ".app"), "1.0", std::nullopt, 0, std::nullopt);
        };
        {
            AppState state;
            InstalledApps *apps = state.installedApps();
            apps->setProvider([&] { return scans.start(); });
            apps->scanApps();
            apps->scanApps();
            // The newer scan answers first, and its arrival ends the scanning.
            scans.answer(1, {named("Newer")});
            QTRY_VERIFY(!apps->isAppScanning());
            // The older scan's two applications arrive late and must not replace the newer
            // one-application list.
            scans.answer(0, {named("Older"), named("Oldest")});
            QCoreApplication::processEvents();
            QCOMPARE(apps->scannedApps().size(), 1);
            QCOMPARE(apps->scannedApps().first().name(), QString("Newer"));
            QVERIFY(!apps->isAppScanning());
            // A third scan is left running while the state is destroyed; it is answered after the
            // block ends.
            apps->scanApps();
        }
        scans.answer(2, {named("Late")});
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A scan that ends without a list (cancelled, or failed) still ends, and leaves the list it
    // found before: the application manager's spinner must not turn for ever.
    void appScanEndingWithoutAListEnds_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("cancelled") << false;
        QTest::newRow("failed") << true;
    }
    void appScanEndingWithoutAListEnds()
    {
        QFETCH(bool, fails);
        // The promise stays under the test's control; its future is what the provider hands to the
        // scan.
        QPromise<QList<AppInfo>> promise;
        AppState state;
        InstalledApps *apps = state.installedApps();
        const AppInfo found(QUuid::createUuid(), "Editor", "org.example.editor",
                            QUrl::fromLocalFile("/Applications/Editor.app"), "1.0", std::nullopt, 0, std::nullopt);
        // A list found earlier, which the failed or cancelled scan must leave in place.
        apps->setScannedApps({found});
        apps->setProvider([&] { return promise.future(); });
        apps->scanApps();
        QVERIFY(apps->isAppScanning());
        // Started, then given an exception or cancelled, then finished: either way the future ends
        // without a result.
        promise.start();
        if (fails)
            promise.setException(std::make_exception_ptr(std::runtime_error("unreadable")));
        else
            promise.future().cancel();
        promise.finish();
        QTRY_VERIFY(!apps->isAppScanning());
        QCOMPARE(apps->scannedApps().size(), 1);
    }

    void finishedRunIsRecorded_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<qint64>("files");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("alertMessage"); // empty: no alert
        QTest::addColumn<bool>("isBackup");        // the run's end becomes the last backup time
        // Three errors with no file copied make a failed run; the alert adds the sentence about
        // the report to this reason.
        const QString failed = "No file was copied; 3 items could not be backed up.";
        // A clean run raises no alert and becomes the last backup time.
        QTest::newRow("clean") << 0 << false << qint64(120) << "Backup completed"
                               << "" << true;
        QTest::newRow("three errors") << 3 << false << qint64(120) << "Backup completed with warnings"
                                      << "3 file(s) were skipped. View the report for details." << true;
        // The runner's own notice is the report's only error: still not a completed backup.
        QTest::newRow("cancelled") << 0 << true << qint64(120) << "Backup cancelled"
                                   << "Not every file was copied. View the report for details." << false;
        QTest::newRow("cancelled with errors") << 2 << true << qint64(120) << "Backup cancelled"
                                               << "Not every file was copied. View the report for details." << false;
        // Cancelled before any file was copied is still "cancelled", not "failed".
        QTest::newRow("cancelled before the first file")
            << 0 << true << qint64(0) << "Backup cancelled"
            << "Not every file was copied. View the report for details." << false;
        // Errors with zero files copied is a failure: high severity, and not a backup, so the
        // earlier time stays.
        QTest::newRow("nothing copied") << 3 << false << qint64(0) << "Backup failed"
                                        << failed + " View the report for details." << false;
    }
    void finishedRunIsRecorded()
    {
        QFETCH(int, errors);
        QFETCH(bool, cancelled);
        QFETCH(qint64, files);
        QFETCH(QString, title);
        QFETCH(QString, alertMessage);
        QFETCH(bool, isBackup);
        // A backup made three days before.
        const QDateTime earlier = utc("2026-12-11T08:00:00Z");
        // A stored earlier backup time, so the test can check that runs which are not backups
        // leave it unchanged.
        AppConfiguration before;
        before.lastBackupTime = earlier;
        QVERIFY(BackupConfigStore::shared().save(before));
        AppState state;
        state.startBackup(); // leaves "No Destination Selected", which a clean run clears
        QCOMPARE(state.alerts().size(), 1);
        // 3,500,000 bytes, shown as 3.5 MB in the log; zero bytes when no file was copied.
        BackupReport r = report(utc("2026-12-14T12:00:00Z"), errors, files, files == 0 ? 0 : 3'500'000);
        // A cancelled run carries the runner's cancel notice as one more error line.
        if (cancelled)
            r.errors << BackupRunner::cancelledText();
        // The engine's own last step: the report, then isRunning false.
        state.engine()->setRunning(true);
        if (cancelled)
            state.engine()->cancel();
        state.engine()->setLastReport(r);
        state.engine()->setRunning(false);
        // The state takes the report when running ends; wait for that.
        QTRY_VERIFY(state.lastReport().has_value());

        QCOMPARE(state.lastReport()->id, r.id);
        // Only a run that counts as a backup, clean or with warnings, moves the last backup time;
        // otherwise the earlier time stays.
        const QDateTime lastBackup = isBackup ? r.completedAt : earlier;
        QCOMPARE(state.lastBackupTime(), std::optional<QDateTime>(lastBackup));
        if (alertMessage.isEmpty()) {
            QVERIFY(state.alerts().isEmpty());
        } else {
            QCOMPARE(state.alerts().size(), 1);
            QCOMPARE(state.alerts().first().title, title);
            QCOMPARE(state.alerts().first().message, alertMessage);
            // Only a failed run is high severity; runs with warnings and cancelled runs are
            // medium.
            QCOMPARE(state.alerts().first().severity,
                     title == "Backup failed" ? RiskAlert::Severity::high : RiskAlert::Severity::medium);
        }
        // The log's entry is asked for after the save, on the same writer: once it is there, so is
        // the save.
        QTRY_COMPARE(ActivityStore::shared().load().size(), 1);
        const AppConfiguration saved = savedConfig();
        QVERIFY(saved.lastReport);
        QCOMPARE(saved.lastReport->id, r.id);
        QCOMPARE(saved.lastBackupTime, std::optional<QDateTime>(lastBackup));
        const QList<ActivityEntry> log = ActivityStore::shared().load();
        QCOMPARE(log.first().kind, ActivityEntry::Kind::backup);
        QCOMPARE(log.first().title, title);
        // For a failure the log's detail is the alert's message up to " View": the reason without
        // the pointer to the report.
        if (title == "Backup failed") // the alert's reason, the same words
            QCOMPARE(log.first().detail, alertMessage.section(" View", 0, 0));
        QCOMPARE(log.first().itemCount, files);
        if (files > 0) {
            // For runs that copied files the detail gives the count and the size: 120 files and
            // 3,500,000 bytes show as "120 files · 3.5 MB", so a megabyte is a million bytes here.
            QCOMPARE(log.first().detail, QStringLiteral("120 files \u00B7 3.5 MB"));
            QCOMPARE(log.first().bytesAffected, 3'500'000);
        }

        // What the run left to say is said again after a restart, until the next run.
        AppState restarted;
        // A new state built from the saved report shows the same last backup time and raises the
        // same alert again.
        QCOMPARE(restarted.lastBackupTime(), std::optional<QDateTime>(lastBackup));
        QCOMPARE(restarted.alerts().size(), alertMessage.isEmpty() ? 0 : 1);
        if (!alertMessage.isEmpty())
            QCOMPARE(restarted.alerts().first().message, alertMessage);
    }

    // A run the command-line tool makes while the window is open raises its alert at once, in
    // place of the earlier run's, as a run of the window's own does.
    void aRunOfTheToolRaisesItsAlertAtOnce_data()
    {
        using K = BackupProblem::Kind;
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QList<K>>("kinds");
        QTest::addColumn<QString>("title"); // empty: no alert
        QTest::addColumn<QString>("message");
        const QString reason = "The recovery manifest could not be written: Read-only file system.";
        // A manifest that could not be written makes the run a failure; its alert starts with the
        // reason set on the report below.
        QTest::newRow("failed") << QStringList{"Manifest write failed: Cannot write \"/m\": Read-only file system"}
                                << QList<K>{K::manifestNotWritten} << "Backup failed"
                                << reason + " View the report for details.";
        QTest::newRow("cancelled") << QStringList{BackupRunner::cancelledText()} << QList<K>{K::cancelled}
                                   << "Backup cancelled"
                                   << "Not every file was copied. View the report for details.";
        // A completed run removes the earlier run's warning alert and raises none of its own.
        QTest::newRow("completed") << QStringList{} << QList<K>{} << ""
                                   << "";
    }
    void aRunOfTheToolRaisesItsAlertAtOnce()
    {
        QFETCH(QStringList, errors);
        QFETCH(QList<BackupProblem::Kind>, kinds);
        QFETCH(QString, title);
        QFETCH(QString, message);
        AppConfiguration before;
        // The earlier run had two errors, so start-up raises a warnings alert that the tool's run
        // must replace.
        before.lastReport = report(utc("2026-12-11T08:00:00Z"), 2);
        before.lastBackupTime = before.lastReport->completedAt;
        QVERIFY(BackupConfigStore::shared().save(before));
        AppState state;
        QCOMPARE(state.alerts().size(), 1);
        QCOMPARE(state.alerts().first().title, QStringLiteral("Backup completed with warnings"));

        BackupReport run = report(utc("2026-12-14T12:00:00Z"));
        run.errors = errors;
        run.errorKinds = kinds;
        // Only the manifest failure carries a failure reason, which the alert's message begins
        // with.
        if (!kinds.isEmpty() && kinds.first() == BackupProblem::Kind::manifestNotWritten)
            run.failureReason = "The recovery manifest could not be written: Read-only file system.";
        // This is how the tool records a run: straight into the store. The window learns of it
        // with no call on the state.
        QVERIFY(BackupConfigStore::shared().recordRun(run, BackupConfigStore::shared().loadSettings()));
        // Waits until the state holds this run's report, which is when its alert must have
        // changed.
        QTRY_VERIFY(state.lastReport() && state.lastReport()->id == run.id);
        QCOMPARE(state.alerts().size(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty()) {
            QCOMPARE(state.alerts().first().title, title);
            QCOMPARE(state.alerts().first().message, message);
        }
    }

    // The alert of a run with warnings counts its skipped files as the report lists them: the
    // run's other warnings are no skipped files.
    void warningAlertCountsTheSkippedFiles_data()
    {
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("message");
        const QString link = "Removed link: /v/Latest/x (pointed to /etc)";
        // Only the Skip lines count as skipped files: two of the three here. The removed link is a
        // warning but no skipped file.
        QTest::newRow("skipped files and a removed link") << QStringList{"Skip a: denied", link, "Skip b: denied"}
                                                          << "2 file(s) were skipped. View the report for details.";
        // A pipe left out as not a regular file still counts as one skipped file.
        QTest::newRow("a pipe left out") << QStringList{"Skip fifo: Not a regular file"}
                                         << "1 file(s) were skipped. View the report for details.";
        // With no skipped file at all, the message counts warnings instead.
        QTest::newRow("a removed link alone") << QStringList{link} << "1 warning(s). View the report for details.";
    }
    void warningAlertCountsTheSkippedFiles()
    {
        QFETCH(QStringList, errors);
        QFETCH(QString, message);
        BackupReport run = report(utc("2026-12-14T12:00:00Z"));
        run.errors = errors;
        // Tested on AlertTexts directly, without a state; the outcome is worked out from the
        // report alone.
        const std::optional<RiskAlert> alert = AlertTexts::runAlert(BackupOutcome::of(run), run);
        QVERIFY(alert);
        QCOMPARE(alert->title, QStringLiteral("Backup completed with warnings"));
        QCOMPARE(alert->message, message);
    }

    // A run that could not make its folders leaves no report, but says why until the next run.
    void failedRunLeavesItsReason()
    {
        AppState state;
        const QString reason = "Could not create backup folders: Permission denied";
        // An error set between the start and the end of running stands for a run that stopped
        // before it made any report.
        state.engine()->setRunning(true);
        state.engine()->setLastError(reason);
        state.engine()->setRunning(false);
        QTRY_COMPARE(state.alerts().size(), 1);
        QCOMPARE(state.alerts().first().title, QStringLiteral("Backup failed"));
        QCOMPARE(state.alerts().first().message, reason);
        QCOMPARE(state.alerts().first().severity, RiskAlert::Severity::high);
        QVERIFY(!state.lastReport());
        // No report reaches the state or the file; the reason lives only in the alert and in the
        // log.
        QVERIFY(!savedConfig().lastReport);
        QTRY_COMPARE(ActivityStore::shared().load().size(), 1);
        const QList<ActivityEntry> log = ActivityStore::shared().load();
        QCOMPARE(log.first().kind, ActivityEntry::Kind::backup);
        QCOMPARE(log.first().title, QStringLiteral("Backup failed"));
        QCOMPARE(log.first().detail, reason);
        // itemCount is 0, since nothing was copied.
        QCOMPARE(log.first().itemCount, 0);

        // The next run takes the reason away as it starts.
        state.engine()->setRunning(true);
        QTRY_VERIFY(state.alerts().isEmpty());
    }

    void realBackupReachesTheStateAndTheLog()
    {
        // Two files in the source, one of them in a subfolder, so filesCopied must be 2.
        const QString source = m_home.filePath("Projects");
        QVERIFY(TestFiles::write(source + "/a.txt", "alpha"));
        QVERIFY(TestFiles::write(source + "/sub/b.txt", "beta beta"));
        const QString dest = m_home.filePath("Backups");
        QVERIFY(QDir().mkpath(dest));
        AppState state;
        // Every offer is switched off, so only the one custom folder is backed up.
        for (int i = 0; i < state.recommendedFolders().size(); ++i)
            state.setRecommendedFolderEnabled(i, false);
        state.addCustomSource(QUrl::fromLocalFile(source));
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(dest)));
        // A real run through the engine; the state learns of it the same way as of any run.
        state.engine()->startBackup(
            BackupJob(state.allEnabledSources(), *state.selectedDestination(), QDateTime::currentDateTimeUtc()));
        // Allows up to ten seconds for the real copy.
        QTRY_VERIFY_WITH_TIMEOUT(state.lastReport().has_value(), 10000);
        QCOMPARE(state.lastReport()->filesCopied, 2);
        QVERIFY(state.alerts().isEmpty());
        QTRY_COMPARE(ActivityStore::shared().load().size(), 1);
        const QList<ActivityEntry> log = ActivityStore::shared().load();
        QCOMPARE(log.first().title, QStringLiteral("Backup completed"));
        QCOMPARE(log.first().itemCount, 2);
        // The report saved in config.json is the one the state holds.
        QCOMPARE(savedConfig().lastReport->id, state.lastReport()->id);
    }
};

// Generates main() with an application object, which the event-loop waits and timers in these
// tests need. The .moc include is needed because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_AppState)
#include "tst_AppState.moc"
