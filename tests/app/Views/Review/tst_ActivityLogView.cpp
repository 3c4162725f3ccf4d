#include "Components/DialogProvider.h"
#include "Components/EmptyStateView.h"
#include "Platform/System/Clock.h"
#include "Services/ActivityStore.h"
#include "Views/Review/ActivityListModel.h"
#include "Views/Review/ActivityLogVM.h"
#include "Views/Review/ActivityLogView.h"
#include "Views/Review/ActivityRowDelegate.h"

#include "../../PaintedText.h"
#include "../../ViewTesting.h"
#include "FullDisk.h"
#include "State/StoreWriter.h"
#include "StoppedHolder.h"
#include "TestHome.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>
#include <memory>

using Kind = ActivityEntry::Kind;
using Outcome = ActivityLogVM::Outcome;

namespace {
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-12-14T15:00:00Z"), Qt::ISODate);

// Mixed kinds and days, newest first as the store writes it, except that one entry of today
// stands after yesterday's; commas in texts, a title a spreadsheet would run as a formula, a
// negative and a zero size.
const QByteArray kFixture = R"json([
  {"id": "11111111-1111-1111-1111-111111111111", "timestamp": "2026-12-14T14:30:00Z", "kind": "Organise",
   "title": "Files organised", "detail": "3 files sorted into subfolders in Downloads", "bytesAffected": 4000, "itemCount": 3},
  {"id": "22222222-2222-2222-2222-222222222222", "timestamp": "2026-12-14T09:00:00Z", "kind": "Backup",
   "title": "Backup completed", "detail": "1,204 files, 2 skipped", "bytesAffected": 2500000000, "itemCount": 1204},
  {"id": "33333333-3333-3333-3333-333333333333", "timestamp": "2026-12-13T20:00:00Z", "kind": "Junk Clean",
   "title": "Junk cleaned", "detail": "Caches, logs", "bytesAffected": 150000000, "itemCount": 12},
  {"id": "44444444-4444-4444-4444-444444444444", "timestamp": "2026-12-14T07:00:00Z", "kind": "App Removed",
   "title": "=HYPERLINK(\"http://x\")", "detail": "Removed, with leftovers", "bytesAffected": 0, "itemCount": 1},
  {"id": "55555555-5555-5555-5555-555555555555", "timestamp": "2026-12-10T10:00:00Z", "kind": "Full Scan",
   "title": "Full Scan", "detail": "-2 issues", "bytesAffected": -5, "itemCount": 0}
])json";

const QByteArray kFixtureCsv =
    "Timestamp,Type,Title,Detail,Items,Size\n"
    "2026-12-14T14:30:00Z,Organise,Files organised,3 files sorted into subfolders in Downloads,3,4 KB\n"
    "2026-12-14T09:00:00Z,Backup,Backup completed,1;204 files; 2 skipped,1204,2.5 GB\n"
    "2026-12-13T20:00:00Z,Junk Clean,Junk cleaned,Caches; logs,12,150 MB\n"
    "2026-12-14T07:00:00Z,App Removed,\"'=HYPERLINK(\"\"http://x\"\")\",Removed; with leftovers,1,\n"
    "2026-12-10T10:00:00Z,Full Scan,Full Scan,'-2 issues,0,";

QDateTime at(const char *text, const QTimeZone &zone)
{
    return QDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).date(),
                     QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).time(), zone);
}

ActivityEntry entry(qint64 bytes, Kind kind = Kind::clean)
{
    return ActivityEntry(QUuid::createUuid(), kNow, kind, QStringLiteral("t"), QStringLiteral("d"), bytes, 1);
}

// The list as shown: "# Day" for a heading, the title for an entry.
QStringList shownRows(const ActivityListModel *model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row);
        out << (index.data(ActivityListModel::IsHeadingRole).toBool() ? "# " : "") + index.data().toString();
    }
    return out;
}

QString shownPage(ActivityLogView &view)
{
    return view.findChild<QStackedWidget *>()->currentWidget()->objectName();
}

QMessageBox *notice(QWidget &view)
{
    return view.findChild<QMessageBox *>();
}
}

class tst_ActivityLogView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dayLabelFollowsTheCalendar_data();
    void dayLabelFollowsTheCalendar();
    void summaryLine_data();
    void summaryLine();
    void totalSaturates_data();
    void totalSaturates();
    void showsTheLogByDay();
    void theWindowAnswersWhileTheLogIsRead_data();
    void theWindowAnswersWhileTheLogIsRead();
    void aScreenGoneBeforeItsLogIsReadIsLeftAlone();
    void filter_data();
    void filter();
    void clear_data();
    void clear();
    void clearThatCannotBeWrittenKeepsTheLog();
    void noMatchThenClear();
    void exportWritesTheStoredLog_data();
    void exportWritesTheStoredLog();
    void exportThatCannotBeWrittenSaysSo_data();
    void exportThatCannotBeWrittenSaysSo();
    void fullLogIsListed();
    void logReadInPartSaysSo_data();
    void logReadInPartSaysSo();
    void longTextsAreCutForTheRow_data();
    void longTextsAreCutForTheRow();
    void titlesStayWholeBesideTheirSize_data();
    void titlesStayWholeBesideTheirSize();
    void rowsHoldTheLinesTheyDraw_data();
    void rowsHoldTheLinesTheyDraw();
    void theEntryWithTheKeysIsRinged_data();
    void theEntryWithTheKeysIsRinged();
    void homeAndEndReachTheFirstAndTheLastEntry();

private:
    QString logPath() const { return m_home.filePath("log/activity.json"); }
    void writeFixture() { QVERIFY(TestFiles::write(logPath(), kFixture)); }
    // The log's lock held by a stopped program, and an entry for `store` asked of the store
    // writer, as a move asks for its own just before the screen opens: it waits for the lock,
    // and every read on the writer waits behind it.
    static std::unique_ptr<StoppedHolder> holdWithAWriteWaiting(const ActivityStore &store)
    {
        auto holder = std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile, store.filePath() + ".lock");
        if (holder->isHolding())
            StoreWriter::shared().post([copy = store]() mutable { return copy.append(entry(4000, Kind::organise)); });
        return holder;
    }
    // The screen of `store`'s log in `window`, shown and active: its list; nullptr where the
    // window never becomes active.
    static QListView *showList(ActivityStore &store, QWidget &window)
    {
        auto *view = new ActivityLogView(store, &window);
        (new QVBoxLayout(&window))->addWidget(view);
        window.resize(900, 640);
        window.show();
        if (!QTest::qWaitForWindowActive(&window)
            || !QTest::qWaitFor([view] { return !view->viewModel()->isLoading(); }))
            return nullptr;
        return view->findChild<QListView *>("activityList");
    }

    TestHome m_home;
};

void tst_ActivityLogView::init()
{
    QFile::remove(logPath());
    Platform::Clock::setNow([] { return kNow; });
    Platform::Clock::setTimeZone(QTimeZone::utc());
}

void tst_ActivityLogView::cleanup()
{
    Platform::Clock::setNow({});
    Platform::Clock::setTimeZone(QTimeZone());
}

// Sections follow calendar days in the user's time zone, ages follow elapsed time: the two
// differ around midnight and on the days summer time starts and ends (23 and 25 hours long).
void tst_ActivityLogView::dayLabelFollowsTheCalendar_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");       // local time in the zone
    QTest::addColumn<QString>("timestamp"); // local time in the zone
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("age");
    QTest::newRow("same day") << QByteArray("UTC") << "2026-12-14T15:00:00"
                              << "2026-12-14T00:01:00"
                              << "Today"
                              << "14h ago";
    QTest::newRow("20 hours, day before") << QByteArray("UTC") << "2026-12-14T08:00:00"
                                          << "2026-12-13T12:00:00"
                                          << "Yesterday"
                                          << "20h ago";
    QTest::newRow("30 hours, two days back") << QByteArray("UTC") << "2026-12-14T02:00:00"
                                             << "2026-12-12T20:00:00"
                                             << "Dec 12, 2026"
                                             << "Yesterday";
    // The night of 29 March is an hour short in Berlin: 23 hours cover two calendar days' ends.
    QTest::newRow("spring forward, yesterday") << QByteArray("Europe/Berlin") << "2026-03-30T00:30:00"
                                               << "2026-03-29T00:30:00"
                                               << "Yesterday"
                                               << "23h ago";
    QTest::newRow("spring forward, two days") << QByteArray("Europe/Berlin") << "2026-03-30T00:30:00"
                                              << "2026-03-28T23:59:00"
                                              << "Mar 28, 2026"
                                              << "23h ago";
    // 25 October is an hour long: 24.5 hours later it is still the same calendar day.
    QTest::newRow("fall back, still today") << QByteArray("Europe/Berlin") << "2026-10-25T23:50:00"
                                            << "2026-10-25T00:20:00"
                                            << "Today"
                                            << "Yesterday";
    QTest::newRow("fall back, yesterday") << QByteArray("Europe/Berlin") << "2026-10-26T00:10:00"
                                          << "2026-10-25T00:05:00"
                                          << "Yesterday"
                                          << "Yesterday";
    QTest::newRow("in the future") << QByteArray("UTC") << "2026-12-14T08:00:00"
                                   << "2026-12-15T09:00:00"
                                   << "Dec 15, 2026"
                                   << "Just now";
}

void tst_ActivityLogView::dayLabelFollowsTheCalendar()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, timestamp);
    QFETCH(QString, label);
    QFETCH(QString, age);
    const QTimeZone tz(zone);
    QVERIFY(tz.isValid());
    Platform::Clock::setTimeZone(tz);
    const QDateTime nowAt = at(now.toLatin1(), tz).toUTC();
    const QDateTime stamp = at(timestamp.toLatin1(), tz).toUTC();
    QCOMPARE(ActivityLogVM::dayLabel(stamp, nowAt), label);
    ActivityEntry e = entry(0);
    e.timestamp = stamp;
    QCOMPARE(e.relativeTime(nowAt), age);
}

void tst_ActivityLogView::summaryLine_data()
{
    QTest::addColumn<QList<qint64>>("bytes");
    QTest::addColumn<QString>("line");
    QTest::newRow("none") << QList<qint64>{} << "No actions recorded";
    QTest::newRow("one") << QList<qint64>{1500} << "1 action \u00B7 2 KB freed total";
    QTest::newRow("zero total") << QList<qint64>{0, 0} << "2 actions \u00B7 Zero KB freed total";
    QTest::newRow("negative counts as it is") << QList<qint64>{3000, -1000} << "2 actions \u00B7 2 KB freed total";
}

void tst_ActivityLogView::summaryLine()
{
    QFETCH(QList<qint64>, bytes);
    QFETCH(QString, line);
    QJsonArray array;
    for (qint64 b : bytes)
        array.append(entry(b).toJson());
    QVERIFY(TestFiles::write(logPath(), QJsonDocument(array).toJson()));
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogVM vm(store);
    vm.load();
    QTRY_VERIFY(!vm.isLoading());
    QCOMPARE(vm.summaryLine(), line);
}

void tst_ActivityLogView::totalSaturates_data()
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::addColumn<QList<qint64>>("bytes");
    QTest::addColumn<qint64>("total");
    QTest::newRow("plain sum") << QList<qint64>{5, 7, -2} << qint64(10);
    QTest::newRow("above the top") << QList<qint64>{max, 1} << max;
    QTest::newRow("far above the top") << QList<qint64>{max, max, max} << max;
    QTest::newRow("below the bottom") << QList<qint64>{min, -1} << min;
    QTest::newRow("back down from the top") << QList<qint64>{max, 1, -10} << max - 10;
}

void tst_ActivityLogView::totalSaturates()
{
    QFETCH(QList<qint64>, bytes);
    QFETCH(qint64, total);
    QList<ActivityEntry> entries;
    for (qint64 b : bytes)
        entries << entry(b);
    QCOMPARE(ActivityLogVM::totalBytes(entries), total);
}

void tst_ActivityLogView::showsTheLogByDay()
{
    ActivityStore store(QFileInfo(logPath()).path());
    {
        ActivityLogView view(store);
        QTRY_VERIFY(!view.viewModel()->isLoading());
        QVERIFY(ViewTesting::testListModels(&view) > 0);
        QCOMPARE(shownPage(view), QStringLiteral("emptyState"));
        QCOMPARE(ViewTesting::labelText(&view, "summaryLine"), QStringLiteral("No actions recorded"));
    }
    writeFixture();
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    QVERIFY(ViewTesting::shownAt(&view, 900, 640));
    QCOMPARE(shownPage(view), QStringLiteral("activityList"));
    QCOMPARE(ViewTesting::labelText(&view, "summaryLine"), QStringLiteral("5 actions \u00B7 2.65 GB freed total"));
    // Today's entry stored after yesterday's joins the one "Today" section.
    QCOMPARE(shownRows(view.listModel()),
             (QStringList{"# Today", "Files organised", "Backup completed", "=HYPERLINK(\"http://x\")", "# Yesterday",
                          "Junk cleaned", "# Dec 10, 2026", "Full Scan"}));
    // Texts with commas are shown as they are; a size only where there is one.
    const QModelIndex backup = view.listModel()->index(2);
    QCOMPARE(backup.data(ActivityListModel::DetailRole).toString(), QStringLiteral("1,204 files, 2 skipped"));
    QCOMPARE(backup.data(ActivityListModel::SizeRole).toString(), QStringLiteral("2.5 GB"));
    QCOMPARE(view.listModel()->index(3).data(ActivityListModel::SizeRole).toString(), QString());
    QCOMPARE(view.listModel()->index(7).data(ActivityListModel::SizeRole).toString(), QString());
    view.grab().save(ViewTesting::shotPath("activity-log"));
}

// The log is read off the window's thread: while the read waits, the screen is built, the
// window answers and the screen says nothing of an empty log; the entries come after, with the
// one written just before, and once only however often the screen asked for them.
void tst_ActivityLogView::theWindowAnswersWhileTheLogIsRead_data()
{
    QTest::addColumn<int>("loads");
    QTest::newRow("built") << 1;
    QTest::newRow("asked again while the first read waits") << 2;
}

void tst_ActivityLogView::theWindowAnswersWhileTheLogIsRead()
{
    QFETCH(int, loads);
    writeFixture();
    ActivityStore store(QFileInfo(logPath()).path());
    std::unique_ptr<StoppedHolder> holder = holdWithAWriteWaiting(store);
    QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));
    ActivityLogView view(store);
    QSignalSpy filled(view.viewModel(), &ActivityLogVM::entriesChanged);
    for (int i = 1; i < loads; ++i)
        view.viewModel()->load();

    bool answered = false;
    QString page;
    QTimer::singleShot(0, this, [&] {
        answered = true;
        page = view.viewModel()->isLoading() ? shownPage(view) : QString();
    });
    QTRY_VERIFY(answered);
    QCOMPARE(page, QStringLiteral("noMatchPage"));
    QCOMPARE(ViewTesting::labelText(&view, "noMatch"), QStringLiteral("Reading the activity log"));
    QCOMPARE(ViewTesting::labelText(&view, "summaryLine"), QString());
    QVERIFY(filled.isEmpty());

    holder.reset();
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QCOMPARE(filled.size(), 1);
    QCOMPARE(view.viewModel()->entries().size(), 6);
    QCOMPARE(shownPage(view), QStringLiteral("activityList"));
    QCOMPARE(ViewTesting::labelText(&view, "summaryLine"), QStringLiteral("6 actions \u00B7 2.65 GB freed total"));
}

// A screen left while its log is read: the read ends on the writer and its result is dropped
// with the screen. The next screen built is filled as usual.
void tst_ActivityLogView::aScreenGoneBeforeItsLogIsReadIsLeftAlone()
{
    ActivityStore store(QFileInfo(logPath()).path());
    QVERIFY(TestFiles::makeDir(QFileInfo(logPath()).path()));
    std::unique_ptr<StoppedHolder> holder = holdWithAWriteWaiting(store);
    QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));
    auto gone = std::make_unique<ActivityLogView>(store);
    QVERIFY(gone->viewModel()->isLoading());
    gone.reset();
    holder.reset();

    // Read after the first, on the same writer: its result comes after the first's.
    ActivityLogView next(store);
    QTRY_VERIFY(!next.viewModel()->isLoading());
    QCOMPARE(next.viewModel()->entries().size(), 1);
    QCOMPARE(shownPage(next), QStringLiteral("activityList"));
}

void tst_ActivityLogView::filter_data()
{
    QTest::addColumn<int>("kind"); // -1 for all
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("page");
    QTest::newRow("all") << -1 << QStringList{"# Today",          "Files organised",
                                              "Backup completed", "=HYPERLINK(\"http://x\")",
                                              "# Yesterday",      "Junk cleaned",
                                              "# Dec 10, 2026",   "Full Scan"}
                         << "activityList";
    QTest::newRow("backup") << int(Kind::backup) << QStringList{"# Today", "Backup completed"} << "activityList";
    QTest::newRow("junk") << int(Kind::clean) << QStringList{"# Yesterday", "Junk cleaned"} << "activityList";
}

void tst_ActivityLogView::filter()
{
    QFETCH(int, kind);
    QFETCH(QStringList, rows);
    QFETCH(QString, page);
    writeFixture();
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    auto *menu = view.findChild<QComboBox *>("filter");
    QCOMPARE(menu->itemText(0), QStringLiteral("All"));
    QCOMPARE(menu->count(), 2 + int(ActivityEntry::allCases().size()));
    const int item = menu->findData(kind);
    QVERIFY(item >= 0);
    menu->setCurrentIndex(item);
    emit menu->activated(item);
    QCOMPARE(shownRows(view.listModel()), rows);
    QCOMPARE(shownPage(view), page);
    // The summary counts every entry whatever the filter.
    QCOMPARE(ViewTesting::labelText(&view, "summaryLine"), QStringLiteral("5 actions \u00B7 2.65 GB freed total"));
}

// "Clear" asks first, Cancel leaving the log as it was; clearing from a filter without
// matches shows the empty state and keeps the filter.
void tst_ActivityLogView::clear_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("cancelled") << false;
    QTest::newRow("agreed") << true;
}

void tst_ActivityLogView::clear()
{
    QFETCH(bool, agree);
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << (agree ? std::optional<int>(0) : std::nullopt);
    writeFixture();
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.viewModel()->setFilterKind(Kind::appRemove);
    QCOMPARE(shownRows(view.listModel()), (QStringList{"# Today", "=HYPERLINK(\"http://x\")"}));

    view.findChild<QPushButton *>("clear")->click();
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    const AppPlatform::ConfirmationRequest &asked = dialogs->confirmationRequests.first();
    QCOMPARE(asked.title, QStringLiteral("Clear the activity log?"));
    QCOMPARE(asked.choices, QStringList{"Clear"});
    // Cleared on the store writer: the list empties once the log has.
    QTRY_COMPARE(shownPage(view), agree ? QStringLiteral("emptyState") : QStringLiteral("activityList"));
    QCOMPARE(store.load().size(), agree ? 0 : 5);
    QCOMPARE(view.viewModel()->filterKind(), std::optional(Kind::appRemove));
    QCOMPARE(view.findChild<QComboBox *>("filter")->currentText(), QStringLiteral("App Removed"));
    QCOMPARE(ViewTesting::labelText(&view, "summaryLine"),
             agree ? QStringLiteral("No actions recorded") : QStringLiteral("5 actions \u00B7 2.65 GB freed total"));
    QVERIFY(!notice(view));
}

// A kind without entries names itself; clearing from there shows the empty state and keeps the
// filter chosen.
void tst_ActivityLogView::noMatchThenClear()
{
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    QVERIFY(TestFiles::write(logPath(), QJsonDocument(QJsonArray{entry(10, Kind::backup).toJson()}).toJson()));
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    auto *menu = view.findChild<QComboBox *>("filter");
    const int organise = menu->findData(int(Kind::organise));
    menu->setCurrentIndex(organise);
    emit menu->activated(organise);
    QCOMPARE(shownPage(view), QStringLiteral("noMatchPage"));
    QCOMPARE(ViewTesting::labelText(&view, "noMatch"), QStringLiteral("No Organise entries"));
    QCOMPARE(ViewTesting::labelText(&view, "summaryLine"), QStringLiteral("1 action \u00B7 10 bytes freed total"));
    view.findChild<QPushButton *>("clear")->click();
    QTRY_COMPARE(shownPage(view), QStringLiteral("emptyState"));
    QCOMPARE(menu->currentText(), QStringLiteral("Organise"));
    QVERIFY(store.load().isEmpty());
}

void tst_ActivityLogView::clearThatCannotBeWrittenKeepsTheLog()
{
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    writeFixture();
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.viewModel()->setFilterKind(Kind::backup);
    FullDisk disk(FullDisk::Kind::failingWrites);
    QVERIFY(disk.fill());
    view.findChild<QPushButton *>("clear")->click();
    QTRY_VERIFY(notice(view));
    QCOMPARE(store.load().size(), 5);
    QCOMPARE(view.viewModel()->entries().size(), 5);
    QCOMPARE(shownRows(view.listModel()), (QStringList{"# Today", "Backup completed"}));
    QCOMPARE(notice(view)->text(), QStringLiteral("The activity log could not be cleared"));
}

void tst_ActivityLogView::exportWritesTheStoredLog_data()
{
    QTest::addColumn<int>("kind");      // the filter set while exporting; -1 for none
    QTest::addColumn<bool>("existing"); // a file of that name is there already
    QTest::newRow("no filter, new file") << -1 << false;
    QTest::newRow("filter set, over a file") << int(Kind::scan) << true;
}

void tst_ActivityLogView::exportWritesTheStoredLog()
{
    QFETCH(int, kind);
    QFETCH(bool, existing);
    AppPlatform::ScopedScriptedDialogs dialogs;
    const QString target = m_home.filePath("out/Sorvane-Activity.csv");
    QVERIFY(TestFiles::makeDir(QFileInfo(target).path()));
    QFile::remove(target);
    if (existing)
        QVERIFY(TestFiles::write(target, QByteArray(10000, 'z')));
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    writeFixture(); // written after the screen was built: the export reads what is stored
    if (kind >= 0)
        view.viewModel()->setFilterKind(static_cast<Kind>(kind));

    std::optional<Outcome> ended;
    connect(view.viewModel(), &ActivityLogVM::exportEnded, this,
            [&ended](const ActivityLogVM::Result &result) { ended = result.outcome; });
    dialogs->saveAnswers << std::nullopt << QUrl::fromLocalFile(target);
    view.findChild<QPushButton *>("export")->click();
    QCOMPARE(QFileInfo::exists(target), existing);
    if (existing)
        QCOMPARE(TestFiles::read(target), QByteArray(10000, 'z'));

    view.findChild<QPushButton *>("export")->click();
    QCOMPARE(dialogs->saveRequests.size(), 2);
    QCOMPARE(dialogs->saveRequests.last().defaultName, QStringLiteral("Sorvane-Activity.csv"));
    QTRY_VERIFY(ended);
    QCOMPARE(*ended, Outcome::done);
    QCOMPARE(TestFiles::read(target), kFixtureCsv);
    QVERIFY(!notice(view));
}

void tst_ActivityLogView::exportThatCannotBeWrittenSaysSo_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("folder gone") << "gone/Sorvane-Activity.csv" << false;
    QTest::newRow("full disk over an old file") << "out/old.csv" << true;
}

void tst_ActivityLogView::exportThatCannotBeWrittenSaysSo()
{
    QFETCH(QString, where);
    QFETCH(bool, fullDisk);
    AppPlatform::ScopedScriptedDialogs dialogs;
    writeFixture();
    const QString target = m_home.filePath(where);
    if (fullDisk)
        QVERIFY(TestFiles::write(target, "old export"));
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    FullDisk disk(FullDisk::Kind::failingWrites);
    if (fullDisk)
        QVERIFY(disk.fill());
    dialogs->saveAnswers << QUrl::fromLocalFile(target);
    view.findChild<QPushButton *>("export")->click();
    QTRY_VERIFY(notice(view));
    QCOMPARE(notice(view)->text(), QStringLiteral("The activity log could not be exported"));
    // The file is named once, between straight quotes as every name is.
    const QString message = notice(view)->informativeText();
    QCOMPARE(message.count(target), 1);
    QVERIFY2(message.contains(u'"' + target + u'"') && !message.contains(u'\u201C'), qPrintable(message));
    if (fullDisk)
        QCOMPARE(TestFiles::read(target), QByteArray("old export"));
    else
        QVERIFY(!QFileInfo::exists(target));
}

// The log at its cap: every entry listed, under one heading per day.
void tst_ActivityLogView::fullLogIsListed()
{
    QJsonArray array;
    for (int i = 0; i < ActivityStore::maxEntries; ++i) {
        ActivityEntry e = entry(1000 * i, static_cast<Kind>(i % 5));
        e.timestamp = kNow.addSecs(-3600 * i);
        array.append(e.toJson());
    }
    QVERIFY(TestFiles::write(logPath(), QJsonDocument(array).toJson()));
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    QVERIFY(ViewTesting::shownAt(&view, 860, 600));
    // Hourly entries from 15:00 today back: 16 today, then 24 a day.
    const int days = 1 + (ActivityStore::maxEntries - 16 + 23) / 24;
    QCOMPARE(view.listModel()->rowCount(), ActivityStore::maxEntries + days);
    view.list()->scrollToBottom();
    QCOMPARE(view.list()->indexAt(QPoint(30, view.list()->viewport()->height() - 5)).row(),
             view.listModel()->rowCount() - 1);
}

// A log another writer let grow past what is read is not shown as all there is: the screen says
// that older activity was not read and where the whole log is kept, and a clearing, which keeps
// it aside, names the file it was kept as.
void tst_ActivityLogView::logReadInPartSaysSo_data()
{
    QTest::addColumn<int>("readable"); // entries before the one past the byte limit
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("summary");
    QTest::newRow("first entry past the byte limit") << 0 << true << "noMatchPage"
                                                     << "No actions read";
    QTest::newRow("two entries, then one past the byte limit") << 2 << true << "activityList"
                                                               << "2 actions \u00B7 20 bytes freed total";
    QTest::newRow("whole log") << 2 << false << "activityList"
                               << "2 actions \u00B7 20 bytes freed total";
}

void tst_ActivityLogView::logReadInPartSaysSo()
{
    QFETCH(int, readable);
    QFETCH(bool, partial);
    QFETCH(QString, page);
    QFETCH(QString, summary);
    QByteArrayList items;
    for (int i = 0; i < readable; ++i)
        items << QJsonDocument(entry(10).toJson()).toJson(QJsonDocument::Compact);
    if (partial) {
        ActivityEntry huge = entry(10);
        huge.detail = QString(ActivityStore::readLimit, u'x');
        items << QJsonDocument(huge.toJson()).toJson(QJsonDocument::Compact);
    }
    const QByteArray contents = "[" + items.join(",") + "]";
    QVERIFY(TestFiles::write(logPath(), contents));
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QCOMPARE(shownPage(view), page);
    QCOMPARE(ViewTesting::labelText(&view, "summaryLine"), summary);
    if (page == "noMatchPage")
        QCOMPARE(ViewTesting::labelText(&view, "noMatch"), QStringLiteral("No entries could be read"));
    auto *note = view.findChild<QLabel *>("extentNote");
    QVERIFY(note);
    QCOMPARE(note->isHidden(), !partial);
    if (!partial)
        return;
    QCOMPARE(note->text(), QStringLiteral("Older activity was not read: the log is too long to read whole. It is kept "
                                          "whole as \"%1.full-<date and time>\" the next time the log is written.")
                               .arg(logPath()));

    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    view.findChild<QPushButton *>("clear")->click();
    QTRY_COMPARE(shownPage(view), QStringLiteral("emptyState"));
    const QStringList kept = QDir(QFileInfo(logPath()).path()).entryList({"activity.json.full-*"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = QFileInfo(logPath()).path() + "/" + kept.first();
    QCOMPARE(TestFiles::read(keptPath), contents);
    QCOMPARE(shownPage(view), QStringLiteral("emptyState"));
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(), QStringLiteral("The whole earlier log, too long to read, is kept as \"%1\".").arg(keptPath));
    QCOMPARE(ViewTesting::labelText(&view, "summaryLine"), QStringLiteral("No actions recorded"));
    QVERIFY(QFile::remove(keptPath)); // the home is shared by the rows
}

// A log written by another program may hold texts of megabytes: a row is handed only what it
// can show, cut with an ellipsis, whole where it is short.
void tst_ActivityLogView::longTextsAreCutForTheRow_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("short texts") << "Junk cleaned"
                                 << "3 items across 2 categories";
    QTest::newRow("a detail of megabytes") << "Junk cleaned" << QString(3'000'000, u'd');
    QTest::newRow("a title of megabytes, with line breaks")
        << QString(1'000'000, u't') + "\n" + QString(1'000'000, u'u') << "d";
    QTest::newRow("pairs of surrogates all through") << emoji.repeated(5000) << u'x' + emoji.repeated(5000);
}

void tst_ActivityLogView::longTextsAreCutForTheRow()
{
    QFETCH(QString, title);
    QFETCH(QString, detail);
    ActivityEntry e = entry(1000);
    e.title = title;
    e.detail = detail;
    QVERIFY(TestFiles::write(logPath(), QJsonDocument(QJsonArray{e.toJson()}).toJson()));
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    QVERIFY(ViewTesting::shownAt(&view, 860, 600));
    const QModelIndex row = view.listModel()->index(1);
    const auto check = [](const QString &shown, const QString &whole) {
        if (whole.size() <= 2000) {
            QCOMPARE(shown, whole);
            return;
        }
        QVERIFY(shown.size() <= 2000);
        QVERIFY(shown.endsWith(u'\u2026'));
        const QString kept = shown.chopped(1);
        QVERIFY(whole.startsWith(kept));
        QVERIFY(!kept.back().isHighSurrogate());
    };
    check(row.data().toString(), title);
    check(row.data(ActivityListModel::DetailRole).toString(), detail);
    QVERIFY(row.data(Qt::ToolTipRole).toString().size() <= 5000);
    QVERIFY(row.data(Qt::AccessibleTextRole).toString().size() <= 5000);
    // The row keeps its two lines of detail at most, however long the text.
    const int lines = int(
        ActivityRowDelegate::detailLines(row.data(ActivityListModel::DetailRole).toString(), view.font(), 300).size());
    QVERIFY(lines <= 2);
}

void tst_ActivityLogView::titlesStayWholeBesideTheirSize_data()
{
    QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
    QTest::newRow("usual font") << 0.0;
    QTest::newRow("16 pt") << 16.0;
}

// At the width the smallest window gives the log, each kind's title is drawn whole beside the
// widest size tag, or above it where both do not fit: the second line has room for the tag.
void tst_ActivityLogView::titlesStayWholeBesideTheirSize()
{
    QFETCH(qreal, desktopFont);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    const QList<QPair<Kind, QString>> titles = {{Kind::backup, "Backup completed with warnings"},
                                                {Kind::clean, "Junk files moved to Trash"},
                                                {Kind::appRemove, "Application moved to Trash"}};
    QJsonArray log;
    for (const auto &[kind, title] : titles) {
        ActivityEntry e = entry(999'900'000'000, kind);
        e.title = title;
        e.detail = QStringLiteral("1,234,567 files");
        log.append(e.toJson());
    }
    QVERIFY(TestFiles::write(logPath(), QJsonDocument(log).toJson()));
    ActivityStore store(QFileInfo(logPath()).path());
    ActivityLogView view(store);
    QTRY_VERIFY(!view.viewModel()->isLoading());
    QVERIFY(ViewTesting::shownAt(&view, 620, 600));
    const QStringList drawn = PaintedText::of(&view);
    for (const auto &[kind, title] : titles)
        QVERIFY2(drawn.contains(title), qPrintable(title + " not whole in: " + drawn.join(" | ")));
    QVERIFY(drawn.contains(QStringLiteral("999.9 GB")));
}

void tst_ActivityLogView::rowsHoldTheLinesTheyDraw_data()
{
    QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("narrower");
    QTest::newRow("usual font") << 0.0 << 1400 << 1100;
    QTest::newRow("16 pt") << 16.0 << 1800 << 1500;
}

// Each entry is as tall as the lines of detail it draws at the width the list has now, also
// after the list grew narrower and no taller (the sidebar widening beside it, its scroll bar
// coming): a detail that wraps onto a second line never runs into the next entry.
void tst_ActivityLogView::rowsHoldTheLinesTheyDraw()
{
    QFETCH(qreal, desktopFont);
    QFETCH(int, width);
    QFETCH(int, narrower);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    // Details one word longer each, so that some wrap only at the narrower width.
    QJsonArray log;
    QString detail = QStringLiteral("8 files sorted into subfolders in");
    for (int i = 0; i < 40; ++i) {
        detail += QStringLiteral(" Downloads");
        ActivityEntry e = entry(1000, Kind::organise);
        e.detail = detail;
        log.append(e.toJson());
    }
    QVERIFY(TestFiles::write(logPath(), QJsonDocument(log).toJson()));
    ActivityStore store(QFileInfo(logPath()).path());
    // The screen comes into a window already shown, as the window opens a screen.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    window.resize(width, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read before it comes in: the page that says the log is being read, laid out first, leaves
    // the window's layout a pixel apart until its next change of size, which would blur the
    // list's own change of width below.
    auto *view = new ActivityLogView(store);
    QTRY_VERIFY(!view->viewModel()->isLoading());
    layout->addWidget(view);
    auto *list = window.findChild<QListView *>("activityList");
    QVERIFY(list);
    QAbstractItemDelegate *delegate = list->itemDelegate();
    // An entry too short for its lines, or reaching into the next.
    const auto fault = [&]() -> QString {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.rect = QRect(0, 0, list->viewport()->width(), 0);
            const int needs = delegate->sizeHint(option, index).height();
            const QRect at = list->visualRect(index);
            if (at.height() < needs)
                return QStringLiteral("row %1: %2 of %3 px").arg(row).arg(at.height()).arg(needs);
            if (row + 1 < list->model()->rowCount()
                && list->visualRect(list->model()->index(row + 1, 0)).top() <= at.bottom())
                return QStringLiteral("row %1 reaches into the next").arg(row);
        }
        return QString();
    };
    QTRY_VERIFY(list->viewport()->width() > width - 100);
    QTRY_COMPARE(fault(), QString());
    const int height = list->height();
    window.resize(narrower, 640);
    QTRY_VERIFY(list->viewport()->width() < width - 200);
    QCOMPARE(list->height(), height);
    QTRY_COMPARE(fault(), QString());
}

void tst_ActivityLogView::theEntryWithTheKeysIsRinged_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Tab brings the keys to the list's first entry, the arrows go from entry to entry over the
// day headings, and the entry the keys are on stands out all round, 3:1 or more.
void tst_ActivityLogView::theEntryWithTheKeysIsRinged()
{
    QFETCH(bool, dark);
    const ViewTesting::ScopedAppearance appearance(dark);
    writeFixture();
    ActivityStore store(QFileInfo(logPath()).path());
    QWidget window;
    QListView *list = showList(store, window);
    QVERIFY(list && (list->focusPolicy() & Qt::TabFocus));
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Files organised"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Junk cleaned"));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("=HYPERLINK(\"http://x\")"));

    QTest::mouseMove(&window, QPoint(1, 1));
    const QRect rect(list->viewport()->mapTo(&window, list->visualRect(list->currentIndex()).topLeft()),
                     list->visualRect(list->currentIndex()).size());
    const QImage ringed = window.grab(rect).toImage();
    window.grab().save(ViewTesting::shotPath(dark ? "activity-keys-dark" : "activity-keys"));
    window.setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!list->hasFocus());
    const QImage plain = window.grab(rect).toImage();
    const double contrast = ViewTesting::ringContrast(ringed, plain);
    QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
}

// Home and End take the keys to the first and the last entry, past the day heading that opens
// the list.
void tst_ActivityLogView::homeAndEndReachTheFirstAndTheLastEntry()
{
    writeFixture();
    ActivityStore store(QFileInfo(logPath()).path());
    QWidget window;
    QListView *list = showList(store, window);
    QVERIFY(list);
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Full Scan"));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Files organised"));
}

QTEST_MAIN(tst_ActivityLogView)
#include "tst_ActivityLogView.moc"
