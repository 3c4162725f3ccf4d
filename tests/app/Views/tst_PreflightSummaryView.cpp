/*
 * Tests the backup preflight summary screen and its view model. One part is the rule that maps the
 * checked and current inputs to start, check again or no destination. Another is which cards,
 * labels and colours a finished check shows. A third is what confirm and cancel do to the screen
 * and the backup engine. Most tests build an AppState with only Documents enabled and a
 * destination under TestHome, hand a new PreflightSummaryVM to the view and wait until analysis
 * ends. Others replace the view model's provider with a lambda returning a hand-made
 * PreflightResult future, to set the result's values and when it arrives. Before every test the
 * stored configuration is forgotten; once per run, the two Documents files and the Drive folder
 * are written.
 */
#include "Components/BusyIndicator.h"
#include "Components/ElidedLabel.h"
#include "Platform/Mounts/DiskSpace.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Theme.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "Views/Preflight/PreflightSummaryVM.h"
#include "Views/Preflight/PreflightSummaryView.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <vector>

using Action = PreflightSummaryVM::ConfirmAction;
using S = Screen;

using ViewTesting::labelText;
using ViewTesting::shotPath;

class tst_PreflightSummaryView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void confirmAction_data();
    void confirmAction();
    void resultStates_data();
    void resultStates();
    void cancelGoesBack();
    void confirmStartsWhatWasChecked();
    void confirmAfterFoldersChangedChecksAgain();
    void confirmWithoutDestination();
    void aDriveThatIsNotConnectedIsNotBackedUpTo();
    void aDriveGoneBeforeConfirmIsNotBackedUpTo();
    void disabledConfirmReads_data();
    void disabledConfirmReads();
    void overtakenCheckLeavesNoTrace_data();
    void overtakenCheckLeavesNoTrace();
    void freeSpaceIsRedOnlyWhenItIsShort_data();
    void freeSpaceIsRedOnlyWhenItIsShort();

private:
    // Enables only the recommended folder named Documents, so each check counts exactly a.txt and
    // b/c.txt from the case setup.
    void onlyDocuments(AppState &state);
    // Makes a destination with a fresh id at home/name; the folder is not created here, so only
    // names made elsewhere, such as Drive, exist on disk.
    BackupDestination destination(const QString &name);
    // Shared by every test function and data row; only its configuration is forgotten before each
    // one, so files written in one test stay for the next.
    TestHome m_home;
};

void tst_PreflightSummaryView::init()
{
    // Qt calls init before every test function and every data row, so configuration saved by
    // storeLastRunOnto in one test must not reach another.
    ViewTesting::forgetConfiguration(m_home);
}

namespace {
QColor colorOf(QWidget *view, const QString &name)
{
    auto *l = view->findChild<QLabel *>(name);
    // A missing label gives an invalid QColor, so a comparison with a theme colour fails instead
    // of dereferencing null.
    return l ? l->palette().color(QPalette::WindowText) : QColor();
}

QStringList lines(QWidget *card)
{
    // A null card yields an empty list, which is what a check with no errors expects, since no
    // errors card is then shown.
    QStringList out;
    if (card)
        for (QLabel *l : card->findChildren<QLabel *>("messageLine")) {
            // A long message is shown wrapped; its text is still the whole message.
            auto *wrapped = dynamic_cast<ElidedLabel *>(l);
            out << (wrapped ? wrapped->text() : l->text());
        }
    return out;
}

// A configuration whose destination is `drive` and whose last run wrote onto `written`.
bool storeLastRunOnto(const BackupDestination &drive, const DestinationDrive &written)
{
    // Saves a configuration whose last report's drive identity is `written`, letting each test
    // choose whether it matches the destination's current file system; the bool from save lets the
    // caller QVERIFY it.
    BackupReport last(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), {},
                      drive.path(), drive.path() + "/Sorvane/Mac/Latest/Personal Files", 2, 0, 11, {},
                      drive.path() + "/Sorvane/Mac/Latest/recovery-manifest.json");
    last.destinationDrive = written;
    AppConfiguration stored;
    stored.selectedDestination = drive;
    stored.lastReport = last;
    return BackupConfigStore::shared().save(stored);
}

PreflightSummaryVM::Inputs inputs(const QStringList &sources, const QString &destination)
{
    // An empty destination string stands for no destination, as the "destination gone" and "never
    // had one" rows show.
    return {sources, destination};
}
}

void tst_PreflightSummaryView::initTestCase()
{
    // "hello" is 5 bytes and "world!" 6, so the Documents estimate is 2 files and 11 bytes, the
    // numbers checked in resultStates and after a copy.
    QVERIFY(TestFiles::write(m_home.path() + "/Documents/a.txt", "hello"));
    QVERIFY(TestFiles::write(m_home.path() + "/Documents/b/c.txt", "world!"));
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Drive"));
}

void tst_PreflightSummaryView::onlyDocuments(AppState &state)
{
    QList<RecommendedFolder> folders = state.recommendedFolders();
    // Every other folder is switched off, including ones enabled by default.
    for (RecommendedFolder &f : folders)
        f.isEnabled = f.name == "Documents";
    state.setRecommendedFolders(folders);
}

BackupDestination tst_PreflightSummaryView::destination(const QString &name)
{
    return BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.path() + "/" + name));
}

void tst_PreflightSummaryView::confirmAction_data()
{
    QTest::addColumn<PreflightSummaryVM::Inputs>("checked");
    QTest::addColumn<PreflightSummaryVM::Inputs>("now");
    QTest::addColumn<Action>("action");
    // Only identical sources and destination give Start; adding or dropping a source, or changing
    // the destination, gives CheckAgain; an empty current destination gives NoDestination whatever
    // was checked.
    QTest::newRow("unchanged") << inputs({"/a", "/b"}, "/d") << inputs({"/a", "/b"}, "/d") << Action::Start;
    QTest::newRow("folder added") << inputs({"/a"}, "/d") << inputs({"/a", "/b"}, "/d") << Action::CheckAgain;
    QTest::newRow("folder removed") << inputs({"/a", "/b"}, "/d") << inputs({"/a"}, "/d") << Action::CheckAgain;
    QTest::newRow("destination changed") << inputs({"/a"}, "/d") << inputs({"/a"}, "/e") << Action::CheckAgain;
    QTest::newRow("destination gone") << inputs({"/a"}, "/d") << inputs({"/a"}, "") << Action::NoDestination;
    QTest::newRow("never had one") << inputs({"/a"}, "") << inputs({"/a"}, "") << Action::NoDestination;
}

void tst_PreflightSummaryView::confirmAction()
{
    QFETCH(PreflightSummaryVM::Inputs, checked);
    QFETCH(PreflightSummaryVM::Inputs, now);
    QFETCH(Action, action);
    QCOMPARE(PreflightSummaryVM::confirmActionFor(checked, now), action);
    // Another spelling of the same folder is the same folder.
    const BackupSource a(QUuid::createUuid(), QUrl::fromLocalFile("/x/y/"), true);
    const BackupSource b(QUuid::createUuid(), QUrl::fromLocalFile("/x/./y"), true);
    // inputsOf with no destination still yields source paths, and the trailing slash and "."
    // segment must both reduce to /x/y.
    QCOMPARE(PreflightSummaryVM::inputsOf({a}, std::nullopt).sourcePaths,
             PreflightSummaryVM::inputsOf({b}, std::nullopt).sourcePaths);
}

void tst_PreflightSummaryView::resultStates_data()
{
    QTest::addColumn<QString>("destinationName"); // empty: none selected
    QTest::addColumn<bool>("withMissingFolder");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("hasWarnings");
    QTest::addColumn<QString>("shot");
    // "Missing" is a destination name never created, so the check reports the folder error; the
    // warning rows add a custom source that does not exist.
    QTest::newRow("clean") << "Drive" << false << QStringList() << false << "preflight-clean";
    QTest::newRow("warnings only") << "Drive" << true << QStringList() << true << "preflight-warnings";
    QTest::newRow("no destination") << "" << false << QStringList{"No destination selected."} << false
                                    << "preflight-no-destination";
    QTest::newRow("errors and warnings") << "Missing" << true
                                         << QStringList{"Destination folder does not exist or is not a directory."}
                                         << true << "preflight-errors";
}

void tst_PreflightSummaryView::resultStates()
{
    QFETCH(QString, destinationName);
    QFETCH(bool, withMissingFolder);
    QFETCH(QStringList, errors);
    QFETCH(bool, hasWarnings);
    QFETCH(QString, shot);

    AppState state;
    onlyDocuments(state);
    // An empty name means no destination is selected, which gives the "No destination selected."
    // error.
    state.setSelectedDestination(
        destinationName.isEmpty() ? std::nullopt : std::optional<BackupDestination>(destination(destinationName)));
    if (withMissingFolder)
        state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Gone"));

    PreflightSummaryView view(new PreflightSummaryVM(state));
    // The check starts when the view model is made, so analysing is already true before the view
    // is shown.
    QVERIFY(view.isAnalyzing());
    QVERIFY(view.findChild<QWidget *>("analyzing"));
    // While it counts, a spinning indicator: no bar that looks like a share done.
    QVERIFY(view.findChild<BusyIndicator *>("spinner"));
    QVERIFY(!view.findChild<QProgressBar *>());
    // Shown and exposed before grabbing; processEvents lets the widgets built from the result lay
    // out before the screenshot.
    view.resize(860, 620);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(!view.isAnalyzing());
    QCoreApplication::processEvents();
    view.grab().save(shotPath(shot));

    QVERIFY(view.result());
    QVERIFY(view.findChild<QWidget *>("estimateCard"));
    QCOMPARE(lines(view.findChild<QWidget *>("errorsCard")), [&] {
        QStringList b;
        for (const QString &e : errors)
            b << "\u2022 " + e;
        return b;
    }());
    QCOMPARE(view.findChild<QWidget *>("warningsCard") != nullptr, hasWarnings);
    auto *confirm = view.findChild<QPushButton *>("confirm");
    // Warnings alone never disable confirm; any error does.
    QCOMPARE(confirm->isEnabled(), errors.isEmpty());
    // None of these errors is one of space: the free space is never red for them.
    const QColor free = colorOf(&view, "freeSpace");
    QVERIFY(free != Theme::color(Theme::Color::red));
    // Both Drive rows count Documents only, 2 files of 5 + 6 = 11 bytes, and the missing Gone
    // source adds nothing; with no destination or a missing folder the free space cannot be read.
    if (destinationName == "Drive") {
        QCOMPARE(labelText(&view, "estimatedFiles"), QString("2"));
        QCOMPARE(labelText(&view, "estimatedSize"), Platform::formatByteCount(11));
        QVERIFY(labelText(&view, "freeSpace") != "Unknown");
    } else {
        QCOMPARE(labelText(&view, "freeSpace"), QString("Unknown"));
    }
}

void tst_PreflightSummaryView::cancelGoesBack()
{
    AppState state;
    // The preflight screen is opened first so cancel has one to leave; it must land on the
    // dashboard and start nothing.
    state.navigator()->open(S::preflight);
    PreflightSummaryView view(new PreflightSummaryVM(state));
    QTRY_VERIFY(!view.isAnalyzing());
    view.findChild<QPushButton *>("cancel")->click();
    QCOMPARE(state.selectedScreen(), std::optional<S>(S::dashboard));
    QVERIFY(!state.engine()->isRunning());
}

void tst_PreflightSummaryView::confirmStartsWhatWasChecked()
{
    AppState state;
    onlyDocuments(state);
    state.setSelectedDestination(destination("Drive"));
    state.navigator()->open(S::preflight);
    PreflightSummaryView view(new PreflightSummaryVM(state));
    QTRY_VERIFY(!view.isAnalyzing());
    view.findChild<QPushButton *>("confirm")->click();
    // Confirm starts the engine and switches to the progress screen synchronously; the run itself
    // is awaited afterwards.
    QVERIFY(state.engine()->isRunning());
    QCOMPARE(state.selectedScreen(), std::optional<S>(S::backupProgress));
    QTRY_VERIFY(!state.engine()->isRunning());
    QVERIFY(state.engine()->lastReport());
    // Two files copied: a.txt and b/c.txt.
    QCOMPARE(state.engine()->lastReport()->filesCopied, qint64(2));

    // The next check counts the room the copy just made gives back as each file is copied anew.
    PreflightSummaryView again(new PreflightSummaryVM(state));
    QTRY_VERIFY(!again.isAnalyzing());
    // 11 bytes, the 5 + 6 the first run wrote, counted as room that copying the same files again
    // gives back.
    QCOMPARE(labelText(&again, "reusedSpace"), Platform::formatByteCount(11));
}

void tst_PreflightSummaryView::confirmAfterFoldersChangedChecksAgain()
{
    AppState state;
    onlyDocuments(state);
    state.setSelectedDestination(destination("Drive"));
    PreflightSummaryView view(new PreflightSummaryVM(state));
    QTRY_VERIFY(!view.isAnalyzing());
    // Adding a source after the check ends makes the checked inputs differ from the current ones,
    // so confirm must check again instead of starting.
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Gone"));
    view.findChild<QPushButton *>("confirm")->click();
    QVERIFY(!state.engine()->isRunning());
    QVERIFY(view.isAnalyzing());
    QTRY_VERIFY(!view.isAnalyzing());
    QVERIFY(view.findChild<QWidget *>("warningsCard"));
    // Now the check matches what would be backed up: the click starts it.
    view.findChild<QPushButton *>("confirm")->click();
    QVERIFY(state.engine()->isRunning());
    QTRY_VERIFY(!state.engine()->isRunning());
}

// The last backup went onto another drive than the one the destination folder lies on now, and
// no backup is there: the drive is not connected, and the check says so before anything runs.
void tst_PreflightSummaryView::aDriveThatIsNotConnectedIsNotBackedUpTo()
{
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Unplugged"));
    const BackupDestination drive = destination("Unplugged");
    const std::optional<Platform::FileSystemIdentity> here = Platform::fileSystemOf(m_home.path() + "/Unplugged");
    QVERIFY(here);
    // Device and file system id are each one more than the folder's real ones, so the stored drive
    // cannot match where the destination lies now.
    QVERIFY(storeLastRunOnto(drive, DestinationDrive{drive.id, here->device + 1, here->fileSystemId + 1}));
    AppState state;
    onlyDocuments(state);
    // The state is built after the save so it starts from the stored report; this verifies the
    // drive identity was read back.
    QVERIFY(state.lastReport() && state.lastReport()->destinationDrive);
    PreflightSummaryView view(new PreflightSummaryVM(state));
    view.resize(860, 641);
    view.show();
    QTRY_VERIFY(!view.isAnalyzing());
    QVERIFY(!view.result()->canProceed());
    const QStringList shown = lines(view.findChild<QWidget *>("errorsCard"));
    QCOMPARE(shown.size(), 1);
    // startsWith, since the message continues after the quoted path; on failure the shown line is
    // printed.
    QVERIFY2(shown.first().startsWith("\u2022 The backup drive seems not to be connected: \"" + drive.path() + "\""),
             qPrintable(shown.first()));
    QVERIFY(!view.findChild<QPushButton *>("confirm")->isEnabled());
    view.grab().save(shotPath("preflight-drive-not-connected"));
}

// The drive went between "Backup Now" and "Confirm & Start", and its mount folder with it: the
// run looks at the drive again, makes no folder in its place, and fails in the check's words.
void tst_PreflightSummaryView::aDriveGoneBeforeConfirmIsNotBackedUpTo()
{
    const QString folder = m_home.path() + "/Drive Gone";
    QVERIFY(TestFiles::makeDir(folder));
    const BackupDestination drive = destination("Drive Gone");
    const std::optional<Platform::FileSystemIdentity> here = Platform::fileSystemOf(folder);
    QVERIFY(here);
    // Here the stored identity equals the folder's own, so the first check passes and confirm is
    // enabled.
    QVERIFY(storeLastRunOnto(drive, DestinationDrive{drive.id, here->device, here->fileSystemId}));
    AppState state;
    onlyDocuments(state);
    PreflightSummaryView view(new PreflightSummaryVM(state));
    QTRY_VERIFY(!view.isAnalyzing());
    QVERIFY(view.result()->canProceed());

    // Removing the folder after the passing check and before confirm makes the run itself, not the
    // check, find the drive gone.
    QVERIFY(QDir(folder).removeRecursively());
    view.findChild<QPushButton *>("confirm")->click();
    QTRY_VERIFY(!state.engine()->isRunning());
    QVERIFY(!state.engine()->lastReport());
    QVERIFY(state.engine()->lastError());
    QCOMPARE(
        *state.engine()->lastError(),
        "The backup drive seems not to be connected: \"" + folder
            + "\" is not there. Connect the drive, or choose the folder again as the destination to back up there.");
    // The run failed without recreating the destination folder in place of the missing drive.
    QVERIFY(!QFileInfo::exists(folder));
}

void tst_PreflightSummaryView::confirmWithoutDestination()
{
    AppState state;
    onlyDocuments(state);
    state.setSelectedDestination(destination("Drive"));
    PreflightSummaryView view(new PreflightSummaryVM(state));
    QTRY_VERIFY(!view.isAnalyzing());
    // Clearing the destination after the check means confirm sees no destination: it returns to
    // the dashboard with one alert and starts nothing.
    state.setSelectedDestination(std::nullopt);
    view.findChild<QPushButton *>("confirm")->click();
    QVERIFY(!state.engine()->isRunning());
    QCOMPARE(state.selectedScreen(), std::optional<S>(S::dashboard));
    QCOMPARE(state.alerts().size(), 1);
    QCOMPARE(state.alerts().first().title, QString("No Destination Selected"));
}

void tst_PreflightSummaryView::disabledConfirmReads_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// A check with errors leaves "Confirm & Start" disabled; its text must still read against its
// fill, in the dark appearance too.
void tst_PreflightSummaryView::disabledConfirmReads()
{
    QFETCH(bool, dark);
    const ViewTesting::ScopedAppearance appearance(dark);
    AppState state;
    onlyDocuments(state);
    // No destination yields an error, so confirm is disabled for both appearances.
    state.setSelectedDestination(std::nullopt);
    PreflightSummaryView view(new PreflightSummaryVM(state));
    view.resize(860, 620);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(!view.isAnalyzing());
    QCoreApplication::processEvents();
    // The light appearance's screenshot already comes from resultStates' "no destination" row, so
    // only the dark one is saved here.
    if (dark)
        view.grab().save(shotPath("preflight-no-destination-dark"));
    auto *confirm = view.findChild<QPushButton *>("confirm");
    QVERIFY(!confirm->isEnabled());
    const double contrast = ViewTesting::textContrast(confirm);
    // 3.0 is the least contrast ratio accepted between the disabled button's text and its fill;
    // the ratio is printed on failure.
    QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
}

void tst_PreflightSummaryView::overtakenCheckLeavesNoTrace_data()
{
    QTest::addColumn<bool>("olderEndsFirst");
    QTest::newRow("older check ends first") << true;
    QTest::newRow("older check ends last") << false;
}

// A check asked for again (the folders changed before "Confirm & Start") overtakes the one still
// counting: only the newer check's result is shown and may start the run, whichever ends first.
void tst_PreflightSummaryView::overtakenCheckLeavesNoTrace()
{
    QFETCH(bool, olderEndsFirst);
    // Each provider call appends one promise, so index 0 is the older check and index 1 the newer
    // one.
    std::vector<std::unique_ptr<QPromise<PreflightResult>>> checks;
    AppState state;
    PreflightSummaryVM vm(state);
    // Each check gets a started, unfinished future, so nothing ends until finish is called for it.
    vm.setProvider([&](const QList<BackupSource> &, const std::optional<BackupDestination> &) {
        checks.push_back(std::make_unique<QPromise<PreflightResult>>());
        checks.back()->start();
        return checks.back()->future();
    });
    const auto finish = [&](size_t which, QStringList errors) {
        PreflightResult result;
        // The older result counts 1 file and the newer 2, so the count shown tells whose result
        // was kept.
        result.estimatedFileCount = qint64(which) + 1;
        result.errors = errors;
        checks.at(which)->addResult(result);
        checks.at(which)->finish();
    };
    vm.check();
    // The second check is asked for while the first still counts, overtaking it.
    vm.check();
    QCOMPARE(checks.size(), size_t(2));
    if (olderEndsFirst) {
        finish(0, {});
        // Once the older check's end has been heard, the view model must still be analysing with
        // no result and no confirm.
        QVERIFY(ViewTesting::endHeard(checks.at(0)->future()));
        QVERIFY(vm.isAnalyzing());
        QVERIFY(!vm.result());
        QVERIFY(!vm.canConfirm());
    }
    // The newer check carries an error, so its result, once shown, must keep confirm off.
    finish(1, {"Destination folder does not exist or is not a directory."});
    QTRY_VERIFY(!vm.isAnalyzing());
    if (!olderEndsFirst) {
        finish(0, {});
        QVERIFY(ViewTesting::endHeard(checks.at(0)->future()));
    }
    QVERIFY(!vm.isAnalyzing());
    // 2 is the newer check's count, so the older result, whenever it ended, was dropped.
    QCOMPARE(vm.result()->estimatedFileCount, qint64(2));
    QVERIFY(!vm.canConfirm());
}

// The free space is red only when it is what stops the backup; unknown, as for a drive that is
// not connected, it is shown as unknown and not as a second error.
void tst_PreflightSummaryView::freeSpaceIsRedOnlyWhenItIsShort_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("tooLittle");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("text"); // "*": the free space as a byte count
    QTest::addColumn<int>("color");
    // Zero free space with tooLittle false and a not-connected error shows "Unknown" in the
    // secondary colour; tooLittle shows the byte count in red even at zero; enough room with
    // another error shows it in the plain label colour.
    QTest::newRow("drive not connected") << qint64(0) << false
                                         << QStringList{"The backup drive seems not to be connected."} << "Unknown"
                                         << int(Theme::Color::secondaryLabel);
    QTest::newRow("not enough space") << qint64(500'000'000) << true << QStringList{"Not enough space."} << "*"
                                      << int(Theme::Color::red);
    QTest::newRow("a full drive") << qint64(0) << true << QStringList{"Not enough space."} << "*"
                                  << int(Theme::Color::red);
    QTest::newRow("room enough, another error")
        << qint64(50'000'000'000) << false << QStringList{"Destination folder is not writable."} << "*"
        << int(Theme::Color::label);
}

void tst_PreflightSummaryView::freeSpaceIsRedOnlyWhenItIsShort()
{
    QFETCH(qint64, free);
    QFETCH(bool, tooLittle);
    QFETCH(QStringList, errors);
    QFETCH(QString, text);
    QFETCH(int, color);
    AppState state;
    auto *vm = new PreflightSummaryVM(state);
    // The lambda captures the row's values by copy and returns an already finished future, so the
    // result arrives as soon as the check runs.
    vm->setProvider([=](const QList<BackupSource> &, const std::optional<BackupDestination> &) {
        PreflightResult result;
        result.estimatedFileCount = 3;
        result.estimatedBytes = 2'000'000;
        result.destinationFreeSpace = free;
        result.tooLittleSpace = tooLittle;
        result.errors = errors;
        return QtFuture::makeReadyFuture(result);
    });
    PreflightSummaryView view(vm);
    // Waiting for a result instead of for analysis to end, because the ready future delivers it at
    // once.
    QTRY_VERIFY(view.result());
    // "*" rows expect the free space formatted as a byte count; others expect the given text.
    QCOMPARE(labelText(&view, "freeSpace"), text == "*" ? Platform::formatByteCount(free) : text);
    QCOMPARE(colorOf(&view, "freeSpace"), Theme::color(Theme::Color(color)));
}

QTEST_MAIN(tst_PreflightSummaryView)
#include "tst_PreflightSummaryView.moc"
