#include "Components/ElidedLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/ProgressRing.h"
#include "Platform/Opener.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "Views/Backup/BackupProgressVM.h"
#include "Views/Backup/BackupProgressView.h"
#include "Views/Backup/BackupReportView.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QAnimationDriver>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using Mode = BackupProgressVM::Mode;
Q_DECLARE_METATYPE(std::optional<BackupOutcome::Kind>)

using ViewTesting::labelText;
using ViewTesting::shotPath;

class tst_BackupProgressView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void modes_data();
    void modes();
    void percent_data();
    void percent();
    void outcomes_data();
    void outcomes();
    void screenFollowsTheEngine();
    void outcomeIsTheReports_data();
    void outcomeIsTheReports();
    void failedRunShowsItsError_data();
    void failedRunShowsItsError();
    void runThatCopiedNothingIsShownAsFailed();
    void headlineNamesTheRunningJobsFolder();
    void buttonsNavigateAndOpenFolders();
    void ringKeepsUpWithFastProgress();
    void figuresHaveTheirRoomWhenTheyChange_data();
    void figuresHaveTheirRoomWhenTheyChange();
    void openingWithoutAFileBrowserSaysSo_data();
    void openingWithoutAFileBrowserSaysSo();

private:
    TestHome m_home;
};

void tst_BackupProgressView::init()
{
    ViewTesting::forgetConfiguration(m_home);
}

namespace {
// The screen of a state whose destination is "Backup Drive", shown at `size`.
struct ShownScreen
{
    explicit ShownScreen(QSize size)
    {
        view.resize(size);
        view.show();
    }
    AppState state;
    BackupProgressView view{[this] {
        state.setSelectedDestination(
            BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/Volumes/Backup Drive")));
        return new BackupProgressVM(state);
    }()};
};

BackupReport report(const QStringList &errors, qint64 copied = 12, const QString &personal = "/nowhere/Personal Files")
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    return BackupReport(QUuid::createUuid(), start, start.addSecs(3), {"/src"}, "/dest", personal, copied, 1, 4096,
                        errors, "/dest/Latest/recovery-manifest.json");
}
}

void tst_BackupProgressView::modes_data()
{
    using Kind = BackupOutcome::Kind;
    QTest::addColumn<bool>("running");
    QTest::addColumn<std::optional<Kind>>("ended"); // how the report's run ended; none without a report
    QTest::addColumn<bool>("hasError");
    QTest::addColumn<Mode>("mode");
    const std::optional<Kind> noReport;
    QTest::newRow("new engine") << false << noReport << false << Mode::Idle;
    QTest::newRow("running") << true << noReport << false << Mode::Running;
    QTest::newRow("running over old report") << true << std::optional(Kind::completed) << false << Mode::Running;
    QTest::newRow("finished") << false << std::optional(Kind::completed) << false << Mode::Finished;
    QTest::newRow("finished with warnings")
        << false << std::optional(Kind::completedWithWarnings) << false << Mode::Finished;
    QTest::newRow("cancelled") << false << std::optional(Kind::cancelled) << false << Mode::Cancelled;
    QTest::newRow("nothing copied") << false << std::optional(Kind::failed) << false << Mode::Failed;
    QTest::newRow("folders not created") << false << noReport << true << Mode::Failed;
    QTest::newRow("cancelled then failed") << false << noReport << true << Mode::Failed;
}

void tst_BackupProgressView::modes()
{
    QFETCH(bool, running);
    QFETCH(std::optional<BackupOutcome::Kind>, ended);
    QFETCH(bool, hasError);
    QFETCH(Mode, mode);
    QCOMPARE(BackupProgressVM::modeFor(running, ended, hasError), mode);
}

void tst_BackupProgressView::percent_data()
{
    QTest::addColumn<qint64>("copied");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<qint64>("estimate");
    QTest::addColumn<int>("percent");
    QTest::newRow("no estimate") << qint64(5) << qint64(0) << qint64(0) << 0;
    QTest::newRow("negative estimate") << qint64(5) << qint64(0) << qint64(-1) << 0;
    QTest::newRow("two of three") << qint64(1) << qint64(1) << qint64(3) << 66;
    QTest::newRow("29 of 100") << qint64(29) << qint64(0) << qint64(100) << 29;
    QTest::newRow("999 of 1000") << qint64(999) << qint64(0) << qint64(1000) << 99;
    QTest::newRow("over estimate") << qint64(80) << qint64(30) << qint64(100) << 100;
    QTest::newRow("all done") << qint64(1) << qint64(0) << qint64(1) << 100;
}

void tst_BackupProgressView::percent()
{
    QFETCH(qint64, copied);
    QFETCH(qint64, skipped);
    QFETCH(qint64, estimate);
    QFETCH(int, percent);
    BackupProgress p;
    p.filesCopied = copied;
    p.filesSkipped = skipped;
    p.totalFilesEstimate = estimate;
    QCOMPARE(BackupProgressVM::percentComplete(p), percent);
}

void tst_BackupProgressView::outcomes_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("clean") << Mode::Finished << QStringList() << "Backup Complete"
                           << "checkmark.seal.fill";
    QTest::newRow("warnings") << Mode::Finished << QStringList{"Skip a: denied"} << "Backup Finished with Warnings"
                              << "exclamationmark.triangle.fill";
    QTest::newRow("cancelled clean") << Mode::Cancelled << QStringList() << "Backup Cancelled"
                                     << "stop.circle";
    QTest::newRow("failed") << Mode::Failed << QStringList() << "Backup Failed"
                            << "xmark.octagon.fill";
}

void tst_BackupProgressView::outcomes()
{
    QFETCH(Mode, mode);
    QFETCH(QStringList, errors);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    const BackupReport r = report(errors);
    const auto outcome = BackupProgressVM::outcomeFor(mode, &r);
    QCOMPARE(outcome.title, title);
    QCOMPARE(outcome.symbol, symbol);
}

// Drives the engine through a run the way the runner does and checks what the screen shows at
// each step.
void tst_BackupProgressView::screenFollowsTheEngine()
{
    ShownScreen shown(QSize(860, 620));
    AppState &state = shown.state;
    BackupProgressView &view = shown.view;
    BackupEngine *engine = state.engine();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QCOMPARE(view.mode(), Mode::Idle);
    auto *idle = view.findChild<EmptyStateView *>("idleState");
    QVERIFY(idle && idle->isVisible());
    QCOMPARE(idle->message(), QString("Hit \"Backup Now\" on the Dashboard to start."));
    QCOMPARE(idle->message().size(), 43);
    view.grab().save(shotPath("progress-idle"));

    engine->setRunning(true);
    QCoreApplication::processEvents();
    QCOMPARE(view.mode(), Mode::Running);
    QCOMPARE(labelText(&view, "percent"), QString("0%"));
    QCOMPARE(labelText(&view, "currentFile"), QString("Scanning files\u2026"));
    QCOMPARE(labelText(&view, "headline"), QString("Backing up to Backup Drive"));

    engine->setTotalEstimate(3);
    engine->incrementCopied(1500, "notes.txt");
    engine->incrementSkipped();
    QCoreApplication::processEvents();
    QCOMPARE(labelText(&view, "percent"), QString("66%"));
    // The ring draws the fraction itself, not the shortened percentage.
    QVERIFY(qFuzzyCompare(view.findChild<ProgressRing *>()->fraction(), 2.0 / 3.0));
    QCOMPARE(labelText(&view, "currentFile"), QString("notes.txt"));
    auto *ring = view.findChild<ProgressRing *>();
    QTRY_VERIFY(qFuzzyCompare(ring->shownFraction(), ring->fraction())); // the ring has eased to its figure
    view.grab().save(shotPath("progress-running"));

    // Every file copied, the drive still catching up: the screen says so rather than stand still.
    engine->setFinishing(true, 1500000);
    QCoreApplication::processEvents();
    QCOMPARE(labelText(&view, "currentFile"), QString("Finishing\u2026 1.5 MB left to write"));
    engine->setFinishing(true, -1);
    QCoreApplication::processEvents();
    QCOMPARE(labelText(&view, "currentFile"), QString("Finishing\u2026"));
    engine->setFinishing(false, -1);
    QCoreApplication::processEvents();
    QCOMPARE(labelText(&view, "currentFile"), QString("notes.txt"));

    engine->setLastReport(report({"Skip a.txt: Permission denied"}, 1));
    engine->setRunning(false);
    QCoreApplication::processEvents();
    QCOMPARE(view.mode(), Mode::Finished);
    QCOMPARE(labelText(&view, "outcomeTitle"), QString("Backup Finished with Warnings"));
    QCOMPARE(labelText(&view, "finishedCopied"), QString("1"));
    QCOMPARE(labelText(&view, "finishedSkipped"), QString("1"));
    QCOMPARE(ViewTesting::shownToolTip(view.findChild<QLabel *>("personalFilesPath")->toolTip()),
             QString("/nowhere/Personal Files"));
    view.grab().save(shotPath("progress-finished-warnings"));

    // A new run clears the shown report.
    engine->setRunning(true);
    QCoreApplication::processEvents();
    QCOMPARE(view.mode(), Mode::Running);

    // "Cancel Backup" asks the engine to stop; the screen keeps showing the run until it ends.
    view.findChild<QPushButton *>("cancelBackup")->click();
    QVERIFY(engine->isCancelled());
    QCOMPARE(view.mode(), Mode::Running);
    // A cancelled run is not shown as complete, even when the runner's notice is its only problem.
    engine->setLastReport(report({"Backup cancelled: not every file was copied."}));
    engine->setRunning(false);
    QCoreApplication::processEvents();
    QCOMPARE(view.mode(), Mode::Cancelled);
    QCOMPARE(labelText(&view, "outcomeTitle"), QString("Backup Cancelled"));
    view.grab().save(shotPath("progress-cancelled"));
}

void tst_BackupProgressView::outcomeIsTheReports_data()
{
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("stopAsked");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("recordFailures"); // empty: none shown
    QTest::newRow("stopped run, flag of another run")
        << QStringList{"Backup cancelled: not every file was copied."} << false << "Backup Cancelled"
        << "";
    // The stop came when every file was copied and the report made: the run is what it says.
    QTest::newRow("stop asked after the report") << QStringList() << true << "Backup Complete"
                                                 << "";
    // Without its report on the drive the run is no backup; what was not written is said in full.
    QTest::newRow("report files not written")
        << QStringList{"Skip a: denied", "Report write failed: Cannot write \"/d/r.json\": Permission denied"} << false
        << "Backup Failed"
        << "Report write failed: Cannot write \"/d/r.json\": Permission denied";
    // The run's own clean-up after an earlier interrupted run is told in the report, but it is no
    // warning.
    QTest::newRow("only the run's own clean-up")
        << QStringList{"Removed 1 leftover temporary file of an interrupted copy from /d/Latest/Personal Files"}
        << false << "Backup Complete"
        << "";
}

// The finished screen reads the run's outcome from its report, as the command-line tool does.
void tst_BackupProgressView::outcomeIsTheReports()
{
    QFETCH(QStringList, errors);
    QFETCH(bool, stopAsked);
    QFETCH(QString, title);
    QFETCH(QString, recordFailures);
    AppState state;
    BackupEngine *engine = state.engine();
    BackupProgressView view(new BackupProgressVM(state));
    view.resize(860, 620);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    engine->setRunning(true);
    if (stopAsked)
        engine->cancel();
    engine->setLastReport(report(errors));
    engine->setRunning(false);
    QCoreApplication::processEvents();
    QCOMPARE(labelText(&view, "outcomeTitle"), title);
    auto *shown = view.findChild<ElidedLabel *>("recordFailures");
    QCOMPARE(shown ? shown->text() : QString(), recordFailures);
    if (shown) {
        QVERIFY(shown->isVisible());
        QVERIFY(!shown->shownText().contains(u'\u2026')); // all of it, never shortened
        view.grab().save(shotPath("progress-record-failures"));
    }
}

void tst_BackupProgressView::failedRunShowsItsError_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shot");
    QTest::newRow("short") << "Cannot create \"/Volumes/Gone/Sorvane\": No such file or directory"
                           << "progress-failed";
    QTest::newRow("deep path") << "Cannot create \"/Volumes/" + QString("AFolderNameWithoutAnySpaces_").repeated(6)
                                      + "/Sorvane\": No such file or directory"
                               << "progress-failed-long";
}

void tst_BackupProgressView::failedRunShowsItsError()
{
    QFETCH(QString, error);
    QFETCH(QString, shot);
    AppState state;
    BackupEngine *engine = state.engine();
    BackupProgressView view(new BackupProgressVM(state));
    view.resize(860, 620);
    engine->setRunning(true);
    engine->setLastError(error);
    engine->setRunning(false);
    QCoreApplication::processEvents();
    QCOMPARE(view.mode(), Mode::Failed);
    QCOMPARE(labelText(&view, "outcomeTitle"), QString("Backup Failed"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // All of the reason shows, on as many lines as it takes and within the screen.
    auto *message = view.findChild<QLabel *>("failureMessage");
    QVERIFY(message->width() <= 480);
    QVERIFY(message->height() >= message->heightForWidth(message->width()));
    QCOMPARE(message->text().remove(u'\n').remove(u' '), QString(error).remove(u' '));
    for (const QString &line : message->text().split(u'\n'))
        QVERIFY2(message->fontMetrics().horizontalAdvance(line) <= message->width(), qPrintable(line));
    view.grab().save(shotPath(shot));
    view.findChild<QPushButton *>("backToDashboard")->click();
    QCOMPARE(state.selectedScreen(), std::optional<Screen>(Screen::dashboard));
}

// A run that copied none of its files made a report but is no backup: the screen says it failed
// and why, and still leads to the report that lists what went wrong.
void tst_BackupProgressView::runThatCopiedNothingIsShownAsFailed()
{
    AppState state;
    BackupProgressView view(new BackupProgressVM(state));
    view.resize(860, 620);
    state.engine()->setRunning(true);
    state.engine()->setLastReport(report({"Skip a.txt: Permission denied", "Skip b.txt: Permission denied"}, 0));
    state.engine()->setRunning(false);
    QCoreApplication::processEvents();
    QCOMPARE(view.mode(), Mode::Failed);
    QCOMPARE(labelText(&view, "outcomeTitle"), QString("Backup Failed"));
    QCOMPARE(labelText(&view, "failureMessage").remove(u'\n'),
             QString("No file was copied; 2 items could not be backed up."));
    QVERIFY(!view.findChild<QPushButton *>("openPersonalFiles"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.grab().save(shotPath("progress-nothing-copied"));
    view.findChild<QPushButton *>("viewFullReport")->click();
    QCOMPARE(state.selectedScreen(), std::optional<Screen>(Screen::backupReport));
}

void tst_BackupProgressView::headlineNamesTheRunningJobsFolder()
{
    QTemporaryDir dir;
    AppState state;
    const BackupDestination first(QUuid::createUuid(), QUrl::fromLocalFile(dir.path() + "/First"));
    state.setSelectedDestination(first);
    BackupProgressView view(new BackupProgressVM(state));
    // The run's changes reach the main thread only through its event loop, so the run is
    // still going on when the user picks another destination here.
    state.engine()->startBackup(BackupJob({}, first, QDateTime::currentDateTimeUtc()));
    state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(dir.path() + "/Second")));
    QCOMPARE(view.mode(), Mode::Running);
    QCOMPARE(labelText(&view, "headline"), QString("Backing up to First"));
    QTRY_VERIFY(!state.engine()->isRunning());
}

void tst_BackupProgressView::buttonsNavigateAndOpenFolders()
{
    QTemporaryDir dir;
    QVERIFY(TestFiles::makeDir(dir.path() + "/Latest"));
    AppPlatform::ScopedRecordingOpener opener;
    AppState state;
    BackupProgressView view(new BackupProgressVM(state));
    state.engine()->setRunning(true);
    state.engine()->setLastReport(report({}, 3, dir.path() + "/Latest/Personal Files"));
    state.engine()->setRunning(false);
    QCoreApplication::processEvents();
    QCOMPARE(labelText(&view, "outcomeTitle"), QString("Backup Complete"));

    // The copied folder is gone: its parent opens instead.
    view.findChild<QPushButton *>("openPersonalFiles")->click();
    QCOMPARE(opener->openedUrls, QList<QUrl>{QUrl::fromLocalFile(dir.path() + "/Latest")});

    view.findChild<QPushButton *>("viewFullReport")->click();
    QCOMPARE(state.selectedScreen(), std::optional<Screen>(Screen::backupReport));
    view.findChild<QPushButton *>("backToDashboard")->click();
    QCOMPARE(state.selectedScreen(), std::optional<Screen>(Screen::dashboard));
}

namespace {
// The animations' clock, moved by the test: what an animation shows at a given moment no
// longer depends on how busy the machine is.
class ManualAnimationClock : public QAnimationDriver
{
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return m_now; }
    // The animations waiting to start are started by the event loop, then moved on.
    void step(int ms)
    {
        QCoreApplication::processEvents();
        m_now += ms;
        advance();
    }

private:
    qint64 m_now = 0;
};
}

// A run reports many times a second; the ring must follow the newest figure, not start its
// easing afresh on every report and fall ever further behind the percentage.
void tst_BackupProgressView::ringKeepsUpWithFastProgress()
{
    ManualAnimationClock clock;
    ProgressRing ring;
    for (int i = 1; i <= 100; ++i) {
        ring.setFraction(i / 100.0);
        clock.step(10);
    }
    QCOMPARE(ring.fraction(), 1.0);
    // A second after the first report the ring is no more than a moment behind.
    QVERIFY2(ring.shownFraction() >= 0.85, qPrintable(QString::number(ring.shownFraction())));
    for (int i = 0; i < 40; ++i)
        clock.step(10);
    QCOMPARE(ring.shownFraction(), 1.0);
}

void tst_BackupProgressView::figuresHaveTheirRoomWhenTheyChange_data()
{
    QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
    QTest::newRow("usual font") << 0.0;
    QTest::newRow("16 pt desktop font") << 16.0;
}

// A run's figures grow from its first file to a million, its size through every unit, and the
// file it copies has a long name, then a short one: each text already has the room it needs
// when the screen takes it, rather than showing it cut at both ends until the page has been
// laid out again.
void tst_BackupProgressView::figuresHaveTheirRoomWhenTheyChange()
{
    QFETCH(qreal, desktopFont);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    ShownScreen shown(QSize(620, 620));
    BackupProgressView &view = shown.view;
    BackupEngine *engine = shown.state.engine();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    engine->setRunning(true);
    engine->setTotalEstimate(2'000'000);
    QTRY_COMPARE(view.mode(), Mode::Running);

    QStringList cut;
    // Checked as soon as the screen has taken the figures, before the event loop turns again.
    connect(view.viewModel(), &BackupProgressVM::changed, &view, [&] {
        for (const char *name : {"percent", "copied", "skipped", "size", "currentFile"}) {
            auto *figure = view.findChild<QLabel *>(name);
            if (figure->contentsRect().width() < figure->fontMetrics().horizontalAdvance(figure->text()))
                cut << figure->text();
        }
    });
    // "999 bytes", "999 KB", "94.5 MB", "999.9 MB", "999.99 GB", "999.99 TB", "999.99 PB".
    const QList<qint64> sizes{
        999, 999'499, 94'500'000, 999'949'999, 999'994'999'999, 999'994'999'999'999, 999'994'999'999'999'999};
    qint64 files = 0;
    qint64 bytes = 0;
    for (qint64 step = 0, target = 1; step < sizes.size(); ++step, target *= 10) {
        for (; files < target; ++files) {
            engine->incrementCopied(0, "f");
            engine->incrementSkipped();
        }
        engine->incrementCopied(sizes[step] - bytes, step % 2 ? "notes.txt" : "Quarterly report for the board.pdf");
        bytes = sizes[step];
        QVERIFY(ViewTesting::postedEventsDelivered());
        QCOMPARE(view.findChild<QLabel *>("size")->text(), Platform::formatByteCount(bytes));
    }
    QCOMPARE(view.findChild<QLabel *>("percent")->text(), QString("100%"));
    QVERIFY2(cut.isEmpty(), qPrintable("drawn cut: " + cut.join(", ")));
}

void tst_BackupProgressView::openingWithoutAFileBrowserSaysSo_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("progress screen") << "openPersonalFiles";
    QTest::newRow("report header") << "openDestination";
    QTest::newRow("report path row") << "openPath";
}

// Where nothing can show a folder, the click says so instead of doing nothing.
void tst_BackupProgressView::openingWithoutAFileBrowserSaysSo()
{
    QFETCH(QString, button);
    QTemporaryDir dir;
    QVERIFY(TestFiles::makeDir(dir.path() + "/Latest/Personal Files"));
    AppPlatform::ScopedRecordingOpener opener;
    opener->canOpen = false;
    AppState state;
    state.engine()->setRunning(true);
    state.engine()->setLastReport(report({}, 3, dir.path() + "/Latest/Personal Files"));
    state.engine()->setRunning(false);
    QTRY_VERIFY(state.lastReport());
    std::unique_ptr<QWidget> view(button == "openPersonalFiles"
                                      ? static_cast<QWidget *>(new BackupProgressView(new BackupProgressVM(state)))
                                      : static_cast<QWidget *>(new BackupReportView(state)));
    view->resize(900, 700);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
    auto *open = view->findChild<QPushButton *>(button);
    QVERIFY(open);
    open->click();
    QCOMPARE(opener->openedUrls.size(), 1);
    QMessageBox *notice = nullptr;
    QTRY_VERIFY((notice = view->findChild<QMessageBox *>("openFailure")));
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QString("The folder could not be opened."));
    QVERIFY2(notice->informativeText().contains(opener->openedUrls.first().toLocalFile()),
             qPrintable(notice->informativeText()));
    notice->grab().save(shotPath("open-failure-notice"));
    QTest::keyClick(notice, Qt::Key_Escape);
    QTRY_VERIFY(!view->findChild<QMessageBox *>("openFailure") || !notice->isVisible());
}

QTEST_MAIN(tst_BackupProgressView)
#include "tst_BackupProgressView.moc"
