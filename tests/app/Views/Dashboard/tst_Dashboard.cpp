/*
 * Qt Test suite for the dashboard screen, in two parts. The first part checks the pure text and
 * colour helpers from DashboardTexts with data-driven rows at their boundaries. The second part
 * builds a DashboardView over a DashboardVM and an AppState, then checks which sections, cards and
 * buttons exist by looking them up by object name. Time is pinned to kNow for the whole run, and
 * each test starts without a saved backup configuration. Health and installed-app providers are
 * either left unanswered or replaced by lambdas and PendingCalls, so each test decides when a
 * score or an app list arrives. Some tests save PNG screenshots into a folder under the working
 * directory.
 */
#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Components/GradeColor.h"
#include "Components/Panel.h"
#include "Components/ProgressPanel.h"
#include "Components/RiskAlertCard.h"
#include "Components/SourceRowCard.h"
#include "Platform/SymbolIcons.h"
#include "Platform/System/Clock.h"
#include "Platform/Theme.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "Services/BackupRunner.h"
#include "Services/HealthScoreService.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Dashboard/DashboardTexts.h"
#include "Views/Dashboard/DashboardVM.h"
#include "Views/Dashboard/DashboardView.h"

#include "../../AnimationClock.h"
#include "../../MovingClock.h"
#include "../../PendingCalls.h"
#include "../../ViewTesting.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

using S = Screen;
using namespace DashboardTexts;

namespace {
// Fixed instant, 15:00 UTC, from which every relative date in the tests is built; initTestCase
// installs it as the clock's now, and wordsFollowTheClock restores it when it finishes.
const QDateTime kNow = QDateTime(QDate(2026, 12, 14), QTime(15, 0), Qt::UTC);

QColor themed(Theme::Color c)
{
    return Theme::color(c);
}

// Builds a HealthScore in which only the disk figures and the grade vary and every other number is
// fixed; for example, the "0.86" storage row passes 86e9 bytes used of 100e9.
HealthScore score(qint64 used, qint64 total, HealthScore::Grade grade = HealthScore::Grade::b)
{
    return HealthScore(grade, 78, "Your last backup was 2 days ago. Disk is 60% full.", used, total, 1'200'000'000, 35,
                       25, 18);
}

// Only the forgotten case is given old, sparse usage (last used 200 days before kNow, 2 uses);
// every other category falls to the default branch, which reports use a day ago and 500 uses.
AppInfo app(AppInfo::UsageCategory category)
{
    // Usage facts that the record sorts into the wanted category, judged against kNow.
    std::optional<QDateTime> lastUsed;
    qint64 uses = 0;
    std::optional<QDateTime> added = kNow.addDays(-400);
    switch (category) {
    case AppInfo::UsageCategory::forgotten:
        lastUsed = kNow.addDays(-200);
        uses = 2;
        break;
    default:
        lastUsed = kNow.addDays(-1);
        uses = 500;
        break;
    }
    return AppInfo(QUuid::createUuid(), "App", "org.example.app", QUrl::fromLocalFile("/Applications/App.app"), "1",
                   lastUsed, uses, added, kNow);
}

// Shorthand for a recursive findChild by object name; it returns null when nothing matches, which
// many tests use to assert that a section is absent.
template <typename T>
T *find(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}
}

class tst_Dashboard : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;
    // Folder for the screenshots saved by grab, created in initTestCase.
    QString m_shots;

    // Resizes and shows the widget, then saves a rendering of it as <name>.png in m_shots; the
    // default size is 980 by 900.
    void grab(QWidget *w, const QString &name, QSize size = QSize(980, 900))
    {
        w->resize(size);
        w->show();
        // A few event passes let queued layout and paint work settle before the widget is
        // rendered.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        w->grab().save(m_shots + "/" + name + ".png");
    }

private slots:
    // Runs once before any test: every later call to Platform::Clock::now returns kNow unless a
    // test replaces it.
    void initTestCase()
    {
        Platform::Clock::setNow([] { return kNow; });
        m_shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(m_shots);
    }

    // Runs before each test function and each data row, so a last backup time saved by one row
    // never leaks into the next.
    void init() { QFile::remove(BackupConfigStore::shared().configPath()); }

    // Greeting bands change at 5:00, 12:00, 17:00 and 21:00; each band is checked at its first
    // minute and at the minute before the next band, and midnight falls in the late band.
    void greetingByHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("4:59") << QTime(4, 59) << "Working late?";
        QTest::newRow("5:00") << QTime(5, 0) << "Good morning.";
        QTest::newRow("11:59") << QTime(11, 59) << "Good morning.";
        QTest::newRow("12:00") << QTime(12, 0) << "Good afternoon.";
        QTest::newRow("16:59") << QTime(16, 59) << "Good afternoon.";
        QTest::newRow("17:00") << QTime(17, 0) << "Good evening.";
        QTest::newRow("20:59") << QTime(20, 59) << "Good evening.";
        QTest::newRow("21:00") << QTime(21, 0) << "Working late?";
        QTest::newRow("0:00") << QTime(0, 0) << "Working late?";
    }
    void greetingByHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        // The time is built without a zone, so it is taken as local time on 14 December.
        QCOMPARE(DashboardTexts::greeting(QDateTime(QDate(2026, 12, 14), time)), greeting);
    }

    // Last-backup wording changes at whole days since the backup: under 24 h reads Today and 24 to
    // 48 h reads Yesterday. The colour is green up to 2 days, orange from 3 days and red from 7
    // days or when there has never been a backup.
    void lastBackupTextAndColour_data()
    {
        QTest::addColumn<qint64>("secondsAgo"); // -1: no backup
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("color");
        // Colours travel through the data table as plain ints and are turned back into
        // Theme::Color in the test function.
        const int green = int(Theme::Color::green), orange = int(Theme::Color::orange), red = int(Theme::Color::red);
        QTest::newRow("never") << qint64(-1) << "Never" << red;
        QTest::newRow("23h59") << qint64(23 * 3600 + 59 * 60) << "Today" << green;
        QTest::newRow("24h") << qint64(24 * 3600) << "Yesterday" << green;
        QTest::newRow("47h59") << qint64(47 * 3600 + 59 * 60) << "Yesterday" << green;
        QTest::newRow("48h") << qint64(48 * 3600) << "2 days ago" << green;
        QTest::newRow("72h") << qint64(72 * 3600) << "3 days ago" << orange;
        QTest::newRow("6d23h") << qint64(6 * 86400 + 23 * 3600) << "6 days ago" << orange;
        QTest::newRow("7d") << qint64(7 * 86400) << "7 days ago" << red;
        // A backup dated three days after now still reads as Today in green, not as a negative
        // age.
        QTest::newRow("in the future") << qint64(-3 * 86400) << "Today" << green;
    }
    void lastBackupTextAndColour()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, value);
        QFETCH(int, color);
        std::optional<QDateTime> last;
        if (secondsAgo != -1)
            last = kNow.addSecs(-secondsAgo);
        // For this row the backup time is set explicitly to three days after kNow.
        if (QByteArray(QTest::currentDataTag()) == "in the future")
            last = kNow.addSecs(3 * 86400);
        QCOMPARE(backupValue(last, kNow), value);
        QCOMPARE(backupColor(last, kNow), themed(Theme::Color(color)));
    }

    // A window left open overnight: the greeting, the Last Backup card and the health score's
    // sentence on the backup follow the clock once it passes a moment where one of them
    // changes, and before that nothing is redrawn or computed again.
    void wordsFollowTheClock_data()
    {
        QTest::addColumn<int>("zoneOffset");       // seconds east of UTC
        QTest::addColumn<QDateTime>("lastBackup"); // invalid: never backed up
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("before"); // greeting, Last Backup, the score's sentence
        QTest::addColumn<QStringList>("after");
        // halfHourOff is 5 h 30 min, 19800 seconds east of UTC, so local hours there start at :30
        // in UTC.
        const QDate day(2026, 12, 14), next = day.addDays(1);
        const int halfHourOff = 5 * 3600 + 1800;
        const QTimeZone utc(0), india(halfHourOff);
        // Expected words late at night on the day of a backup, used both before and after a move.
        const QStringList lateToday{"Working late?", "Today", "Backed up today."};
        // From 22:00 to 07:30 the next day, the greeting moves to morning and the 07:00 backup
        // passes 24 h, so both the card and the score's sentence change.
        QTest::newRow("overnight into the morning")
            << 0 << QDateTime(day, QTime(7, 0), utc) << QDateTime(day, QTime(22, 0), utc)
            << QDateTime(next, QTime(7, 30), utc) << lateToday
            << QStringList{"Good morning.", "Yesterday", "Backed up yesterday."};
        // Only the greeting changes at 17:00; the backup is 10 h old on both sides, so the score
        // is not recomputed.
        QTest::newRow("the hour the greeting changes")
            << 0 << QDateTime(day, QTime(7, 0), utc) << QDateTime(day, QTime(16, 59, 59, 900), utc)
            << QDateTime(day, QTime(17, 0), utc) << QStringList{"Good afternoon.", "Today", "Backed up today."}
            << QStringList{"Good evening.", "Today", "Backed up today."};
        // The backup at 07:20 becomes exactly 24 h old at 07:20 the next day, while the greeting
        // stays in the morning band.
        QTest::newRow("a whole day since the backup, between hours")
            << 0 << QDateTime(day, QTime(7, 20), utc) << QDateTime(next, QTime(7, 19, 59), utc)
            << QDateTime(next, QTime(7, 20), utc) << QStringList{"Good morning.", "Today", "Backed up today."}
            << QStringList{"Good morning.", "Yesterday", "Backed up yesterday."};
        // 04:59 to 05:00 local time in a +5:30 zone checks that the greeting follows the zone's
        // local hour rather than the UTC hour.
        QTest::newRow("the hour of a zone half an hour off")
            << halfHourOff << QDateTime(day, QTime(1, 0), india) << QDateTime(day, QTime(4, 59), india)
            << QDateTime(day, QTime(5, 0), india) << QStringList{"Working late?", "Today", "Backed up today."}
            << QStringList{"Good morning.", "Today", "Backed up today."};
        // With no backup only the greeting changes at 21:00; the card and the sentence stay on
        // their "never" wording.
        QTest::newRow("never backed up") << 0 << QDateTime() << QDateTime(day, QTime(20, 59), utc)
                                         << QDateTime(day, QTime(21, 0), utc)
                                         << QStringList{"Good evening.", "Never", "No backup on record."}
                                         << QStringList{"Working late?", "Never", "No backup on record."};
        // The backup is 21 to 22 h old throughout this window, so nothing crosses a boundary and
        // after equals before.
        QTest::newRow("within the hour") << 0 << QDateTime(day.addDays(-1), QTime(7, 0), utc)
                                         << QDateTime(day, QTime(4, 1), utc)
                                         << QDateTime(day, QTime(4, 59, 59, 999), utc) << lateToday << lateToday;
    }
    // Steps: save the configuration, start a movable clock, build the view, record the first
    // words, move the clock, then compare the new words and the number of score computations.
    void wordsFollowTheClock()
    {
        QFETCH(int, zoneOffset);
        QFETCH(QDateTime, lastBackup);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // Saved before AppState is created; an invalid lastBackup leaves lastBackupTime unset,
        // which is the never-backed-up case.
        AppConfiguration configuration;
        if (lastBackup.isValid())
            configuration.lastBackupTime = lastBackup.toUTC();
        QVERIFY(BackupConfigStore::shared().save(configuration));
        // QTest macros return early from the function on failure, so the guard puts back the fixed
        // clock and the default zone even when a comparison fails.
        const auto backToTheTestsTime = qScopeGuard([] {
            Platform::Clock::setNow([] { return kNow; });
            Platform::Clock::setTimeZone(QTimeZone());
        });
        // The zone offset decides which local hour the greeting is judged by.
        Platform::Clock::setTimeZone(QTimeZone(zoneOffset));
        // Test time starts at from, converted to UTC, and later jumps with moveTo.
        MovingClock clock(from.toUTC());
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        int computed = 0;
        // Replaces the unanswered health provider with one that counts its calls and computes a
        // real score from fixed disk figures (600 of 1000) and the moving clock, so the score's
        // sentence follows time.
        state.health()->setProvider([&](const std::optional<QDateTime> &lastBackupTime) {
            ++computed;
            HealthScoreService::Sources sources;
            sources.diskFigures = [] { return HealthScoreService::DiskFigures{1000, 600}; };
            sources.junkEstimate = [] { return qint64(0); };
            sources.now = [] { return Platform::Clock::now(); };
            // A ready future answers at once, yet the view still gets it through the future, hence
            // the QTRY checks.
            return QtFuture::makeReadyFuture(HealthScoreService::computeSync(lastBackupTime, sources));
        });
        DashboardView view(new DashboardVM(state));
        // Collects the greeting, the second insight card's value (the last backup) and the score's
        // detail line, or an empty string while there is no detail label.
        auto shown = [&] {
            auto *detail = find<QLabel>(&view, "detail");
            return QStringList{find<QLabel>(&view, "greeting")->text(), view.insightCards()[1]->value(),
                               detail ? detail->text() : QString()};
        };
        QTRY_COMPARE(shown(), before);
        // Exactly one computation happens when the view first comes up.
        QCOMPARE(computed, 1);
        // The spy starts only after the first words are shown, so it counts only changes caused by
        // the move.
        QSignalSpy changed(view.vm(), &DashboardVM::changed);

        clock.moveTo(to.toUTC());
        // When nothing should change, the test delivers posted events first; a change signal at
        // that point would mean a needless redraw.
        if (after == before) {
            QVERIFY(ViewTesting::postedEventsDelivered());
            QCOMPARE(changed.size(), 0);
        }
        QTRY_COMPARE(shown(), after);
        // The score is computed a second time only when its sentence about the backup changed.
        QCOMPARE(computed, after[2] == before[2] ? 1 : 2);
    }

    // Storage colour by fill ratio: above 0.85 is red, above 0.70 is orange, and 0.70 or below is
    // accent; a zero total gives accent rather than a ratio.
    void storageCard_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("color");
        QTest::newRow("0.86") << qint64(86) << qint64(100) << int(Theme::Color::red);
        QTest::newRow("0.85") << qint64(85) << qint64(100) << int(Theme::Color::orange);
        QTest::newRow("0.71") << qint64(71) << qint64(100) << int(Theme::Color::orange);
        QTest::newRow("0.70") << qint64(70) << qint64(100) << int(Theme::Color::accent);
        QTest::newRow("total 0") << qint64(5) << qint64(0) << int(Theme::Color::accent);
    }
    void storageCard()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, total);
        QFETCH(int, color);
        // Scales the row's figures to byte counts in the billions, well within qint64.
        const auto s = std::optional<HealthScore>(score(used * 1'000'000'000, total * 1'000'000'000));
        QCOMPARE(storageColor(s), themed(Theme::Color(color)));
        QCOMPARE(storageValue(s), s->diskUsedFormatted() + " used");
        QCOMPARE(storageSubtitle(s), "of " + s->diskTotalFormatted() + " total");
    }

    // Without a score, the storage and junk cards show an em dash and the storage subtitle says
    // scanning, in the accent colour.
    void cardsWithoutAScore()
    {
        QCOMPARE(storageValue(std::nullopt), QStringLiteral("\u2014"));
        QCOMPARE(storageSubtitle(std::nullopt), QStringLiteral("Scanning\u2026"));
        QCOMPARE(storageColor(std::nullopt), themed(Theme::Color::accent));
        QCOMPARE(junkValue(std::nullopt), QStringLiteral("\u2014"));
    }

    // The value counts every app, active and rarely used together; the subtitle counts the
    // forgotten ones with singular or plural wording. While a scan runs, both lines show scanning
    // text even over an old list.
    void appsCard_data()
    {
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("rarely");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("nothing scanned") << false << 0 << 0 << "\u2014"
                                         << "Tap to analyse";
        QTest::newRow("40, none rarely used") << false << 40 << 0 << "40 apps"
                                              << "No cleanup recommended";
        QTest::newRow("one rarely used") << false << 3 << 1 << "4 apps"
                                         << "1 rarely used app found";
        QTest::newRow("two rarely used") << false << 3 << 2 << "5 apps"
                                         << "2 rarely used apps found";
        QTest::newRow("scanning over an old list") << true << 3 << 1 << "Scanning\u2026"
                                                   << "Analysing usage\u2026";
    }
    void appsCard()
    {
        QFETCH(bool, scanning);
        QFETCH(int, active);
        QFETCH(int, rarely);
        QFETCH(QString, value);
        QFETCH(QString, subtitle);
        // Rows ask for a number of active and forgotten records, for example 3 and 1 giving "4
        // apps" and "1 rarely used app found".
        QList<AppInfo> apps;
        for (int i = 0; i < active; ++i)
            apps << app(AppInfo::UsageCategory::dailyDriver);
        for (int i = 0; i < rarely; ++i) {
            apps << app(AppInfo::UsageCategory::forgotten);
            // Confirms that each forgotten record really classifies as forgotten at the fixed
            // clock, so a change to the category rules fails here instead of as a wrong count.
            QCOMPARE(apps.last().usageCategory(), AppInfo::UsageCategory::forgotten);
        }
        QCOMPARE(appsValue(scanning, apps), value);
        QCOMPARE(appsSubtitle(scanning, apps), subtitle);
    }

    // Grade B has its own fixed RGB colour rather than a theme colour, while A and F use the
    // theme's green and red; points and band captions are checked for their exact format,
    // including the two spaces.
    void gradeColours()
    {
        QCOMPARE(Ui::gradeColor(HealthScore::Grade::b), QColor::fromRgbF(0.1f, 0.7f, 0.6f));
        QCOMPARE(Ui::gradeColor(HealthScore::Grade::a), themed(Theme::Color::green));
        QCOMPARE(Ui::gradeColor(HealthScore::Grade::f), themed(Theme::Color::red));
        QCOMPARE(pointsText(87), QStringLiteral("87 pts"));
        QCOMPARE(bandCaption("Backup", 35, 40), QStringLiteral("Backup  35/40"));
    }

    // Up to three enabled folders need no extra line; beyond that the line counts the rest, so 4
    // gives 1 and 10 gives 7, with "folders" even for one.
    void moreFolders_data()
    {
        QTest::addColumn<int>("enabled");
        QTest::addColumn<QString>("line");
        QTest::newRow("3") << 3 << QString();
        QTest::newRow("4") << 4 << "+ 1 more folders";
        QTest::newRow("10") << 10 << "+ 7 more folders";
    }
    void moreFolders()
    {
        QFETCH(int, enabled);
        QFETCH(QString, line);
        QCOMPARE(moreFoldersLine(enabled), line);
    }

    // The outcome line of the last run: a stopped run is never passed off as one with warnings.
    void lastRunStatusLine_data()
    {
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<qint64>("copied");
        QTest::addColumn<QString>("line");
        QTest::newRow("clean") << QStringList() << qint64(1) << "Last backup completed successfully";
        QTest::newRow("warnings") << QStringList{"Skip a: denied"} << qint64(1) << "Last backup had warnings";
        // The cancelled marker among the errors outranks the plain warning before it.
        QTest::newRow("cancelled") << QStringList{"Skip a: denied", BackupRunner::cancelledText()} << qint64(1)
                                   << "Last backup was cancelled";
        // Errors with nothing copied read as a failure rather than as warnings.
        QTest::newRow("nothing copied") << QStringList{"Skip a: denied"} << qint64(0) << "Last backup failed";
    }
    void lastRunStatusLine()
    {
        QFETCH(QStringList, errors);
        QFETCH(qint64, copied);
        QFETCH(QString, line);
        const QDateTime end = kNow;
        // Only the copied count and the error list vary between rows; start and end are both kNow.
        const BackupReport report(QUuid::createUuid(), end, end, {}, "/d", "/d/p", copied, 0, 1, errors, "/m");
        QCOMPARE(DashboardTexts::reportStatusLine(report), line);
    }

    // First start with no score and no destination: a loading hero card, no backup, alert or
    // progress sections, four insight cards, and the Last Backup card reading Never in red.
    void sectionsFollowTheState()
    {
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        DashboardView view(new DashboardVM(state));
        view.refresh();
        grab(&view, "dashboard-first-start");
        QVERIFY(find<QWidget>(&view, "loadingHeroCard"));
        QVERIFY(!find<QWidget>(&view, "backupSection"));
        QVERIFY(!find<QWidget>(&view, "alertsSection"));
        QVERIFY(!find<QWidget>(&view, "progressPanel"));
        QVERIFY(find<QPushButton>(&view, "backupNow"));
        const auto cards = view.insightCards();
        QCOMPARE(cards.size(), 4);
        QCOMPARE(cards[1]->value(), QStringLiteral("Never"));
        QCOMPARE(cards[1]->subtitle(), QStringLiteral("No backup yet"));
        QCOMPARE(cards[1]->color(), themed(Theme::Color::red));
        QCOMPARE(cards[2]->subtitle(), QStringLiteral("cached files found"));

        // "Backup Now" without a destination raises the alert in the alerts section.
        find<QPushButton>(&view, "backupNow")->click();
        // The alert only shows after the view is rebuilt by refresh.
        view.refresh();
        QVERIFY(find<QWidget>(&view, "alertsSection"));
        QCOMPARE(view.findChildren<RiskAlertCard *>().size(), 1);

        // A destination, four folders and a report with warnings.
        state.setSelectedDestination(
            BackupDestination(QUuid::createUuid(),
                              QUrl::fromLocalFile("/media/backup/" + QString(200, 'x') + "/Sorvane Disk")));
        state.addCustomSource(QUrl::fromLocalFile("/srv/projects"));
        BackupReport r(QUuid::createUuid(), kNow.addSecs(-3600), kNow.addSecs(-3000), {"/a"}, "/d", "/d/p", 1200, 3,
                       3'400'000'000, {"Skip a: x"}, "/d/m.json");
        // The report is set between running true and running false, as the end of a run; the state
        // takes it up asynchronously, hence the QTRY that follows.
        state.engine()->setRunning(true);
        state.engine()->setLastReport(r);
        state.engine()->setRunning(false);
        QTRY_VERIFY(state.lastReport());
        view.refresh();
        grab(&view, "dashboard-warnings");
        QVERIFY(find<QWidget>(&view, "backupSection"));
        // Three of the folders get rows and the rest is summed up in the moreFolders line.
        QCOMPARE(view.findChildren<SourceRowCard *>().size(), 3);
        QCOMPARE(find<QLabel>(&view, "moreFolders")->text(), QStringLiteral("+ 1 more folders"));
        // Rows on the dashboard offer no remove button.
        for (auto *card : view.findChildren<SourceRowCard *>())
            QVERIFY(!card->removeButton());
        QCOMPARE(find<QLabel>(&view, "reportStatus")->text(), QStringLiteral("Last backup had warnings"));
        QCOMPARE(find<AppPlatform::SymbolView>(&view, "reportSymbol")->symbolName(),
                 QStringLiteral("exclamationmark.circle.fill"));
        // The symbol and the words carry the warning; the row keeps the faint green of a finished run.
        QCOMPARE(find<Panel>(&view, "lastReportRow")->fill(), Theme::color(Theme::Color::green, 0.06));
        // The run that ended within the hour shows as Today, and the subtitle points to the
        // report.
        QCOMPARE(view.insightCards()[1]->value(), QStringLiteral("Today"));
        QCOMPARE(view.insightCards()[1]->subtitle(), QStringLiteral("Tap to view report"));
        auto *path = find<ElidedLabel>(&view, "destinationPath");
        QVERIFY2(path->shownText().contains(QStringLiteral("\u2026")), "a long path is cut in the middle");
        QVERIFY(path->shownText().endsWith("Sorvane Disk"));
    }

    // A running backup replaces Backup Now with Cancel and shows the progress panel, while the
    // last report row is hidden.
    void runningBackupShowsProgressAndCancel()
    {
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/d")));
        // An earlier finished run gives the state a last report, so its row could be shown if the
        // view did not hide it during a run.
        const BackupReport r(QUuid::createUuid(), kNow, kNow, {}, "/d", "/d/p", 1, 0, 1, {}, "/m");
        state.engine()->setRunning(true);
        state.engine()->setLastReport(r);
        state.engine()->setRunning(false);
        QTRY_VERIFY(state.lastReport());
        state.engine()->setRunning(true);
        state.engine()->setTotalEstimate(100);
        // 29 increments against an estimate of 100 show as 29%; the 1000 passed with each
        // increment does not enter the percentage here.
        for (int i = 0; i < 29; ++i)
            state.engine()->incrementCopied(1000, QStringLiteral("photo-%1.jpg").arg(i));
        DashboardView view(new DashboardVM(state));
        view.refresh();
        grab(&view, "dashboard-running");
        QVERIFY(find<QPushButton>(&view, "cancelBackup"));
        QVERIFY(!find<QPushButton>(&view, "backupNow"));
        QVERIFY(view.progressPanel());
        QCOMPARE(find<QLabel>(view.progressPanel(), "percent")->text(), QStringLiteral("29%"));
        QVERIFY2(!find<QWidget>(&view, "lastReportRow"), "no last-report row while a backup runs");
        // Cancel only marks the engine as cancelled; the view waits for running to end before
        // swapping buttons.
        find<QPushButton>(&view, "cancelBackup")->click();
        QVERIFY(state.engine()->isCancelled());
        QVERIFY2(find<QPushButton>(&view, "cancelBackup"), "the button changes only when the run ends");
        state.engine()->setRunning(false);
        // No refresh is called here: the view reacts to the engine stopping on its own.
        QTRY_VERIFY(find<QPushButton>(&view, "backupNow"));
        QVERIFY(!view.progressPanel());
    }

    // The panel is brought in by the engine starting while the view is on screen. It sits inside a
    // parent whose opacity effect fades up to 1.
    void runStartingWhileShownBringsThePanelIn()
    {
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        DashboardView view(new DashboardVM(state));
        view.resize(900, 800);
        view.show();
        state.engine()->setRunning(true);
        QTRY_VERIFY(view.progressPanel());
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(view.progressPanel()->parentWidget()->graphicsEffect());
        QVERIFY(fade);
        QTRY_COMPARE(fade->opacity(), 1.0);
        state.engine()->setRunning(false);
        // After the run ends, refresh drops progressPanel at once, while a separate widget named
        // leavingProgressPanel fades out and then removes itself.
        view.refresh();
        QVERIFY(!view.progressPanel());
        // The ended run's panel leaves by fading out, then is gone.
        auto *leaving = view.findChild<QWidget *>("leavingProgressPanel");
        QVERIFY(leaving);
        QVERIFY(qobject_cast<QGraphicsOpacityEffect *>(leaving->graphicsEffect()));
        QTRY_VERIFY(!view.findChild<QWidget *>("leavingProgressPanel"));
    }

    // The panel that comes in with a run and fades out when it is cancelled is drawn without a
    // single painter warning: its shadow is never drawn inside the fade.
    void fadingPanelsDrawCleanly()
    {
        // Static because the handler must be a capture-free lambda to convert to QtMessageHandler,
        // a plain function pointer.
        static QStringList warnings;
        // Cleared in case the test function runs more than once.
        warnings.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                // Only non-debug messages that mention QPainter count as warnings.
                if (type != QtDebugMsg && text.contains(QLatin1String("QPainter")))
                    warnings << text;
            });
        // The previous handler is put back even if a check fails early.
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // Animations are advanced by explicit steps, so every frame of a fade can be drawn and
        // inspected.
        AnimationClock animations;
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        DashboardView view(new DashboardVM(state));
        view.resize(900, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        state.engine()->setRunning(true);
        QTRY_VERIFY(view.progressPanel());
        // A frame at every step of the way in, some of them half faded.
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(view.progressPanel()->parentWidget()->graphicsEffect());
        QVERIFY(fade);
        int halfFaded = 0;
        // Repaints synchronously and counts frames drawn while the effect was partly transparent,
        // proving the in-between states were actually painted.
        const auto frame = [&](QGraphicsOpacityEffect *effect) {
            view.repaint();
            if (effect && effect->isEnabled() && effect->opacity() > 0 && effect->opacity() < 1)
                ++halfFaded;
        };
        // Steps the animation and draws a frame at each step until the fade-in switches its effect
        // off.
        QVERIFY(animations.stepWhile([&] { return fade->isEnabled(); }, [&] { frame(fade); }));
        QVERIFY(halfFaded > 0);
        find<QPushButton>(&view, "cancelBackup")->click();
        state.engine()->setRunning(false);
        view.refresh();
        // And at every step of the way out, until the panel has gone.
        QPointer<QWidget> leaving = view.findChild<QWidget *>("leavingProgressPanel");
        QVERIFY(leaving);
        auto *fadeOut = qobject_cast<QGraphicsOpacityEffect *>(leaving->graphicsEffect());
        QVERIFY(fadeOut);
        halfFaded = 0;
        // Once the panel is gone, a null effect is passed so the frame only repaints.
        QVERIFY(animations.stepWhile([&] { return !leaving.isNull(); }, [&] { frame(leaving ? fadeOut : nullptr); }));
        QVERIFY(halfFaded > 0);
        // All collected painter warnings become the failure message.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // A grade-B score with 430 of 500 GB used (86%) shows a loaded hero card, a red storage card,
    // light and dark screenshots, and a two-by-two layout at a width of 620. It then checks where
    // each card and the quick clean button lead.
    void loadedHeroCardAndTaps()
    {
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        state.health()->setProvider([](const std::optional<QDateTime> &) {
            return QtFuture::makeReadyFuture(score(430'000'000'000, 500'000'000'000));
        });
        DashboardView view(new DashboardVM(state));
        QTRY_VERIFY(find<QWidget>(&view, "healthHeroCard"));
        auto *badge = find<QWidget>(&view, "gradeBadge");
        QCOMPARE(badge->property("letter").toString(), QStringLiteral("B"));
        QCOMPARE(badge->property("color").value<QColor>(), QColor::fromRgbF(0.1f, 0.7f, 0.6f));
        QCOMPARE(find<QLabel>(&view, "headline")->text(), QStringLiteral("Your Mac is in good shape."));
        QCOMPARE(view.insightCards()[0]->color(), themed(Theme::Color::red)); // 86% full
        grab(&view, "dashboard-loaded");
        // Dark and light renderings share one view; the palette is set and the view refreshed each
        // time so both screenshots reflect the theme.
        Theme::setDark(true);
        QApplication::setPalette(Theme::palette());
        view.refresh();
        grab(&view, "dashboard-loaded-dark");
        Theme::setDark(false);
        QApplication::setPalette(Theme::palette());
        view.refresh();
        grab(&view, "dashboard-minimum-size", QSize(860 - 240, 620));
        QCOMPARE(view.insightCards()[0]->y(), view.insightCards()[1]->y());
        QVERIFY(view.insightCards()[2]->y() > view.insightCards()[0]->y()); // two rows of two
        for (InsightCard *card : view.insightCards())
            QVERIFY2(card->height() >= card->minimumSizeHint().height(), "a card is squeezed");

        // Insight cards, in order: storage, last backup, junk and apps, each opening its own
        // screen.
        const QList<S> screens{S::storageBrowser, S::backupReport, S::junkCleaner, S::appManager};
        for (int i = 0; i < 4; ++i) {
            // Each pass refreshes and then takes the card afresh from the view before clicking it.
            view.refresh();
            InsightCard *card = view.insightCards()[i];
            // The click lands near the bottom-right corner, so the whole card responds and not
            // only its text.
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 6, card->height() - 6));
            QCOMPARE(state.selectedScreen(), std::optional<S>(screens[i]));
        }
        find<QPushButton>(&view, "quickClean")->click();
        QCOMPARE(state.selectedScreen(), std::optional<S>(S::junkCleaner));
    }

    void insightFiguresAreNeverCut_data()
    {
        // Rows give a desktop font size, a window width and the number of cards expected in the
        // first row.
        QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("usual font, full width") << 0.0 << 980 << 4;
        QTest::newRow("usual font, smallest window") << 0.0 << 860 - 240 << 2;
        // Wide enough for four cards at the usual size, not for their figures at 16 points.
        QTest::newRow("16 pt, full width") << 16.0 << 980 << 2;
        QTest::newRow("16 pt, smallest window") << 16.0 << 860 - 240 << 1;
    }

    // Each card shows its figure and the line under it whole: where four in a row would cut
    // them, the cards take two rows of two, then one a row.
    void insightFiguresAreNeverCut()
    {
        QFETCH(qreal, desktopFont);
        QFETCH(int, width);
        QFETCH(int, columns);
        // Applies the desktop font for the duration of this row only; 0 keeps the usual font.
        const ViewTesting::ScopedDesktopFont font(desktopFont);
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        state.health()->setProvider([](const std::optional<QDateTime> &) {
            return QtFuture::makeReadyFuture(score(214'750'000'000, 270'550'000'000));
        });
        DashboardView view(new DashboardVM(state));
        QTRY_VERIFY(find<QWidget>(&view, "healthHeroCard"));
        view.resize(width, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.insightCards().size(), 4);
        QVERIFY(ViewTesting::postedEventsDelivered());
        const QList<InsightCard *> cards = view.insightCards();
        int inFirstRow = 0;
        for (InsightCard *card : cards) {
            // Cards sharing the first card's y are the first row, so this counts the columns.
            inFirstRow += card->y() == cards.first()->y();
            for (auto *label : card->findChildren<ElidedLabel *>()) {
                // Width the label's full text needs in its own font, compared with the width the
                // label actually has.
                const int needs = label->fontMetrics().horizontalAdvance(label->text());
                QVERIFY2(label->contentsRect().width() >= needs, qPrintable(QStringLiteral("\"%1\" is cut: %2 of %3 px")
                                                                                .arg(label->text())
                                                                                .arg(label->contentsRect().width())
                                                                                .arg(needs)));
            }
        }
        QCOMPARE(inFirstRow, columns);
    }

    // Two views are created and destroyed in turn. Each asks for a health score, but the app scan
    // is started only once because the first scan is still pending.
    void comingIntoViewRefreshesBoth()
    {
        // PendingCalls record each call and leave it unanswered until the test answers it.
        PendingCalls<HealthScore, std::optional<QDateTime>> health;
        PendingCalls<QList<AppInfo>> apps;
        AppState state;
        state.health()->setProvider(
            [&](const std::optional<QDateTime> &lastBackupTime) { return health.start(lastBackupTime); });
        state.installedApps()->setProvider([&] { return apps.start(); });
        {
            DashboardView a(new DashboardVM(state));
        }
        {
            DashboardView b(new DashboardVM(state));
        }
        QCOMPARE(health.calls.size(), 2);
        QCOMPARE(apps.calls.size(), 1); // the first scan still runs
        QVERIFY(state.installedApps()->isAppScanning());
    }

    // The score belongs to the run of the application, not to the screen: coming back to the
    // dashboard shows the last score at once while a new one is computed.
    void comingBackShowsTheLastScore()
    {
        PendingCalls<HealthScore, std::optional<QDateTime>> pending;
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        state.health()->setProvider(
            [&](const std::optional<QDateTime> &lastBackupTime) { return pending.start(lastBackupTime); });
        {
            DashboardView first(new DashboardVM(state));
            QCOMPARE(pending.calls.size(), 1);
            pending.answer(0, score(100, 1000, HealthScore::Grade::a));
            QTRY_VERIFY(find<QWidget>(&first, "healthHeroCard"));
        }
        DashboardView second(new DashboardVM(state));
        QCOMPARE(pending.calls.size(), 2);
        QVERIFY(find<QWidget>(&second, "healthHeroCard"));
        QVERIFY(!find<QWidget>(&second, "loadingHeroCard"));
        QCOMPARE(find<QWidget>(&second, "gradeBadge")->property("letter").toString(), QStringLiteral("A"));
    }

    // With a destination set, Backup Now moves to the preflight screen instead of raising an
    // alert.
    void backupNowWithEverythingSetOpensPreflight()
    {
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/d")));
        DashboardView view(new DashboardVM(state));
        find<QPushButton>(&view, "backupNow")->click();
        QCOMPARE(state.selectedScreen(), std::optional<S>(S::preflight));
    }

    // Scripted dialogs answer the folder picker with /mnt/new, which Change turns into the new
    // destination; Manage opens the protected items screen.
    void changeAsksForADestination()
    {
        AppPlatform::ScopedScriptedDialogs dialogs;
        dialogs->openAnswers = {{QUrl::fromLocalFile("/mnt/new")}};
        AppState state;
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/old")));
        DashboardView view(new DashboardVM(state));
        find<QPushButton>(&view, "change")->click();
        QCOMPARE(state.selectedDestination()->path(), QStringLiteral("/mnt/new"));
        find<QPushButton>(&view, "manage")->click();
        QCOMPARE(state.selectedScreen(), std::optional<S>(S::protectedItems));
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(tst_Dashboard)
#include "tst_Dashboard.moc"
