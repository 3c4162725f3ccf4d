/*
 * Tests the backup report screen in two ways: its static helpers durationText, errorLines and
 * shownReport are called directly, and the built view is checked through its child widgets found
 * by object name. For the view checks, a report is put on an AppState's engine, a BackupReportView
 * is built over that state, and the widgets are read back. makeReport supplies one fixed report in
 * which only the skipped count, errors, duration and drive root vary, and errorsOf supplies
 * numbered error lines. Most tests set the report before building the view. whichReportIsShown
 * also sets one afterwards, and several tests show the view to save a screenshot through shotPath.
 */
#include "Components/EmptyStateView.h"
#include "Components/StatusCard.h"
#include "Platform/Opener.h"
#include "Platform/Text/DateText.h"
#include "Platform/Theme.h"
#include "Services/BackupEngine.h"
#include "Services/BackupReportWriter.h"
#include "State/AppState.h"
#include "Views/Backup/BackupProgressVM.h"
#include "Views/Backup/BackupProgressView.h"
#include "Views/Backup/BackupReportView.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include "Components/ElidedLabel.h"
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

using ViewTesting::shotPath;

// QtTest runs these private slots in declaration order and calls init before each one, once per
// data row for the data-driven ones.
class tst_BackupReportView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void duration_data();
    void duration();
    void errorLines_data();
    void errorLines();
    void overflowPointsToTheReportFileOnlyWhenWritten_data();
    void overflowPointsToTheReportFileOnlyWhenWritten();
    void whichReportIsShown();
    void showsReport();
    void showsHowTheRunEnded_data();
    void showsHowTheRunEnded();
    void skippedFilesAreCountedAlikeOnEveryScreen_data();
    void skippedFilesAreCountedAlikeOnEveryScreen();
    void pathButtonsOpenFolders();
    void longPathsStayInTheWindow();
    void pathToolTipsShowPathsAsTyped();

private:
    // Shared by every test; init hands it to ViewTesting::forgetConfiguration before each test
    // function runs.
    TestHome m_home;
};

void tst_BackupReportView::init()
{
    ViewTesting::forgetConfiguration(m_home);
}

namespace {
// Completion is start plus durationMs, so the default 2500 ms reads as "2.5s". The personal files
// and manifest paths are built from root, and the 1234 files and 5'400'000 bytes are what
// showsReport expects to see as "1234" and "5.4 MB".
BackupReport makeReport(qint64 skipped, const QStringList &errors, qint64 durationMs = 2500,
                        const QString &root = "/Volumes/Backup")
{
    // A fixed UTC start keeps every report's times the same on each run; only the id from
    // createUuid differs between reports.
    const QDateTime start(QDate(2026, 12, 14), QTime(9, 41), Qt::UTC);
    return BackupReport(QUuid::createUuid(), start, start.addMSecs(durationMs),
                        {"/Users/me/Desktop", "/Users/me/Documents"}, root, root + "/Sorvane/Mac/Latest/Personal Files",
                        1234, skipped, 5'400'000, errors, root + "/Sorvane/Mac/Latest/recovery-manifest.json");
}

// Numbers the lines from 1, so the last line of errorsOf(n) names file<n>, and n of zero gives an
// empty list.
QStringList errorsOf(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QString("Skip file%1.txt: Permission denied").arg(i);
    return out;
}
}

// The duration is always shown as seconds with one decimal, even past a minute: 150000 ms gives
// "150.0s", and 1260 ms rounds up to "1.3s".
void tst_BackupReportView::duration_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0.0s";
    QTest::newRow("two and a half minutes") << qint64(150000) << "150.0s";
    QTest::newRow("rounding") << qint64(1260) << "1.3s";
}

void tst_BackupReportView::duration()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    // Only the gap between start and end varies here, so durationText sees exactly ms.
    QCOMPARE(BackupReportView::durationText(makeReport(0, {}, ms)), text);
}

// Up to 30 errors each become one bulleted line. From 31 on, the first 30 are kept and a 31st line
// sums up the rest: 1000 errors give 30 lines plus "and 970 more", and 31 give "and 1 more".
void tst_BackupReportView::errorLines_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("last");
    QTest::newRow("none") << 0 << 0 << "";
    QTest::newRow("one") << 1 << 1 << "\u2022 Skip file1.txt: Permission denied";
    QTest::newRow("thirty") << 30 << 30 << "\u2022 Skip file30.txt: Permission denied";
    QTest::newRow("thirty-one") << 31 << 31 << "\u2026 and 1 more. See full JSON report on disk.";
    QTest::newRow("a thousand") << 1000 << 31 << "\u2026 and 970 more. See full JSON report on disk.";
}

void tst_BackupReportView::errorLines()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    QFETCH(QString, last);
    // The true flag gives the overflow line its pointer to the report file on disk; the next test
    // checks the same choice in the built view.
    const QStringList lines = BackupReportView::errorLines(errorsOf(count), true);
    QCOMPARE(lines.size(), rows);
    // The "none" row has no lines, and last() must not be called on an empty list, so the text
    // check is skipped there.
    if (rows)
        QCOMPARE(lines.last(), last);
}

void tst_BackupReportView::overflowPointsToTheReportFileOnlyWhenWritten_data()
{
    QTest::addColumn<bool>("reportWritten");
    QTest::addColumn<QString>("last");
    QTest::newRow("report files written") << true << "\u2026 and 10 more. See full JSON report on disk.";
    QTest::newRow("no report file") << false << "\u2026 and 10 more.";
}

// The line under a long list sends the reader to the report file only where there is one.
void tst_BackupReportView::overflowPointsToTheReportFileOnlyWhenWritten()
{
    QFETCH(bool, reportWritten);
    QFETCH(QString, last);
    // The 40 errors are added as sourceUnread problems rather than passed to makeReport, so the
    // overflow line reads "and 10 more" (40 minus 30).
    BackupReport report = makeReport(40, {});
    for (const QString &error : errorsOf(40))
        report.addProblem(BackupProblem::Kind::sourceUnread, error);
    // Records that the report file could not be written (no space), so the view drops the pointer
    // to the file. The count of 31 errorLine labels stays the same either way.
    if (!reportWritten)
        BackupReportWriter::addReportFailure(report, ENOSPC, "Cannot write \"/v/r.json\": No space left on device");
    AppState state;
    state.engine()->setLastReport(report);
    BackupReportView view(state);
    const QList<ElidedLabel *> lines = view.findChildren<ElidedLabel *>("errorLine");
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.last()->text(), last);
}

void tst_BackupReportView::whichReportIsShown()
{
    // Both reports get distinct ids from createUuid. shownReport prefers the kept report, falls
    // back to the engine's, and is empty when there is neither.
    const BackupReport kept = makeReport(0, {});
    const BackupReport engines = makeReport(0, {});
    QCOMPARE(BackupReportView::shownReport(kept, engines)->id, kept.id);
    QCOMPARE(BackupReportView::shownReport(std::nullopt, engines)->id, engines.id);
    QVERIFY(!BackupReportView::shownReport(std::nullopt, std::nullopt));

    AppState state;
    BackupReportView view(state);
    // With no report anywhere, the view shows an EmptyStateView named noReport instead of its
    // content.
    auto *empty = view.findChild<EmptyStateView *>("noReport");
    QVERIFY(empty);
    QCOMPARE(empty->title(), QString("No Report Yet"));
    QCOMPARE(empty->message(), QString("Run a backup to generate a report."));
    view.resize(900, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.grab().save(shotPath("report-empty"));

    // A report that arrives while the screen is shown replaces the empty state.
    state.engine()->setLastReport(engines);
    // Lets any queued update from the engine reach the view before reportContent is looked for.
    QCoreApplication::processEvents();
    QVERIFY(view.findChild<QWidget *>("reportContent"));
}

void tst_BackupReportView::showsReport()
{
    AppState state;
    // The Skipped card shows the skipped count (3), while the list title counts the error texts
    // (31). The 31 errorLine labels are 30 errors plus the overflow line.
    state.engine()->setLastReport(makeReport(3, errorsOf(31)));
    BackupReportView view(state);
    view.resize(900, 1100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.grab().save(shotPath("report-warnings"));

    const QList<StatusCard *> cards = view.findChildren<StatusCard *>();
    // The cards come in a fixed order, so the last one is Skipped. It is orange when files were
    // skipped and secondaryLabel on a clean run.
    QCOMPARE(cards.size(), 4);
    QStringList titles, values;
    for (StatusCard *c : cards) {
        titles << c->title();
        values << c->value();
    }
    QCOMPARE(titles, QStringList({"Files Copied", "Data Copied", "Duration", "Skipped"}));
    QCOMPARE(values, QStringList({"1234", "5.4 MB", "2.5s", "3"}));
    QCOMPARE(cards.last()->color(), Theme::color(Theme::Color::orange));
    // One sourcePath chip for each of the two source folders in makeReport.
    QCOMPARE(view.findChildren<QWidget *>("sourcePath").size(), 2);
    QCOMPARE(view.findChild<QLabel *>("skippedTitle")->text(), QString("Skipped Files (31)"));
    QCOMPARE(view.findChildren<QLabel *>("errorLine").size(), 31);

    // A run is named by its end, as status, the dashboard and the report files name it: a run of
    // a minute and a half from 9:41 ends at 9:42.
    AppState longer;
    const BackupReport minuteAndAHalf = makeReport(0, {}, 90000);
    longer.engine()->setLastReport(minuteAndAHalf);
    BackupReportView longerView(longer);
    const QLabel *runTime = longerView.findChild<QLabel *>("runTime");
    QVERIFY(runTime);
    // Compared through the same DateText helper, so the check does not depend on the machine's
    // locale format.
    QCOMPARE(runTime->text(), Platform::DateText::longDateShortTime(minuteAndAHalf.completedAt));

    // A clean run: no skipped block, and the skipped card in the secondary colour.
    AppState clean;
    clean.engine()->setLastReport(makeReport(0, {}));
    BackupReportView cleanView(clean);
    // With no errors, the skippedTitle label is not created at all, not merely left empty.
    QVERIFY(!cleanView.findChild<QLabel *>("skippedTitle"));
    QCOMPARE(cleanView.findChildren<StatusCard *>().last()->color(), Theme::color(Theme::Color::secondaryLabel));
    cleanView.resize(900, 700);
    cleanView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cleanView));
    cleanView.grab().save(shotPath("report-clean"));
}

void tst_BackupReportView::showsHowTheRunEnded_data()
{
    // The title follows from the errors and the copied count. No errors gives Complete, errors
    // with copies give Warnings, the cancel text gives Cancelled, and zero copied gives Failed
    // with a reason that counts the errors ("3 items").
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<qint64>("copied");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("reason"); // empty: none shown
    QTest::newRow("complete") << QStringList() << qint64(1234) << "Backup Complete"
                              << "";
    QTest::newRow("with warnings") << errorsOf(2) << qint64(1234) << "Backup Finished with Warnings"
                                   << "";
    QTest::newRow("cancelled") << QStringList{"Backup cancelled: not every file was copied."} << qint64(1234)
                               << "Backup Cancelled"
                               << "";
    QTest::newRow("nothing copied") << errorsOf(3) << qint64(0) << "Backup Failed"
                                    << "No file was copied; 3 items could not be backed up.";
}

// The counts alone cannot tell a stopped or failed run from a backup: the report says how the
// run ended, and why when it failed.
void tst_BackupReportView::showsHowTheRunEnded()
{
    QFETCH(QStringList, errors);
    QFETCH(qint64, copied);
    QFETCH(QString, title);
    QFETCH(QString, reason);
    AppState state;
    // The skipped count equals the number of errors, and filesCopied is overwritten after
    // construction to reach the zero-copied case.
    BackupReport report = makeReport(errors.size(), errors);
    report.filesCopied = copied;
    state.engine()->setLastReport(report);
    BackupReportView view(state);
    view.resize(860, 641);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *shownTitle = view.findChild<QLabel *>("outcomeTitle");
    QVERIFY(shownTitle);
    QCOMPARE(shownTitle->text(), title);
    auto *shownReason = view.findChild<QLabel *>("outcomeReason");
    // A missing outcomeReason label reads as empty, which is what the rows without a reason
    // expect.
    QCOMPARE(shownReason ? shownReason->text() : QString(), reason);
    if (shownReason)
        view.grab().save(shotPath("report-failed"));
}

void tst_BackupReportView::skippedFilesAreCountedAlikeOnEveryScreen_data()
{
    using K = BackupProblem::Kind;
    const QString readOnly = ": Read-only file system";
    QTest::addColumn<QStringList>("errors");
    // Gives each error an explicit kind. The empty list in the third row leaves the view to sort
    // the texts by their wording.
    QTest::addColumn<QList<K>>("kinds");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<QString>("finishedSkipped"); // empty: the finished page shows no counts
    QTest::addColumn<QString>("skippedTitle");    // empty: no list of skipped files
    QTest::addColumn<QString>("problemsTitle");   // empty: no list of the run's problems
    QTest::addColumn<QString>("notesTitle");      // empty: no notes
    // A stop is a problem of the run, not a skipped file: the skipped count is 0, the finished
    // page shows "0", and there is one problem and no skipped list.
    QTest::newRow("cancelled") << QStringList{"Backup cancelled: not every file was copied."} << QList<K>{K::cancelled}
                               << qint64(0) << "0"
                               << ""
                               << "Problems (1)"
                               << "";
    // The two drive failures count as skipped files (2), and the manifest failure plus the two
    // report failures are listed as problems (3). The finished page shows no counts in this row.
    QTest::newRow("read-only drive") << QStringList{"Skip a.txt" + readOnly, "Skip b.txt" + readOnly,
                                                    "Manifest write failed: Cannot write \"/v/m.json\"" + readOnly,
                                                    "Report write failed: Cannot write \"/v/r.json\"" + readOnly,
                                                    "Report write failed: Cannot write \"/v/r.md\"" + readOnly}
                                     << QList<K>{K::driveFailed, K::driveFailed, K::manifestNotWritten,
                                                 K::reportNotWritten, K::reportNotWritten}
                                     << qint64(2) << ""
                                     << "Skipped Files (2)"
                                     << "Problems (3)"
                                     << "";
    // The Skipped card shows 5 from the skipped field, though only the two Skip lines fill Skipped
    // Files (2). The removed link and the leftover-file line are split into Problems and Notes.
    QTest::newRow("warnings, a removed link and a note, kinds told by their words")
        << QStringList{"Removed 1 leftover temporary file of an interrupted copy from /v/Latest",
                       "Skip a.txt: Permission denied", "Removed link: /v/Latest/x (pointed to /etc)",
                       "Skip fifo: Not a regular file"}
        << QList<K>{} << qint64(5) << "5"
        << "Skipped Files (2)"
        << "Problems (1)"
        << "Notes (1)";
}

// The run's own problems (a stop, its files not written) and its housekeeping are no skipped
// files: the finished page and the report count the same skipped files, and list each kind apart.
void tst_BackupReportView::skippedFilesAreCountedAlikeOnEveryScreen()
{
    QFETCH(QStringList, errors);
    QFETCH(QList<BackupProblem::Kind>, kinds);
    QFETCH(qint64, skipped);
    QFETCH(QString, finishedSkipped);
    QFETCH(QString, skippedTitle);
    QFETCH(QString, problemsTitle);
    QFETCH(QString, notesTitle);
    BackupReport report = makeReport(skipped, errors);
    // Set after construction, this replaces the kinds that makeReport's errors would carry.
    report.errorKinds = kinds;

    AppState state;
    // Built before the run so it sees the engine go from running to stopped. The order of running,
    // report, then not running stands in for a finished run, and QTRY waits for the finished page.
    BackupProgressView finished(new BackupProgressVM(state));
    state.engine()->setRunning(true);
    state.engine()->setLastReport(report);
    state.engine()->setRunning(false);
    QTRY_VERIFY(finished.findChild<QWidget *>("finishedState"));
    // A missing label reads as empty, so absent sections match the empty columns.
    const auto textOf = [](const QWidget &view, const char *name) {
        const auto *label = view.findChild<QLabel *>(name);
        return label ? label->text() : QString();
    };
    QCOMPARE(textOf(finished, "finishedSkipped"), finishedSkipped);

    BackupReportView view(state);
    QVERIFY(ViewTesting::shownAt(&view, 900, 1100));
    QCOMPARE(view.findChildren<StatusCard *>().last()->value(), QString::number(skipped));
    QCOMPARE(textOf(view, "skippedTitle"), skippedTitle);
    QCOMPARE(textOf(view, "problemsTitle"), problemsTitle);
    QCOMPARE(textOf(view, "notesTitle"), notesTitle);
    // Every text of the report is shown once, in one of the lists.
    QStringList shown;
    // mid(2) strips the bullet and its space. Since no row exceeds 30 errors, there is no overflow
    // line, and equal sizes rule out a text shown twice or lost.
    for (const char *name : {"problemsLine", "errorLine", "notesLine"})
        for (const QLabel *line : view.findChildren<QLabel *>(name))
            shown << line->text().mid(2);
    QCOMPARE(shown.size(), errors.size());
    for (const QString &error : errors)
        QVERIFY2(shown.contains(error), qPrintable(error));
    if (QByteArray(QTest::currentDataTag()) == "read-only drive")
        view.grab().save(shotPath("report-read-only"));
}

void tst_BackupReportView::pathButtonsOpenFolders()
{
    // Real folders under a temporary directory, so the paths the buttons open exist on disk.
    QTemporaryDir dir;
    const QString root = dir.path() + "/Drive";
    QVERIFY(TestFiles::makeDir(root + "/Sorvane/Mac/Latest/Personal Files"));
    QVERIFY(TestFiles::write(root + "/Sorvane/Mac/Latest/recovery-manifest.json", "{}"));
    // Records the URLs the view asks to open, so nothing is actually opened.
    AppPlatform::ScopedRecordingOpener opener;
    AppState state;
    BackupReport r = makeReport(0, {}, 1000, root);
    state.engine()->setLastReport(r);
    BackupReportView view(state);
    // openDestination opens the root. The three openPath rows open the personal files folder, the
    // root, and the folder holding the manifest rather than the manifest file itself.
    view.findChild<QPushButton *>("openDestination")->click();
    const QList<QPushButton *> rows = view.findChildren<QPushButton *>("openPath");
    QCOMPARE(rows.size(), 3);
    for (QPushButton *b : rows)
        b->click();
    QCOMPARE(opener->openedUrls,
             QList<QUrl>({QUrl::fromLocalFile(root), QUrl::fromLocalFile(root + "/Sorvane/Mac/Latest/Personal Files"),
                          QUrl::fromLocalFile(root), QUrl::fromLocalFile(root + "/Sorvane/Mac/Latest")}));

    // A path shortened on screen is still copied whole.
    auto *value = view.findChildren<QLabel *>("pathValue").first();
    // Shrinking the label to 60 px and sending the resize event makes it elide its text. copyText
    // still copies the whole path.
    value->resize(60, value->height());
    QResizeEvent resized(QSize(60, value->height()), QSize());
    QCoreApplication::sendEvent(value, &resized);
    QVERIFY(value->text() != r.personalFilesPath);
    value->findChild<QAction *>("copyText")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), r.personalFilesPath);

    // A manifest that failed to write leaves "Failed" in its place: nothing opens.
    opener->openedUrls.clear();
    // The last openPath row belongs to the manifest, and with this marker its click opens nothing.
    r.manifestPath = "Failed";
    AppState failed;
    failed.engine()->setLastReport(r);
    BackupReportView failedView(failed);
    failedView.findChildren<QPushButton *>("openPath").last()->click();
    QVERIFY(opener->openedUrls.isEmpty());
}

// A deep source folder wraps inside its chip: the report keeps the window's width, so the cards
// and the path rows stay in view, and the chip is as tall as its lines.
void tst_BackupReportView::longPathsStayInTheWindow()
{
    // Eight repeats of a name without spaces make one long segment with no space to break at, so
    // it can only wrap by breaking inside the word.
    const QString deep = "/Volumes/Backup/" + QString("AFolderNameWithoutAnySpaces_").repeated(8) + "/Documents";
    BackupReport r = makeReport(0, {});
    r.sourcePaths = {deep};
    AppState state;
    state.engine()->setLastReport(r);
    BackupReportView view(state);
    view.resize(860, 620);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    view.grab().save(shotPath("report-long-path"));

    auto *scroll = view.findChild<QScrollArea *>();
    // The content's minimum width fits the viewport, so the report never needs horizontal
    // scrolling.
    QVERIFY(scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width());
    auto *chip = view.findChild<QWidget *>("sourcePath");
    auto *text = chip->findChild<ElidedLabel *>();
    QVERIFY(text);
    QVERIFY(text->width() < 860);
    // A height of at least heightForWidth means every wrapped line fits, and no trailing ellipsis
    // means nothing was elided.
    QVERIFY(text->height() >= text->heightForWidth(text->width()));
    QVERIFY(!text->shownText().endsWith(u'\u2026'));
    text->findChild<QAction *>("copyText")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), deep);
}

// Both path lines, the one-line destination and the wrapped source, keep the whole path as their
// tooltip; a folder named like markup must show as typed there too.
void tst_BackupReportView::pathToolTipsShowPathsAsTyped()
{
    // The root holds tags and an entity. The tooltips, once read through
    // ViewTesting::shownToolTip, must equal the raw path strings.
    const QString root = "/Volumes/<b>Backup</b> &amp; <img src=x>";
    BackupReport r = makeReport(0, {}, 2500, root);
    r.sourcePaths = {root + "/<i>Documents</i>"};
    AppState state;
    state.engine()->setLastReport(r);
    BackupReportView view(state);
    view.resize(860, 620);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QStringList values;
    for (QLabel *l : view.findChildren<QLabel *>("pathValue"))
        values << ViewTesting::shownToolTip(l->toolTip());
    QVERIFY2(values.contains(r.destinationPath), qPrintable(values.join(" | ")));
    QVERIFY2(values.contains(r.personalFilesPath), qPrintable(values.join(" | ")));
    auto *chip = view.findChild<QWidget *>("sourcePath");
    // The chip's first QLabel child is the one carrying the source path.
    auto *source = chip->findChild<QLabel *>();
    QCOMPARE(ViewTesting::shownToolTip(source->toolTip()), r.sourcePaths.first());
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this file.
QTEST_MAIN(tst_BackupReportView)
#include "tst_BackupReportView.moc"
