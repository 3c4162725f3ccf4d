/*
 * Each data row pairs a screen built on a fresh AppState with a change that needs saving. The test
 * shows the screen and checks its note is hidden, then holds config.json's lock file and shortens
 * the lock wait so the save cannot get through. It then checks that the named label shows the
 * expected text and that the file's bytes are unchanged, and saves a screenshot. Finally it
 * releases the lock and waits for the note to go and the file to change.
 */
#include "../ViewTesting.h"
#include "Components/L10n.h"
#include "Platform/Locks/LockWait.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "State/StoreRetry.h"
#include "StoppedHolder.h"
#include "TestHome.h"
#include "Views/Backup/BackupProgressView.h"
#include "Views/Backup/ProtectedItemsView.h"
#include "Views/Dashboard/DashboardVM.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/Settings/SettingsVM.h"
#include "Views/Settings/SettingsView.h"

#include <QtTest>

#include <functional>
#include <memory>

// While another program holds config.json's lock past the wait's bound, every screen that shows
// what the window could not save yet says so, and stops saying it once the save has landed.
class tst_UnsavedSettingsShown : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every row, failed ones included, so the shortened lock wait never carries into
    // the next row.
    void cleanup() { Platform::LockWait::setForTesting(0); }
    void eachScreenSaysWhatIsNotSaved_data();
    void eachScreenSaysWhatIsNotSaved();

private:
    TestHome m_home; // before the first use of the shared stores
};

namespace {
// A screen, the change made while it is shown, and the name of its note.
struct Case
{
    std::function<QWidget *(AppState &)> screen;
    std::function<void(AppState &)> change;
    QString note;
    QString text;
};

// Marks the engine running, gives it a report of a run that began 60 seconds before `end`, then
// marks it stopped, so the screens see a finished run.
void finishRun(AppState &state)
{
    const QDateTime end = QDateTime::currentDateTimeUtc();
    BackupEngine *engine = state.engine();
    engine->setRunning(true);
    engine->setLastReport(BackupReport(QUuid::createUuid(), end.addSecs(-60), end, {"/src"}, "/dest",
                                       "/dest/Sorvane/m/Latest/Personal Files", 2, 0, 2048, {},
                                       "/dest/Sorvane/m/Latest/recovery-manifest.json"));
    engine->setRunning(false);
}

// The dashboard lists the folders only once there is a destination.
void chooseDestination(AppState &state)
{
    state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/held")));
}
}
// Lets QTest::addColumn<Case> and QFETCH carry the struct as a row's value.
Q_DECLARE_METATYPE(Case)

void tst_UnsavedSettingsShown::eachScreenSaysWhatIsNotSaved_data()
{
    QTest::addColumn<Case>("shown");
    // Switching off the first recommended folder is a settings change, shared by the protected
    // items and settings rows.
    const auto switchOff = [](AppState &state) { state.setRecommendedFolderEnabled(0, false); };
    QTest::newRow("protected items") << Case{[](AppState &state) {
                                                 return new ProtectedItemsView(new ProtectedItemsVM(state, {}));
                                             },
                                             switchOff, "unsavedNote", L10n::Saving::settingsNotYetSaved()};
    QTest::newRow("settings") << Case{[](AppState &state) { return new SettingsView(new SettingsVM(state)); },
                                      switchOff, "unsavedNote", L10n::Saving::settingsNotYetSaved()};
    QTest::newRow("a finished run") << Case{[](AppState &state) {
                                                return new BackupProgressView(new BackupProgressVM(state));
                                            },
                                            finishRun, "unrecordedNote", L10n::Saving::runNotYetRecorded()};
    const auto dashboard = [](AppState &state) { return new DashboardView(new DashboardVM(state)); };
    QTest::newRow("the dashboard's folders")
        << Case{dashboard, chooseDestination, "unsavedNote", L10n::Saving::settingsNotYetSaved()};
    // The destination comes first so the dashboard lists its folders, then the run finishes; the
    // row expects the run's text under the same unsavedNote label.
    const auto finishRunThere = [](AppState &state) {
        chooseDestination(state);
        finishRun(state);
    };
    QTest::newRow("the dashboard's last run")
        << Case{dashboard, finishRunThere, "unsavedNote", L10n::Saving::runNotYetRecorded()};
}

void tst_UnsavedSettingsShown::eachScreenSaysWhatIsNotSaved()
{
    QFETCH(Case, shown);
    const QString configPath = BackupConfigStore::shared().configPath();
    // Each row starts with no config file, and the wait below lets AppState's own first save
    // settle before any bytes are compared.
    QFile::remove(configPath);
    AppState state;
    QTRY_VERIFY(!state.isSavingSettings());
    std::unique_ptr<QWidget> screen(shown.screen(state));
    QVERIFY(ViewTesting::shownAt(screen.get(), 900, 700));
    // The note must be hidden beforehand, so its later appearance can only come from the held
    // lock.
    QVERIFY(!ViewTesting::shown(screen.get(), shown.note));

    auto holder = std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile, configPath + ".lock");
    QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));
    // A 200 ms bound makes the blocked save give up quickly instead of stalling the test.
    Platform::LockWait::setForTesting(200);
    const QByteArray before = TestFiles::read(configPath);
    shown.change(state);
    QTRY_VERIFY(ViewTesting::shown(screen.get(), shown.note));
    QCOMPARE(ViewTesting::labelText(screen.get(), shown.note), shown.text);
    // Unchanged bytes show the save did not land while the lock was held.
    QCOMPARE(TestFiles::read(configPath), before);
    // The file name comes from the row's tag with spaces turned to hyphens, e.g.
    // "unsaved-a-finished-run".
    screen->grab().save(ViewTesting::shotPath("unsaved-" + QString(QTest::currentDataTag()).replace(' ', '-')));

    // Destroying the holder releases the lock. The timeout of twice the longest retry pause leaves
    // room for at least one retry after the release.
    holder.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!ViewTesting::shown(screen.get(), shown.note), 2 * StoreRetry::kLongestPauseMs);
    QVERIFY(TestFiles::read(configPath) != before);
}

QTEST_MAIN(tst_UnsavedSettingsShown)
#include "tst_UnsavedSettingsShown.moc"
