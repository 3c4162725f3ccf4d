#include "../ViewTesting.h"
#include "AppStateTesting.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "State/AppState.h"
#include "TestHome.h"

#include <QtTest>

using namespace AppStateTesting;
using ViewTesting::enabledNames;
using S = Screen;

// What the command-line tool saves while the window is open is taken in, and the window saves only its own changes over
// it.
class tst_AppStateMerging : public QObject, private StoredState
{
    Q_OBJECT

    // Changes config.json as the command-line tool would, behind the window's back: one of the
    // tool's changes named before saveMakesOnlyItsOwnChange_data, or "in place /srv/sharex", which
    // writes the folder /srv/shared over as /srv/sharex, keeping the file's size. False when it
    // could not be made.
    bool makeToolChange(const QString &toolChange) const
    {
        const QString argument = toolChange.section(' ', 1);
        if (toolChange == "garble")
            return TestFiles::write(configPath(), "{\"customSources\":");
        if (toolChange.startsWith("in place ")) {
            QByteArray text = TestFiles::read(configPath());
            if (!text.contains("\\/srv\\/shared"))
                return false;
            text.replace("\\/srv\\/shared", QByteArray("\\/srv\\/sharex"));
            return TestFiles::write(configPath(), text);
        }
        return BackupConfigStore::shared().update([&](AppConfiguration &config) {
            const QUrl url = QUrl::fromLocalFile(argument);
            if (toolChange == "empty")
                config = AppConfiguration();
            else if (toolChange.startsWith("add "))
                config.customSources.append(BackupSource(QUuid::createUuid(), url, true));
            else if (toolChange.startsWith("remove "))
                config.customSources.removeIf([&](const BackupSource &s) { return s.url == url; });
            else if (toolChange.startsWith("dest "))
                config.selectedDestination = BackupDestination(QUuid::createUuid(), url);
            else if (toolChange.startsWith("enable "))
                config.enabledRecommendedFolders.append(argument);
            return true;
        });
    }

private slots:
    void init() { emptyStores(); }

    // What the command-line tool saves while the window is open shows in the window, and the
    // window's next save keeps it.
    void toolChangesAreTakenOverAndKept()
    {
        AppState state;
        QVERIFY(BackupConfigStore::shared().update([](AppConfiguration &config) {
            config.customSources.append(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile("/srv/tool"), true));
            config.enabledRecommendedFolders.append("Music");
            return true;
        }));
        QTRY_COMPARE(state.customSources().size(), 1);
        QCOMPARE(state.customSources().first().url, QUrl::fromLocalFile("/srv/tool"));
        QCOMPARE(enabledNames(state), (QStringList{"Desktop", "Documents", "Pictures", "Music"}));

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
        QTest::newRow("both add the same folder")
            << "add /srv/same"
            << "add /srv/same/" << QStringList{"/srv/shared", "/srv/same"} << builtIn << "";
        QTest::newRow("the tool's removal stands")
            << "remove /srv/shared"
            << "enable Music" << QStringList{} << QStringList{"Desktop", "Documents", "Pictures", "Music"} << "";
        QTest::newRow("the window's removal stands")
            << "add /srv/tool"
            << "remove /srv/shared" << QStringList{"/srv/tool"} << builtIn << "";
        QTest::newRow("the tool's destination stays")
            << "dest /mnt/tool"
            << "add /srv/window" << QStringList{"/srv/shared", "/srv/window"} << builtIn << "/mnt/tool";
        QTest::newRow("the window's destination wins")
            << "dest /mnt/tool"
            << "dest /mnt/window" << QStringList{"/srv/shared"} << builtIn << "/mnt/window";
        QTest::newRow("each switches its own offer")
            << "enable Music"
            << "disable Desktop" << QStringList{"/srv/shared"} << QStringList{"Documents", "Pictures", "Music"} << "";
        QTest::newRow("the tool's emptying stands")
            << "empty"
            << "add /srv/window" << QStringList{"/srv/window"} << QStringList{} << "";
        QTest::newRow("a garbled file gives way to the window's whole")
            << "garble"
            << "add /srv/window" << QStringList{"/srv/shared", "/srv/window"} << builtIn << "";
        // Written over in place at once, the file keeps its size and maybe its times.
        QTest::newRow("the tool's change in place stands")
            << "in place /srv/sharex"
            << "add /srv/window" << QStringList{"/srv/sharex", "/srv/window"} << builtIn << "";
    }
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
        QVERIFY(makeToolChange(toolChange));

        const QString windowArgument = windowChange.section(' ', 1);
        const auto offer = [&] {
            return int(std::find_if(state.recommendedFolders().cbegin(), state.recommendedFolders().cend(),
                                    [&](const RecommendedFolder &f) { return f.name == windowArgument; })
                       - state.recommendedFolders().cbegin());
        };
        if (windowChange.startsWith("add "))
            state.addCustomSource(QUrl::fromLocalFile(windowArgument));
        else if (windowChange.startsWith("remove "))
            state.removeCustomSource(state.customSources().first());
        else if (windowChange.startsWith("dest "))
            state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(windowArgument)));
        else
            state.setRecommendedFolderEnabled(offer(), windowChange.startsWith("enable "));

        QTRY_VERIFY(!state.isSavingSettings());
        const AppConfiguration saved = savedConfig();
        QStringList savedPaths, shownPaths;
        for (const BackupSource &s : saved.customSources)
            savedPaths << QDir::cleanPath(s.url.toLocalFile());
        for (const BackupSource &s : state.customSources())
            shownPaths << QDir::cleanPath(s.url.toLocalFile());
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
    void keptFoldersAreWhatIsStoredNow()
    {
        QFETCH(QString, toolChange);
        QFETCH(QStringList, backedUp);
        QFETCH(QString, destination);
        AppState state;
        state.addCustomSource(QUrl::fromLocalFile("/srv/shared"));
        QTRY_VERIFY(!state.isSavingSettings());
        QVERIFY(makeToolChange(toolChange));

        const TrashAction::Kept kept = state.keptFolders();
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
        QCOMPARE(shownPaths, backedUp);
    }
};

QTEST_MAIN(tst_AppStateMerging)
#include "tst_AppStateMerging.moc"
