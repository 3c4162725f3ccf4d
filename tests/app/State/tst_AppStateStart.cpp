/*
 * Runs AppState's construction against each kind of stored start: no file, a config.json, legacy
 * settings from an older version, or a file that cannot be read. It then checks what the window
 * shows and what its first save writes back. The data function builds one row per case as raw
 * config bytes plus legacy key/value pairs, and the test function writes these before constructing
 * AppState. init empties the stores before every row. UnreadableSettings places the broken files
 * for the alert test and supplies the alert reason each one should give.
 */
#include "../ViewTesting.h"
#include "AppStateTesting.h"
#include "Models/ProtectedFolders.h"
#include "Platform/LegacySettings.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "UnreadableSettings.h"

#include <QJsonArray>
#include <QtTest>

using namespace AppStateTesting;
using ViewTesting::enabledNames;
using S = Screen;

// What the window starts from: config.json, or the settings of an older version, or nothing it can read.
class tst_AppStateStart : public QObject, private StoredState
{
    Q_OBJECT

private slots:
    // Runs before each row as well as each function, so a config.json or kept copy from one case
    // never becomes the next case's start.
    void init() { emptyStores(); }

    void startUpLoadsOrMigrates_data()
    {
        // The test writes a file only for non-empty bytes, so QByteArray() stands for a missing
        // config.json.
        QTest::addColumn<QByteArray>("config"); // empty: no file
        QTest::addColumn<QVariantMap>("legacy");
        QTest::addColumn<QStringList>("enabled"); // in the state and in the saved file
        QTest::addColumn<QStringList>("custom");  // paths, in the state and in the saved file
        QTest::addColumn<QString>("destination"); // path, or empty for none
        QTest::addColumn<QDateTime>("lastBackup");
        // Whether sv.selectedDestination is still among the legacy settings after start; only the
        // row whose config.json already has a destination expects true.
        QTest::addColumn<bool>("legacyDestinationLeft");

        const QStringList builtIn{"Desktop", "Documents", "Pictures"};
        const QDateTime t1 = utc("2026-12-01T10:00:00Z");
        const QDateTime t2 = utc("2026-12-10T08:30:00Z");
        const QByteArray legacyReport = json(report(t1).toJson());
        // Both list keys are always written, so config({}) stores explicitly empty lists rather
        // than absent ones, which the empty-list rows rely on.
        auto config = [](const QJsonObject &extra, const QJsonArray &enabled = {}, const QJsonArray &custom = {}) {
            QJsonObject o = extra;
            o["enabledRecommendedFolders"] = enabled;
            o["customSources"] = custom;
            return json(o);
        };

        QTest::newRow("first start") << QByteArray() << QVariantMap() << builtIn << QStringList() << QString()
                                     << QDateTime() << false;
        QTest::newRow("stored empty list brings the built-in folders back")
            << config({}) << QVariantMap() << builtIn << QStringList() << QString() << QDateTime() << false;
        QTest::newRow("the tool's first set-up protects the built-in folders")
            << config({{"selectedDestination", destinationJson("/mnt/dest")}}) << QVariantMap() << builtIn
            << QStringList() << "/mnt/dest" << QDateTime() << false;
        QTest::newRow("an empty list beside custom folders brings the built-in folders back")
            << config({}, {}, {sourceJson("/data/mine")}) << QVariantMap() << builtIn << QStringList{"/data/mine"}
            << QString() << QDateTime() << false;
        // "Nope" is dropped and "Downloads" kept, and because the stored list is not empty the
        // built-in three are not added back.
        QTest::newRow("unknown names are ignored")
            << config({}, {"Downloads", "Nope"}) << QVariantMap() << QStringList{"Downloads"} << QStringList()
            << QString() << QDateTime() << false;
        QTest::newRow("undecodable file starts like a first start")
            << QByteArray("{not json") << QVariantMap() << builtIn << QStringList() << QString() << QDateTime()
            << false;
        QTest::newRow("destination in config ignores the legacy keys")
            << config({{"selectedDestination", destinationJson("/mnt/a")}}, {"Music"})
            << QVariantMap{{"sv.selectedDestination", json(destinationJson("/mnt/old"))}} << QStringList{"Music"}
            << QStringList() << "/mnt/a" << QDateTime() << true;
        // Legacy order Movies, Desktop comes out as Desktop, Movies, so the expected names follow
        // the order of the recommended folders rather than the stored order.
        QTest::newRow("legacy keys migrate")
            << QByteArray()
            << QVariantMap{{"sv.selectedDestination", json(destinationJson("/mnt/old"))},
                           {"sv.enabledRecommended", QStringList{"Movies", "Desktop"}},
                           {"sv.customSources", QJsonDocument(QJsonArray{sourceJson("/data/x")}).toJson()},
                           {"sv.lastReport", legacyReport}}
            << QStringList{"Desktop", "Movies"} << QStringList{"/data/x"} << "/mnt/old" << t1 << false;
        QTest::newRow("undecodable legacy destination is dropped and removed")
            << QByteArray() << QVariantMap{{"sv.selectedDestination", QByteArray("garbage")}} << builtIn
            << QStringList() << QString() << QDateTime() << false;
        // Unlike an empty list in config.json, an empty legacy list is taken literally and leaves
        // every folder off.
        QTest::newRow("legacy empty list switches every folder off")
            << QByteArray()
            << QVariantMap{{"sv.selectedDestination", json(destinationJson("/mnt/old"))},
                           {"sv.enabledRecommended", QStringList()}}
            << QStringList() << QStringList() << "/mnt/old" << QDateTime() << false;
        // config.json's folders, report and time (t2, not the legacy t1) win, while the legacy
        // destination fills the one field config.json lacks; that destination key is then removed,
        // hence false.
        QTest::newRow("migration keeps what config.json holds")
            << config({{"lastReport", report(t2).toJson()}, {"lastBackupTime", "2026-12-10T08:30:00Z"}}, {"Music"},
                      {sourceJson("/data/kept")})
            << QVariantMap{{"sv.selectedDestination", json(destinationJson("/mnt/old"))},
                           {"sv.enabledRecommended", QStringList{"Movies"}},
                           {"sv.customSources", QJsonDocument(QJsonArray{sourceJson("/data/legacy")}).toJson()},
                           {"sv.lastReport", legacyReport}}
            << QStringList{"Music"} << QStringList{"/data/kept"} << "/mnt/old" << t2 << false;
    }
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
        // Filled before AppState exists, because its constructor is where legacy keys are read and
        // migrated.
        AppPlatform::ScopedInMemoryLegacySettings settings;
        for (auto it = legacy.cbegin(); it != legacy.cend(); ++it)
            settings->values.insert(it.key(), it.value());

        AppState state;
        // Seven recommended folders are offered whatever was stored; only their enabled flags vary
        // by row.
        QCOMPARE(state.recommendedFolders().size(), 7);
        QCOMPARE(enabledNames(state), enabled);
        QStringList customPaths;
        for (const BackupSource &s : state.customSources())
            customPaths << s.url.toLocalFile();
        QCOMPARE(customPaths, custom);
        QCOMPARE(state.selectedDestination() ? state.selectedDestination()->path() : QString(), destination);
        QCOMPARE(state.lastBackupTime().value_or(QDateTime()), lastBackup);
        // Migration removes only the destination key, and only when it was used or could not be
        // decoded.
        QCOMPARE(settings->contains("sv.selectedDestination"), legacyDestinationLeft);
        if (legacy.contains("sv.lastReport"))
            QVERIFY2(settings->contains("sv.lastReport"), "only the destination key is removed");

        // Waits for the start's own save to land, so savedConfig reads what the window wrote
        // rather than the row's input.
        QTRY_VERIFY(!state.isSavingSettings());
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.enabledRecommendedFolders, enabled);
        QCOMPARE(saved.customSources.size(), custom.size());
        QCOMPARE(saved.selectedDestination ? saved.selectedDestination->path() : QString(), destination);
        QCOMPARE(saved.lastBackupTime.value_or(QDateTime()), lastBackup);
        // The tool protects what the window saved.
        QCOMPARE(ProtectedFolders::sources(saved).size(), enabled.size() + custom.size());
        QCOMPARE(state.selectedScreen(), std::optional<S>(S::dashboard));
        QVERIFY(!state.isOnboardingCompleted());
        // Only a file that is there and cannot be read is told of (unreadableSettingsAreTold).
        QCOMPARE(state.alerts().size(), QByteArray(QTest::currentDataTag()).startsWith("undecodable file") ? 1 : 0);
    }

    // The window that starts on a configuration it cannot read starts as on a first start, and
    // says so where the user looks: an alert with the reason and where the file was kept.
    void unreadableSettingsAreTold_data() { UnreadableSettings::addRows({"cut short", "pipe", "unreadable"}); }
    void unreadableSettingsAreTold()
    {
        // Some reasons carry a %1 placeholder for the config path, filled in here before the
        // prefix comparison.
        QFETCH(QString, what);
        QFETCH(QString, reason);
        if (reason.contains("%1"))
            reason = reason.arg(configPath());
        QDir data = QFileInfo(configPath()).dir();
        // Copies kept by an earlier test are removed first, so the count of exactly one below
        // belongs to this start alone.
        for (const QString &name : data.entryList({"config.json.corrupt-*"}, QDir::AllEntries | QDir::System))
            QVERIFY(data.remove(name)); // kept by an earlier test
        // Set only by cases that rely on file permissions; when they cannot take effect here, the
        // case cannot be tested and is skipped.
        std::unique_ptr<PermissionsEnforced> enforced;
        QVERIFY(UnreadableSettings::place(what, configPath(), enforced));
        if (enforced && !enforced->isActive())
            QSKIP("permissions cannot be enforced here");

        AppState state;
        // Even with an unreadable file the window shows the first-start defaults.
        QCOMPARE(enabledNames(state), (QStringList{"Desktop", "Documents", "Pictures"}));
        QTRY_VERIFY(!state.isSavingSettings());
        const QStringList kept = data.entryList({"config.json.corrupt-*"}, QDir::AllEntries | QDir::System);
        // The unreadable file is kept aside under one config.json.corrupt-* name before the
        // default settings are saved over it.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(state.alerts().size(), 1);
        const RiskAlert alert = state.alerts().first();
        QCOMPARE(alert.title, QStringLiteral("Settings Could Not Be Read"));
        QCOMPARE(alert.severity, RiskAlert::Severity::high);
        QVERIFY2(alert.message.startsWith(reason), qPrintable(alert.message));
        // The message's tail names the kept copy's full path, tying the alert to the file found on
        // disk above.
        QVERIFY2(alert.message.endsWith(" Sorvane started with its default settings; the file was kept as "
                                        + data.filePath(kept.first()) + "."),
                 qPrintable(alert.message));
    }
};

QTEST_MAIN(tst_AppStateStart)
#include "tst_AppStateStart.moc"
