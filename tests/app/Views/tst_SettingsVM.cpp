/*
 * Tests SettingsVM against a real AppState. One test switches recommended folders on by index and
 * checks that the VM lists only those, by name. The other makes one kind of state change, then
 * uses a QSignalSpy to check whether formChanged fired. Events are processed before the spy is
 * read, so queued signals are counted too.
 */
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "Views/Settings/SettingsVM.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QSignalSpy>
#include <QtTest>

class tst_SettingsVM : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void onlySwitchedOnFoldersAreListed_data();
    void onlySwitchedOnFoldersAreListed();
    void formChangesOnlyWithWhatItShows_data();
    void formChangesOnlyWithWhatItShows();

private:
    TestHome m_home;
};

// Runs before each row, so every AppState built in a test comes after the stored configuration is
// forgotten.
void tst_SettingsVM::init()
{
    ViewTesting::forgetConfiguration(m_home);
}

void tst_SettingsVM::onlySwitchedOnFoldersAreListed_data()
{
    QTest::addColumn<QList<int>>("switchedOn"); // indexes into the recommended folders
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("none") << QList<int>{} << QStringList{};
    // Names come out in the folders' own order, not the order given: {4, 1} yields Documents
    // before Movies.
    QTest::newRow("in list order") << QList<int>{4, 1} << QStringList{"Documents", "Movies"};
    QTest::newRow("first and last") << QList<int>{0, 6} << QStringList{"Desktop", "Photos Library"};
}

void tst_SettingsVM::onlySwitchedOnFoldersAreListed()
{
    QFETCH(QList<int>, switchedOn);
    QFETCH(QStringList, listed);
    AppState state;
    QList<RecommendedFolder> folders = state.recommendedFolders();
    // Every folder whose index is not in switchedOn is switched off, so only the given indexes can
    // be listed.
    for (int i = 0; i < folders.size(); ++i)
        folders[i].isEnabled = switchedOn.contains(i);
    state.setRecommendedFolders(folders);
    SettingsVM vm(state);
    QStringList names;
    for (const RecommendedFolder &f : vm.enabledRecommendedFolders())
        names << f.name;
    QCOMPARE(names, listed);
}

void tst_SettingsVM::formChangesOnlyWithWhatItShows_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("redraws");
    QTest::newRow("destination") << 0 << true;
    QTest::newRow("recommended folder") << 1 << true;
    QTest::newRow("custom folder") << 2 << true;
    // Backup progress and the application list are not shown by the form, so these rows expect no
    // formChanged at all.
    QTest::newRow("backup progress") << 3 << false;
    QTest::newRow("application list") << 4 << false;
}

// The settings window may stay open during a backup: the form is rebuilt for what it shows and
// for nothing else.
void tst_SettingsVM::formChangesOnlyWithWhatItShows()
{
    QFETCH(int, change);
    QFETCH(bool, redraws);
    AppState state;
    SettingsVM vm(state);
    QSignalSpy form(&vm, &SettingsVM::formChanged);
    switch (change) {
    case 0:
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.path() + "/B")));
        break;
    case 1:
        state.setRecommendedFolderEnabled(3, true);
        break;
    case 2:
        state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Work"));
        break;
    case 3:
        state.engine()->setRunning(true);
        state.engine()->setTotalEstimate(10);
        state.engine()->incrementCopied(100, "a.txt");
        // Lets progress signals queued during the run arrive while the engine still reports
        // running.
        QCoreApplication::processEvents();
        state.engine()->setRunning(false);
        break;
    case 4:
        state.installedApps()->setAppScanning(true);
        state.installedApps()->setScannedApps({});
        state.installedApps()->setAppScanning(false);
        break;
    }
    QCoreApplication::processEvents();
    // A single emission is enough to count as a redraw.
    QCOMPARE(form.size() > 0, redraws);
}

QTEST_MAIN(tst_SettingsVM)
#include "tst_SettingsVM.moc"
