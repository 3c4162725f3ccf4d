/*
 * Tests the scan results screen and its view model with Qt Test, swapping in a scanner function so
 * each test decides when a full scan ends and what report it returns. The scanner either hands
 * back a ready future or the future of a QPromise that the test finishes later. That lets the
 * tests check the idle, scanning, results and rescan states, the report's labels and findings
 * list, the health badge at larger fonts, and what each finding's button opens. View tests build
 * an AppState, give the view a new ScanResultsVM, show it at 860 by 640, click a scan button, then
 * wait with QTRY_VERIFY because results arrive through the event loop. Two tests drive the view
 * model alone to check rescans and overlapping scans.
 */
#include "Components/DialogProvider.h"
#include "Platform/Opener.h"
#include "State/AppState.h"
#include "Views/Review/FindingAction.h"
#include "Views/Review/FindingListModel.h"
#include "Views/Review/FindingRowDelegate.h"
#include "Views/Review/ScanResultsVM.h"
#include "Views/Review/ScanResultsView.h"
#include "Views/ScreenCatalogue.h"

#include "../../ViewTesting.h"
#include "TestHome.h"

#include <QListView>
#include <QPromise>
#include <QtTest>

using Severity = ScanFinding::Severity;
using Category = ScanFinding::Category;
using Action = ScanFinding::Action;
using S = Screen;

// These declarations let QTest::addColumn and QFETCH carry a QList<ScanFinding> column and an
// Action column.
Q_DECLARE_METATYPE(ScanFinding)
Q_DECLARE_METATYPE(ScanFinding::Action)

namespace {
// Fixed scan time; the "Last scanned" subtitles expected in states_data are written against this
// value, so changing it changes those strings.
const QDateTime kScannedAt = QDateTime::fromString(QStringLiteral("2026-12-14T16:53:00Z"), Qt::ISODate);

// The detail text is the title plus " in detail". The default action navigates to "Junk Cleaner",
// which findingButtons_data shows gives a "Fix" button.
ScanFinding finding(Category category, const QString &title, Severity severity, qint64 size = 0,
                    const Action &action = Action::navigateTo(QStringLiteral("Junk Cleaner")))
{
    return ScanFinding(category, title, title + QStringLiteral(" in detail"), size, action, severity);
}

// Only the grade varies; reportsShown checks just the grade label, so the other numbers are fixed
// filler.
HealthScore score(HealthScore::Grade grade)
{
    return HealthScore(grade, 70, QStringLiteral("summary"), 1, 2, 0, 10, 10, 10);
}

// The findings list as shown: "# HEADING" for a category, the title for a finding.
QStringList shownRows(const FindingListModel *model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row);
        // Text comes from the default display role; heading rows are prefixed so expectations such
        // as "# BACKUP" tell them apart from a finding titled the same.
        out << (index.data(FindingListModel::IsHeadingRole).toBool() ? "# " : "") + index.data().toString();
    }
    return out;
}

bool visible(QWidget &view, const char *name)
{
    QWidget *w = view.findChild<QWidget *>(name);
    // A missing child gives false rather than a null dereference, and visibility is judged
    // relative to the view, not the screen.
    return w && w->isVisibleTo(&view);
}
}

class tst_ScanResultsView : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void reportsShown_data();
    void reportsShown();
    void healthBadgeHoldsItsTexts_data();
    void healthBadgeHoldsItsTexts();
    void rescanKeepsTheReportUntilTheNewOne();
    void onlyTheNewestScanCounts();
    void findingButtons_data();
    void findingButtons();

private:
    // As a member, this is constructed with the test object and lives across every test slot.
    TestHome m_home;
};

// What the screen shows for each state of the view model.
void tst_ScanResultsView::states_data()
{
    QTest::addColumn<bool>("scanned");  // a report arrived before
    QTest::addColumn<bool>("scanning"); // a scan runs now
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("button");
    // Before any report arrives, the subtitle stays the idle prompt even while the first scan
    // runs; only the button text changes.
    QTest::newRow("idle") << false << false << "idleState"
                          << "Run a full scan to see what can be cleaned up."
                          << "Full Scan";
    QTest::newRow("first scan") << false << true << "scanningState"
                                << "Run a full scan to see what can be cleaned up."
                                << "Scanning…";
    QTest::newRow("results") << true << false << "results"
                             << "Last scanned Dec 14, 2026 at 4:53 PM"
                             << "Full Scan";
    QTest::newRow("rescan") << true << true << "scanningState"
                            << "Last scanned Dec 14, 2026 at 4:53 PM"
                            << "Scanning…";
}

void tst_ScanResultsView::states()
{
    QFETCH(bool, scanned);
    QFETCH(bool, scanning);
    QFETCH(QString, content);
    QFETCH(QString, subtitle);
    QFETCH(QString, button);
    // Promises are heap-allocated and kept here so each scan's future stays pending until the test
    // ends it; the lambda captures this list by reference.
    QList<QPromise<FullScanReport> *> scans;
    AppState state;
    ScanResultsView view(new ScanResultsVM(state, ScreenCatalogue::fromRawValue));
    // The view must expose at least one list model for the helper to check.
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    // Each click makes a fresh promise and starts it, so the returned future counts as running.
    view.viewModel()->setScanner([&](const std::optional<QDateTime> &, const QList<AppInfo> &) {
        scans << new QPromise<FullScanReport>;
        scans.last()->start();
        return scans.last()->future();
    });
    view.resize(860, 640);
    view.show();
    if (scanned) {
        // The first scan starts from the idle state's own button and is finished at once with an
        // empty grade-A report, then the test waits for the view model to leave scanning.
        view.findChild<QPushButton *>("startFullScan")->click();
        scans.last()->addResult(FullScanReport(kScannedAt, {}, 0, score(HealthScore::Grade::a)));
        scans.last()->finish();
        QTRY_VERIFY(!view.viewModel()->isScanning());
    }
    if (scanning)
        view.findChild<QPushButton *>("fullScan")->click();
    // Exactly one of the three state widgets may be visible, the one named in content.
    for (const char *name : {"idleState", "scanningState", "results"})
        QCOMPARE(visible(view, name), content == name);
    QCOMPARE(ViewTesting::labelText(&view, "subtitle"), subtitle);
    auto *header = view.findChild<QPushButton *>("fullScan");
    QCOMPARE(header->text(), button);
    // The header button is disabled for as long as a scan runs.
    QCOMPARE(header->isEnabled(), !scanning);
    view.grab().save(ViewTesting::shotPath(QString("scan-results-") + QTest::currentDataTag()));
    // Every promise is finished, including already finished ones, before it is deleted, so no
    // future is left pending when its promise goes away.
    for (QPromise<FullScanReport> *p : scans) {
        p->finish();
        delete p;
    }
}

void tst_ScanResultsView::reportsShown_data()
{
    QTest::addColumn<QList<ScanFinding>>("findings");
    QTest::addColumn<qint64>("reclaimable");
    QTest::addColumn<bool>("withScore");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("countLine");
    QTest::addColumn<QString>("reclaimLine"); // empty for none
    QTest::addColumn<QStringList>("rows");
    // With no findings the reclaim line is hidden and zero bytes reads "Zero KB".
    QTest::newRow("no findings") << QList<ScanFinding>{} << qint64(0) << true << "Everything looks good"
                                 << "0 findings \u00B7 Zero KB reclaimable"
                                 << "" << QStringList{};
    // The headline counts only high-severity findings: one here gives "1 issue", and three of five
    // in the next row give "3 issues". Sizes use decimal units, so 2'500'000 bytes shows as 2.5
    // MB.
    QTest::newRow("one high") << QList<ScanFinding>{finding(Category::backup, "No backup on record", Severity::high)}
                              << qint64(2'500'000) << true << "1 issue need attention"
                              << "1 findings \u00B7 2.5 MB reclaimable"
                              << "You can free up 2.5 MB of storage." << QStringList{"# BACKUP", "No backup on record"};
    // Sections stand in a fixed order whatever order the findings come in; within one, the
    // report's order.
    QTest::newRow("many, no score") << QList<ScanFinding>{finding(Category::junk, "Caches", Severity::high,
                                                                  2'000'000'000),
                                                          finding(Category::apps, "Old App", Severity::high),
                                                          finding(Category::backup, "Backup overdue", Severity::high),
                                                          finding(Category::junk, "Logs", Severity::low, 10),
                                                          finding(Category::apps, "Other App", Severity::low)}
                                    << qint64(2'000'000'010) << false << "3 issues need attention"
                                    << "5 findings \u00B7 2 GB reclaimable"
                                    << "You can free up 2 GB of storage."
                                    << QStringList{"# BACKUP", "Backup overdue", "# JUNK",  "Caches",
                                                   "Logs",     "# APPS",         "Old App", "Other App"};
}

void tst_ScanResultsView::reportsShown()
{
    QFETCH(QList<ScanFinding>, findings);
    QFETCH(qint64, reclaimable);
    QFETCH(bool, withScore);
    QFETCH(QString, headline);
    QFETCH(QString, countLine);
    QFETCH(QString, reclaimLine);
    QFETCH(QStringList, rows);
    // Without a score the report carries nullopt, and the health badge must then be hidden.
    const FullScanReport report(kScannedAt, findings, reclaimable,
                                withScore ? std::optional(score(HealthScore::Grade::b)) : std::nullopt);
    AppState state;
    ScanResultsView view(new ScanResultsVM(state, ScreenCatalogue::fromRawValue));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.viewModel()->setScanner(
        [&](const std::optional<QDateTime> &, const QList<AppInfo> &) { return QtFuture::makeReadyFuture(report); });
    view.resize(860, 640);
    view.show();
    view.findChild<QPushButton *>("fullScan")->click();
    QTRY_VERIFY(visible(view, "results"));
    QCOMPARE(ViewTesting::labelText(&view, "headline"), headline);
    QCOMPARE(ViewTesting::labelText(&view, "countLine"), countLine);
    QCOMPARE(visible(view, "reclaimLine"), !reclaimLine.isEmpty());
    if (!reclaimLine.isEmpty())
        QCOMPARE(ViewTesting::labelText(&view, "reclaimLine"), reclaimLine);
    QCOMPARE(visible(view, "healthBadge"), withScore);
    if (withScore)
        QCOMPARE(ViewTesting::labelText(&view, "grade"), QStringLiteral("B"));
    QCOMPARE(shownRows(view.findingModel()), rows);
    // Every row can be seen: the list is as tall as its rows.
    QListView *list = view.findingList();
    if (!rows.isEmpty())
        QVERIFY(list->visualRect(list->model()->index(rows.size() - 1, 0)).bottom() < list->height());
    view.grab().save(ViewTesting::shotPath(QString("scan-results-report-") + QTest::currentDataTag()));
}

void tst_ScanResultsView::healthBadgeHoldsItsTexts_data()
{
    QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
    QTest::newRow("usual font") << 0.0;
    QTest::newRow("16 pt") << 16.0;
    QTest::newRow("22 pt") << 22.0;
}

// The grade and "Health" stand whole inside their badge at any text size.
void tst_ScanResultsView::healthBadgeHoldsItsTexts()
{
    QFETCH(qreal, desktopFont);
    // Held for the whole test so the chosen point size applies while the badge is laid out and
    // measured.
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    const FullScanReport report(kScannedAt, {finding(Category::junk, "Caches", Severity::high, 10)}, 10,
                                score(HealthScore::Grade::b));
    AppState state;
    ScanResultsView view(new ScanResultsVM(state, ScreenCatalogue::fromRawValue));
    view.viewModel()->setScanner(
        [&](const std::optional<QDateTime> &, const QList<AppInfo> &) { return QtFuture::makeReadyFuture(report); });
    view.resize(860, 640);
    view.show();
    view.findChild<QPushButton *>("fullScan")->click();
    QTRY_VERIFY(visible(view, "healthBadge"));
    QVERIFY(ViewTesting::postedEventsDelivered());
    auto *badge = view.findChild<QWidget *>("healthBadge");
    view.grab().save(ViewTesting::shotPath(QString("scan-results-badge-") + QTest::currentDataTag()));
    const QList<QLabel *> texts = badge->findChildren<QLabel *>();
    // The badge must hold exactly two labels, the grade and "Health".
    QCOMPARE(texts.size(), 2);
    for (QLabel *text : texts) {
        // Each label's rectangle is mapped into badge coordinates. It must lie inside the badge,
        // be at least as tall as its size hint, and be wide enough for its full text; the text is
        // printed when it fails.
        const QRect shown(text->mapTo(badge, QPoint()), text->size());
        QVERIFY2(badge->rect().contains(shown) && text->height() >= text->sizeHint().height()
                     && text->contentsRect().width() >= text->fontMetrics().horizontalAdvance(text->text()),
                 qPrintable(text->text()));
    }
}

void tst_ScanResultsView::rescanKeepsTheReportUntilTheNewOne()
{
    // These record the arguments each scanner call receives, to prove runScan passes them through
    // unchanged.
    QList<std::optional<QDateTime>> backups;
    QList<qsizetype> appCounts;
    QPromise<FullScanReport> first, second;
    int calls = 0;
    AppState state;
    ScanResultsVM vm(state, ScreenCatalogue::fromRawValue);
    vm.setScanner([&](const std::optional<QDateTime> &lastBackup, const QList<AppInfo> &apps) {
        backups << lastBackup;
        appCounts << apps.size();
        // The first call gets the first promise's future and every later call the second's.
        return (calls++ == 0 ? first : second).future();
    });
    QSignalSpy order(&vm, &ScanResultsVM::changed);
    vm.runScan(std::nullopt, {});
    QVERIFY(vm.isScanning());
    // No report exists until the first scan delivers one.
    QVERIFY(!vm.report());
    first.start();
    first.addResult(FullScanReport(kScannedAt, {finding(Category::junk, "Old", Severity::low)}, 0, std::nullopt));
    first.finish();
    QTRY_VERIFY(!vm.isScanning());

    const QDateTime backup = kScannedAt.addDays(-2);
    // The rescan passes a last backup two days before the scan time and one default AppInfo.
    vm.runScan(backup, {AppInfo()});
    QVERIFY(vm.isScanning());
    // While the rescan runs, the previous report, with its "Old" finding, is still returned.
    QCOMPARE(vm.report()->findings().first().title(), QStringLiteral("Old"));
    second.start();
    second.addResult(FullScanReport(kScannedAt.addSecs(60), {}, 0, std::nullopt));
    second.finish();
    QTRY_VERIFY(!vm.isScanning());
    QCOMPARE(vm.report()->scannedAt(), kScannedAt.addSecs(60));
    QVERIFY(vm.report()->findings().isEmpty());
    // The scanner saw no backup and then the backup date, with app counts 0 then 1.
    QCOMPARE(backups, (QList<std::optional<QDateTime>>{std::nullopt, backup}));
    QCOMPARE(appCounts, (QList<qsizetype>{0, 1}));
}

void tst_ScanResultsView::onlyTheNewestScanCounts()
{
    QPromise<FullScanReport> older, newer;
    int calls = 0;
    AppState state;
    ScanResultsVM vm(state, ScreenCatalogue::fromRawValue);
    vm.setScanner([&](const std::optional<QDateTime> &, const QList<AppInfo> &) {
        return (calls++ == 0 ? older : newer).future();
    });
    // Two scans start back to back; the second call's future belongs to newer.
    vm.runScan(std::nullopt, {});
    vm.runScan(std::nullopt, {});
    older.start();
    newer.start();
    newer.addResult(FullScanReport(kScannedAt.addSecs(5), {}, 0, std::nullopt));
    newer.finish();
    // Scanning ends once the newer scan completes, even though the older promise is still open.
    QTRY_VERIFY(!vm.isScanning());
    older.addResult(FullScanReport(kScannedAt, {}, 0, std::nullopt));
    older.finish();
    // Several event-loop passes give the older scan's late result every chance to arrive before
    // the report is checked.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(vm.report()->scannedAt(), kScannedAt.addSecs(5));
}

// The button a finding shows and what it opens; only web addresses are opened.
void tst_ScanResultsView::findingButtons_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("button"); // empty for none
    QTest::addColumn<int>("screen");     // the screen opened; -1 for none
    QTest::addColumn<QString>("opened"); // the address opened; empty for none
    QTest::newRow("dashboard") << Action::navigateTo("Dashboard") << "Back Up" << int(S::dashboard) << "";
    QTest::newRow("junk cleaner") << Action::navigateTo("Junk Cleaner") << "Fix" << int(S::junkCleaner) << "";
    QTest::newRow("storage browser") << Action::navigateTo("Storage Browser") << "Fix" << int(S::storageBrowser) << "";
    // Screen titles match case-sensitively, so a lower-case title gets no button and opens
    // nothing.
    QTest::newRow("title in other case") << Action::navigateTo("junk cleaner") << "" << -1 << "";
    QTest::newRow("no such screen") << Action::navigateTo("Nowhere") << "" << -1 << "";
    QTest::newRow("web page") << Action::openURL(QUrl("https://example.com/help")) << "Open" << -1
                              << "https://example.com/help";
    QTest::newRow("plain http") << Action::openURL(QUrl("http://example.com")) << "Open" << -1 << "http://example.com";
    // Only http and https addresses get an "Open" button; local files and other schemes get none.
    QTest::newRow("a file") << Action::openURL(QUrl::fromLocalFile("/usr/bin/env")) << "" << -1 << "";
    QTest::newRow("a desktop entry") << Action::openURL(QUrl::fromLocalFile("/tmp/x.desktop")) << "" << -1 << "";
    QTest::newRow("another scheme") << Action::openURL(QUrl("javascript:alert(1)")) << "" << -1 << "";
}

void tst_ScanResultsView::findingButtons()
{
    QFETCH(Action, action);
    QFETCH(QString, button);
    QFETCH(int, screen);
    QFETCH(QString, opened);
    // Addresses the code opens are collected in openedUrls for the checks below.
    AppPlatform::ScopedRecordingOpener opener;
    const FullScanReport report(kScannedAt, {finding(Category::storage, "Disk", Severity::medium, 5, action)}, 0,
                                std::nullopt);
    AppState state;
    // The navigator starts on the scan results screen, so rows that open nothing can check the
    // selection stays there.
    state.navigator()->open(S::scanResults);
    ScanResultsView view(new ScanResultsVM(state, ScreenCatalogue::fromRawValue));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.viewModel()->setScanner(
        [&](const std::optional<QDateTime> &, const QList<AppInfo> &) { return QtFuture::makeReadyFuture(report); });
    QVERIFY(ViewTesting::shownAt(&view, 860, 640));
    view.findChild<QPushButton *>("fullScan")->click();
    QTRY_VERIFY(visible(view, "results"));
    // Row 0 is the STORAGE heading, so the single finding sits at row 1.
    const QModelIndex row = view.findingModel()->index(1);
    QCOMPARE(row.data(FindingListModel::ActionTextRole).toString(), button);
    if (!button.isEmpty())
        QVERIFY(ViewTesting::clickRowButton(view.findingList(), 1, FindingRowDelegate::actionButton()));
    // Return on the row acts like its button, and does nothing where there is none.
    emit view.findingList()->activated(row);
    if (screen >= 0)
        QCOMPARE(state.selectedScreen(), std::optional(static_cast<S>(screen)));
    else
        QCOMPARE(state.selectedScreen(), std::optional(S::scanResults));
    // Two opens are expected, one from the button click and one from the activated signal.
    QCOMPARE(opener->openedUrls.size(), opened.isEmpty() ? 0 : 2);
    if (!opened.isEmpty())
        QCOMPARE(opener->openedUrls.first(), QUrl(opened));
}

// QTEST_MAIN supplies main and the application object, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_ScanResultsView)
#include "tst_ScanResultsView.moc"
