/*
 * Runs Qt Test cases against the application detail panel that AppManagerVM::detailFor hands out:
 * each case builds a panel, feeds it leftovers and store answers, and presses its buttons.
 * Leftover scans and store lookups come either from fakes that answer only when a case calls
 * answer, or from the real scanner reading files the case writes into the test home. Confirmations
 * come from scripted dialog providers, some of which change the disk while the question is open.
 * All cases share one AppState, made after the test home exists. Before every row, init waits for
 * held-back activity entries and calls clearEarlierMoves on Library and Applications, so each case
 * reads only its own log entry. Results are read back through widget object names, the view
 * model's state, the Trash folder and the activity log on disk.
 */
#include "../../ChangingWhileAsked.h"
#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Platform/Folders/Trash.h"
#include "Platform/SymbolIcons.h"
#include "Platform/System/HttpClient.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Services/ActivityStore.h"
#include "State/ActivityRecorder.h"
#include "State/AppState.h"
#include "State/StoreRetry.h"
#include "Views/Clean/AppDetailPanel.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/AppManagerVM.h"
#include "Views/Clean/UsageCategoryLook.h"

#include "../../ViewTesting.h"
#include "AppBundle.h"
#include "AppFixtures.h"
#include "EarlierMoves.h"
#include "FakeAppServices.h"
#include "FullDisk.h"
#include "PermissionsEnforced.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTcpServer>
#include <QtTest>

#include <sys/stat.h>

using Category = AppInfo::UsageCategory;
using ViewTesting::shown;
using OptionalStoreInfo = std::optional<iTunesAppInfo>;
// Qt Test data columns and QFETCH need a registered metatype for every column type, so the
// optional store answer and the usage category are declared here.
Q_DECLARE_METATYPE(OptionalStoreInfo)
Q_DECLARE_METATYPE(Category)

namespace {

QString text(QWidget *root, const QString &name)
{
    // findChild searches recursively and returns the first ElidedLabel with that name, so an
    // ElidedLabel of the name wins over a wrapper widget further down.
    if (auto *elided = root->findChild<ElidedLabel *>(name))
        return elided->text();
    if (auto *w = root->findChild<QWidget *>(name)) {
        // The wrapped form is a composite such as the kind and category badges, where the name
        // sits on the container and the text on an inner label.
        if (auto *inner = w->findChild<ElidedLabel *>("text"))
            return inner->text();
    }
    return ViewTesting::labelText(root, name);
}

// Builds a store answer with a fixed name and a description holding markup, so storeStates can
// check that the description is shown as plain text; an empty seller or genre and an unset rating
// or count stand for fields the store left out.
iTunesAppInfo storeInfo(const QString &seller, const QString &genre, std::optional<double> rating,
                        std::optional<qint64> count)
{
    iTunesAppInfo info;
    info.appName = "Example";
    info.description = "An <b>example</b> application.";
    info.sellerName = seller;
    info.genre = genre;
    info.averageRating = rating;
    info.ratingCount = count;
    return info;
}

}

// Qt Test runs each private slot as a case, and a slot with a matching _data slot once per row of
// that table; fixtures shared by the cases live in the private members.
class tst_AppDetailPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void leftoverStates_data();
    void leftoverStates();
    void storeStates_data();
    void storeStates();
    void unreachableStoreShowsNotFound();
    void headerAndUsage_data();
    void headerAndUsage();
    void removesAppAndLeftovers_data();
    void removesAppAndLeftovers();
    void removalThatCannotHappen_data();
    void removalThatCannotHappen();
    void tabFollowsTheOrderOnScreen();
    void whatAnotherProgramMovedLeavesTheList_data();
    void whatAnotherProgramMovedLeavesTheList();
    void leftoverOutsideTheLibraryStays();
    void leftoversThatMustStay_data();
    void leftoversThatMustStay();
    void bundleFollowsNoLinkPutThereWhileAsked_data();
    void bundleFollowsNoLinkPutThereWhileAsked();
    void unwrittenLogIsNoted_data();
    void unwrittenLogIsNoted();
    void anotherApplicationsFilesStay();
    void filesOfAnotherCopyStay_data();
    void filesOfAnotherCopyStay();

private:
    // Gives an absolute path inside the test home by plain concatenation, so "Library/Caches"
    // becomes "<home>/Library/Caches"; an empty argument gives the home path with a trailing
    // slash.
    QString home(const QString &relative) const { return m_home.path() + "/" + relative; }
    // The application "Example" with a real bundle, and leftovers of the given sizes: a cache
    // folder, a preference file and a saved state folder, in that order.
    AppInfo makeExample(const QList<qint64> &leftoverSizes);
    // Waits up to ten seconds for the store writer to finish before parsing the log, so an entry
    // written just after a removal is already in the array.
    QJsonArray activityLog() const;
    // Fails the running case unless the original path is gone, an item of the same file name lies
    // in the Trash's files folder, and its .trashinfo names the original path.
    void verifyInTrash(const QString &original);

    // Members are destroyed in reverse order of declaration, so m_state goes before the test home
    // it was made over.
    TestHome m_home; // before AppState and the activity store are first used
    // One state for the whole run; cases that add backup sources or scanned apps to it undo that
    // in scope guards, since later cases see the same object.
    std::unique_ptr<AppState> m_state;
};

// The state is made only once the test home is known to be valid, so nothing it reads or writes
// falls outside that home.
void tst_AppDetailPanel::initTestCase()
{
    // A home that could not be set up would point every later path at the wrong place, so the run
    // stops here.
    QVERIFY(m_home.isValid());
    m_state = std::make_unique<AppState>();
}

// Runs before every row of every case.
void tst_AppDetailPanel::init()
{
    // An entry the test before could not write lands before this one looks at the log.
    QTRY_VERIFY_WITH_TIMEOUT(ActivityRecorder::keptCount() == 0, 2 * StoreRetry::kLongestPauseMs);
    // Both folders named are the ones the cases write bundles and leftovers into, so each row
    // starts from the same layout there.
    clearEarlierMoves(m_home, {"Library", "Applications"});
}

// Writes as many leftovers as sizes are given, taking the places in order. For example, {3000, 40}
// writes a 3000-byte cache file and a 40-byte preference file and no saved state.
AppInfo tst_AppDetailPanel::makeExample(const QList<qint64> &leftoverSizes)
{
    const QString bundle = home("Applications/Example.app");
    // The identifier in the bundle matches the one passed to the AppInfo below, so the real
    // leftover scanner finds the files written under com.example.app.
    makeBundle(bundle, {{"CFBundleIdentifier", "com.example.app"}, {"CFBundleName", "Example"}});
    const QStringList places{"Library/Caches/com.example.app/data", "Library/Preferences/com.example.app.plist",
                             "Library/Saved Application State/com.example.app.savedState/windows"};
    for (qsizetype i = 0; i < leftoverSizes.size(); ++i)
        TestFiles::write(home(places.at(i)), QByteArray(leftoverSizes.at(i), 'x'));
    // The AppInfo carries the real bundle path, so a removal moves that folder; it was last used
    // 400 days ago and opened 3 times.
    return AppFixtures::app("Example", 400, 3, std::nullopt, bundle, "com.example.app");
}

QJsonArray tst_AppDetailPanel::activityLog() const
{
    return ViewTesting::activityLog();
}

// QVERIFY2 only leaves this helper on failure; the failure is still recorded for the calling case,
// which then carries on to its later checks.
void tst_AppDetailPanel::verifyInTrash(const QString &original)
{
    const QString name = QFileInfo(original).fileName();
    // Only the file name is kept from the original, because the check below looks for the item by
    // that name in the Trash's files folder.
    QVERIFY2(!QFileInfo::exists(original), qPrintable(original));
    QVERIFY2(QFileInfo::exists(Platform::homeTrashFilesFolder() + "/" + name), qPrintable(name));
    const QByteArray info = TestFiles::read(Platform::homeTrashFolder() + "/info/" + name + ".trashinfo");
    QVERIFY2(info.startsWith("[Trash Info]"), qPrintable(name));
    // The path in the info file is percent-encoded with slashes left as they are, so a space in
    // "Saved Application State" appears as %20 and the comparison matches that form.
    QVERIFY2(info.contains("Path=" + QUrl::toPercentEncoding(original, "/")), info.constData());
}

// Each row gives how many of three prepared leftovers the scan reports, the one state widget
// expected, and the total line shown for a list.
void tst_AppDetailPanel::leftoverStates_data()
{
    QTest::addColumn<int>("found"); // leftovers the scan finds; -1 while it runs
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("total");

    QTest::newRow("scanning") << -1 << "leftoversScanning" << QString();
    QTest::newRow("nothing found") << 0 << "leftoversEmpty" << QString();
    // One leftover is the 1000-byte preference file, which the size formatter shows as 1 KB.
    QTest::newRow("one") << 1 << "leftoverList"
                         << "Total: 1 KB";
    // The three leftovers are 3,000,000 + 500,000 + 1000 = 3,501,000 bytes, shown as 3.5 MB.
    QTest::newRow("three") << 3 << "leftoverList"
                           << "Total: 3.5 MB";
}

// Builds the panel over a fake scan and checks the three leftover states, of which exactly one is
// shown at a time, along with the row contents of a list.
void tst_AppDetailPanel::leftoverStates()
{
    QFETCH(int, found);
    QFETCH(QString, state);
    QFETCH(QString, total);

    // The fake is declared before the manager and the panel, so it is destroyed after them and can
    // answer whatever is still pending at its end.
    FakeLeftoverScans scans;
    const AppInfo app = AppFixtures::app("Example", 3, 10);
    AppManagerVM manager(*m_state);
    scans.installOn(manager);
    // An empty removal callback: these rows never press Remove.
    AppDetailPanel panel(manager.detailFor(app), {});
    panel.resize(560, 700);
    panel.show();
    // The scanning state from the first frame, before any scan has answered.
    QVERIFY(shown(&panel, "leftoversScanning"));
    // The scan starts when the panel is made, once, with the bundle identifier as its argument.
    QCOMPARE(scans.calls.size(), 1);
    QCOMPARE(scans.calls.first().argument, app.bundleID());
    // The Remove button is usable even while leftovers are still being scanned.
    QVERIFY(shown(&panel, "removeApp") && panel.findChild<QPushButton *>("removeApp")->isEnabled());

    // A found count of -1 leaves the scan unanswered, so the row checks the scanning state only.
    if (found >= 0) {
        // The second entry's path ends in 120 letters, long enough that its row must shorten it.
        const QList<AppLeftover> all{AppLeftover(QUrl::fromLocalFile(home("Library/Caches/com.example.app")), 3'000'000,
                                                 AppLeftover::Kind::cache),
                                     AppLeftover(QUrl::fromLocalFile(
                                                     home("Library/Application Support/" + QString(120, u'x'))),
                                                 500'000, AppLeftover::Kind::support),
                                     AppLeftover(QUrl::fromLocalFile(home("Library/Preferences/com.example.app.plist")),
                                                 1000, AppLeftover::Kind::preferences)};
        // Answers the first recorded scan. For one leftover it passes only the preference file,
        // through mid(2); otherwise the first found entries, so zero yields an empty list.
        scans.answer(0, found == 1 ? all.mid(2) : all.mid(0, found));
        QTRY_VERIFY(shown(&panel, state));
    }
    // Exactly the expected state widget shows; the other two are hidden.
    for (const char *name : {"leftoversScanning", "leftoversEmpty", "leftoverList"})
        QCOMPARE(shown(&panel, name), state == name);
    if (state == "leftoverList") {
        // Rows are found by their shared object name, one per leftover answered.
        const QList<QWidget *> rows = panel.findChildren<QWidget *>("leftoverRow");
        QCOMPARE(rows.size(), found);
        QCOMPARE(text(&panel, "leftoverTotal"), total);
        // The row shows the kind, the path (shortened in the middle when long) and the size.
        QCOMPARE(text(rows.first(), "kindText"), found == 1 ? "Preferences" : "Cache");
        // Middle elision keeps both the start and the end of a path, so the folder it lies in and
        // its last component stay readable.
        auto *path = rows.first()->findChild<ElidedLabel *>("leftoverPath");
        QCOMPARE(path->elideMode(), Qt::ElideMiddle);
        if (found == 3) {
            auto *longPath = rows.at(1)->findChild<ElidedLabel *>("leftoverPath");
            QVERIFY(longPath->shownText().contains(u'…'));
            // The start of the home path stays visible after eliding, which shows the cut was made
            // in the middle.
            QVERIFY(longPath->shownText().startsWith(m_home.path().left(4)));
        }
    } else if (state == "leftoversEmpty") {
        // The empty state's first label holds the fixed message.
        QVERIFY(panel.findChild<QWidget *>("leftoversEmpty")->findChild<QLabel *>()->text()
                == "No leftover files found.");
    }
}

// Each row says whether the lookup button is pressed and answered, with what, which of the seven
// store widgets must then show, whether the button stays enabled, and the rating text expected.
void tst_AppDetailPanel::storeStates_data()
{
    QTest::addColumn<bool>("press");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<OptionalStoreInfo>("answer");
    // The first entry of visible is what the case waits for before checking the rest, so it must
    // be a widget that appears only once the state is reached.
    QTest::addColumn<QStringList>("visible"); // of storeLookUp, storeLoading, storeNotFound, storeResult, storeSeller,
                                              // storeGenre, storeRating
    QTest::addColumn<bool>("buttonEnabled");
    QTest::addColumn<QString>("rating");

    QTest::newRow("not looked up") << false << false << OptionalStoreInfo() << QStringList{"storeLookUp"} << true
                                   << QString();
    // While a lookup runs the button is replaced by the loading indicator.
    QTest::newRow("loading") << true << false << OptionalStoreInfo() << QStringList{"storeLoading"} << false
                             << QString();
    // A lookup that finds nothing brings the button back but disabled, beside the not-found
    // notice.
    QTest::newRow("not found") << true << true << OptionalStoreInfo() << QStringList{"storeLookUp", "storeNotFound"}
                               << false << QString();
    QTest::newRow("found with everything")
        << true << true << OptionalStoreInfo(storeInfo("Example Ltd", "Productivity", 4.5, 321))
        << QStringList{"storeResult", "storeSeller", "storeGenre", "storeRating"} << false << "4.5 (321)";
    // A whole-number rating keeps one decimal, "5.0", and an empty genre hides the genre row.
    QTest::newRow("whole-number rating") << true << true << OptionalStoreInfo(storeInfo("Example Ltd", "", 5.0, 7))
                                         << QStringList{"storeResult", "storeSeller", "storeRating"} << false
                                         << "5.0 (7)";
    // A rating with a count of zero ratings is not shown at all.
    QTest::newRow("no ratings counted") << true << true << OptionalStoreInfo(storeInfo("Example Ltd", "Games", 4.0, 0))
                                        << QStringList{"storeResult", "storeSeller", "storeGenre"} << false
                                        << QString();
    // No count at all also hides the rating, and an empty seller hides the seller row.
    QTest::newRow("no count") << true << true << OptionalStoreInfo(storeInfo("", "Games", 4.0, std::nullopt))
                              << QStringList{"storeResult", "storeGenre"} << false << QString();
    // With neither seller nor genre the details row and the rating go, even though a rating and a
    // count were given.
    QTest::newRow("no seller nor genre: no details row, no rating")
        << true << true << OptionalStoreInfo(storeInfo("", "", 4.5, 321)) << QStringList{"storeResult"} << false
        << QString();
}

// Builds the panel with a fake store and walks one store state per row, checking the visible
// widgets, the button, the rating text and the description.
void tst_AppDetailPanel::storeStates()
{
    QFETCH(bool, press);
    QFETCH(bool, answered);
    QFETCH(OptionalStoreInfo, answer);
    QFETCH(QStringList, visible);
    QFETCH(bool, buttonEnabled);
    QFETCH(QString, rating);

    FakeLeftoverScans scans;
    FakeStore store;
    // A name with accented letters is passed to the store unchanged, as the argument recorded
    // below shows.
    const AppInfo app = AppFixtures::app("Café Ölmühle Pro", 3, 10);
    AppManagerVM manager(*m_state);
    scans.installOn(manager);
    store.installOn(manager);
    AppDetailPanel panel(manager.detailFor(app), {});
    panel.resize(560, 900);
    panel.show();
    // Nothing is looked up until the button is pressed.
    QVERIFY(store.calls.isEmpty());
    if (press) {
        QTest::mouseClick(panel.findChild<QPushButton *>("storeLookUp"), Qt::LeftButton);
        QCOMPARE(store.calls.size(), 1);
        QCOMPARE(store.calls.first().argument, app.name());
        QTRY_VERIFY(shown(&panel, "storeLoading"));
    }
    if (answered)
        store.answer(0, answer);
    // Waits for the first expected widget, since the answer reaches the panel after the event loop
    // has run.
    QTRY_VERIFY(shown(&panel, visible.first()));

    // Every store widget is checked either way, so one that shows when it should not fails too.
    for (const char *name :
         {"storeLookUp", "storeLoading", "storeNotFound", "storeResult", "storeSeller", "storeGenre", "storeRating"})
        QVERIFY2(shown(&panel, name) == visible.contains(name), name);
    // The button's enabled state is checked only while it shows; in the loading and result states
    // it is hidden.
    if (auto *button = panel.findChild<QPushButton *>("storeLookUp"); button && shown(&panel, "storeLookUp"))
        QCOMPARE(button->isEnabled(), buttonEnabled);
    if (!rating.isEmpty())
        QCOMPARE(text(&panel, "storeRating"), rating);
    // Rows without an answer (not looked up, loading, not found) have no description to check.
    if (answer) {
        // The store's text is shown as it came, never as markup.
        auto *description = panel.findChild<ElidedLabel *>("storeDescription");
        QCOMPARE(description->text(), answer->description);
        // Plain text keeps the <b> tags of the sample description visible as typed, instead of
        // turning them into bold.
        QCOMPARE(description->textFormat(), Qt::PlainText);
        QCOMPARE(description->maxLines(), 8);
        if (!answer->sellerName.isEmpty())
            QCOMPARE(text(&panel, "storeSeller"), answer->sellerName);
    }
    // A lookup is never started again from the panel.
    QCOMPARE(store.calls.size(), press ? 1 : 0);
}

// The real lookup, with the store's address on a local port that refuses connections: the
// failure shows as "not found".
void tst_AppDetailPanel::unreachableStoreShowsNotFound()
{
    // Runs the real lookup over HTTP; only the leftover scan is faked.
    FakeLeftoverScans scans;
    QTcpServer closed;
    // Listening lets the system pick a free local port.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    // Closing it leaves a port nothing answers on, so the lookup's connection is refused.
    closed.close();
    // Points the store search at that port for this case; the same setting is reset at the end of
    // the case.
    Platform::setAppStoreSearchAddress(QString("http://127.0.0.1:%1/search").arg(port));
    // Keeps a failed request from hanging longer than five seconds.
    Platform::setHttpTimeoutMs(5000);

    AppManagerVM manager(*m_state);
    scans.installOn(manager);
    AppDetailPanel panel(manager.detailFor(AppFixtures::app("Example", 3, 10)), {});
    panel.show();
    QTest::mouseClick(panel.findChild<QPushButton *>("storeLookUp"), Qt::LeftButton);
    // The wait allows 15 seconds, well past the 5-second request timeout, before it gives up on
    // the not-found notice.
    QTRY_VERIFY_WITH_TIMEOUT(shown(&panel, "storeNotFound"), 15000);
    // After a failure the button stays disabled, so a lookup is not repeated from the panel.
    QVERIFY(!panel.findChild<QPushButton *>("storeLookUp")->isEnabled());
    QVERIFY(!shown(&panel, "storeResult"));
    // An empty address and a zero timeout put both settings back for the cases that follow.
    Platform::setAppStoreSearchAddress({});
    Platform::setHttpTimeoutMs(0);
}

// One row per usage category plus one without a version: the application, its expected category,
// its symbol, the text for times opened, and the version label.
void tst_AppDetailPanel::headerAndUsage_data()
{
    QTest::addColumn<AppInfo>("app");
    QTest::addColumn<Category>("category");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("timesOpened");
    QTest::addColumn<QString>("version"); // "<none>" when none is shown

    using AppFixtures::app;
    // A use count of 0 shows as "Never" rather than "0".
    QTest::newRow("Rarely Used, never opened") << app("Never", std::nullopt, 0) << Category::forgotten << "trash.circle"
                                               << "Never"
                                               << "v1.0";
    // The version label shows the AppInfo's "1.0" with a leading "v".
    QTest::newRow("Rarely Used, opened once") << app("Once", 200, 1) << Category::forgotten << "trash.circle"
                                              << "1"
                                              << "v1.0";
    QTest::newRow("Occasional") << app("Some", 20, 5) << Category::occasional << "exclamationmark.circle"
                                << "5"
                                << "v1.0";
    QTest::newRow("Was Important") << app("Was", 120, 100, 400) << Category::seasonal << "clock.badge.questionmark"
                                   << "100"
                                   << "v1.0";
    QTest::newRow("Unknown") << app("Unsure", std::nullopt, 5) << Category::unknown << "questionmark.circle"
                             << "5"
                             << "v1.0";
    QTest::newRow("New") << app("Fresh", 2, 3, 3) << Category::new_ << "sparkles"
                         << "3"
                         << "v1.0";
    QTest::newRow("Active") << app("Daily", 1, 50) << Category::dailyDriver << "checkmark.circle.fill"
                            << "50"
                            << "v1.0";
    QTest::newRow("without a version") << AppInfo(QUuid::createUuid(), "Plain", "com.example.plain",
                                                  QUrl::fromLocalFile("/Applications/Plain.app"), QString(),
                                                  std::nullopt, 0, std::nullopt)
                                       << Category::forgotten << "trash.circle"
                                       << "Never"
                                       << "<none>";
}

// Checks the header and usage section: name, version, category text and colour, path, counts,
// dates, symbol and description, each against what the AppInfo itself reports.
void tst_AppDetailPanel::headerAndUsage()
{
    QFETCH(AppInfo, app);
    QFETCH(Category, category);
    QFETCH(QString, symbol);
    QFETCH(QString, timesOpened);
    QFETCH(QString, version);

    FakeLeftoverScans scans;
    AppManagerVM manager(*m_state);
    scans.installOn(manager);
    AppDetailPanel panel(manager.detailFor(app), {});
    panel.resize(560, 700);
    panel.show();
    // The category is checked on the AppInfo first, so a failing row shows whether the fixture or
    // the panel went wrong.
    QCOMPARE(app.usageCategory(), category);
    QCOMPARE(text(&panel, "appName"), app.name());
    QCOMPARE(text(&panel, "appVersion"), version);
    QCOMPARE(text(&panel, "categoryText"), AppInfo::rawValue(category));
    // The category text is drawn in the colour UsageCategoryLook gives that category.
    QCOMPARE(panel.findChild<QLabel *>("categoryText")->palette().color(QPalette::WindowText),
             UsageCategoryLook::color(category));
    QCOMPARE(text(&panel, "appPath"), app.url().toLocalFile());
    QCOMPARE(text(&panel, "timesOpened"), timesOpened);
    QCOMPARE(text(&panel, "lastOpened"), app.lastUsedFormatted());
    QCOMPARE(text(&panel, "installed"), app.installedFormatted());
    QCOMPARE(panel.findChild<AppPlatform::SymbolView *>("usageSymbol")->symbolName(), symbol);
    QCOMPARE(text(&panel, "usageDescription"), app.usageDescription());
}

// Each row gives the leftover sizes written, the confirmation button chosen, and the entry's
// detail, bytes and item count expected.
void tst_AppDetailPanel::removesAppAndLeftovers_data()
{
    QTest::addColumn<QList<qint64>>("leftovers");
    QTest::addColumn<int>("choice"); // 0: app and files, 1: app only
    QTest::addColumn<QString>("detail");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("items");

    // With no leftovers the bundle alone counts as one item, and no bytes are recorded.
    QTest::newRow("app and no files") << QList<qint64>{} << 0 << "App + 0 leftover files moved to Trash" << qint64(0)
                                      << qint64(1);
    QTest::newRow("app and one file") << QList<qint64>{40} << 0 << "App + 1 leftover file moved to Trash" << qint64(40)
                                      << qint64(2);
    // Bytes count only the leftovers moved, 3000 + 40 + 500 = 3540, and items are the bundle plus
    // three leftovers, four.
    QTest::newRow("app and three files") << QList<qint64>{3000, 40, 500} << 0 << "App + 3 leftover files moved to Trash"
                                         << qint64(3540) << qint64(4);
    // Choosing the bundle alone records no leftover bytes, whatever leftovers were found.
    QTest::newRow("app only") << QList<qint64>{3000, 40} << 1 << "App bundle moved to Trash" << qint64(0) << qint64(1);
}

// With the real leftover scanner, the real Trash and the activity log on disk.
void tst_AppDetailPanel::removesAppAndLeftovers()
{
    QFETCH(QList<qint64>, leftovers);
    QFETCH(int, choice);
    QFETCH(QString, detail);
    QFETCH(qint64, bytes);
    QFETCH(qint64, items);

    const AppInfo app = makeExample(leftovers);
    QList<AppInfo> removed;
    // The manager is a temporary; the panel keeps only the detail view model it handed out, which
    // outlives it here.
    AppDetailPanel panel(AppManagerVM(*m_state).detailFor(app), [&](const AppInfo &a) { removed.append(a); });
    panel.show();
    // The real scanner answers on its own; the case waits until it has, so the question counts
    // every leftover.
    QTRY_VERIFY(!panel.viewModel()->isLoadingLeftovers());
    QCOMPARE(panel.viewModel()->leftovers().size(), leftovers.size());
    // The paths are taken before removal so each can be checked afterwards.
    QStringList leftoverPaths;
    for (const AppLeftover &leftover : panel.viewModel()->leftovers())
        leftoverPaths << leftover.url.toLocalFile();

    AppPlatform::ScopedScriptedDialogs dialogs;
    // The scripted dialog answers the confirmation with the button at that index.
    dialogs->confirmationAnswers.append(choice);
    QTest::mouseClick(panel.findChild<QPushButton *>("removeApp"), Qt::LeftButton);
    QTRY_VERIFY(!panel.viewModel()->isRemoving());

    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    const AppPlatform::ConfirmationRequest &asked = dialogs->confirmationRequests.first();
    QCOMPARE(asked.title, QString("Remove \"Example\"?"));
    // The question names the size of everything found, even for the bundle-only choice; this sum
    // is what it must show.
    qint64 found = 0;
    for (qint64 size : std::as_const(leftovers))
        found += size;
    QCOMPARE(asked.message, "Associated files (" + Platform::formatByteCount(found) + ") will also be moved to Trash.");
    QCOMPARE(asked.choices, (QStringList{"Move App + Files to Trash", "Move App Only to Trash"}));

    verifyInTrash(app.url().toLocalFile());
    // Leftovers go to the Trash only for the first choice; for the second they stay where they
    // were.
    for (const QString &path : std::as_const(leftoverPaths)) {
        if (choice == 0)
            verifyInTrash(path);
        else
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }
    const QJsonArray log = activityLog();
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.first().toObject();
    QCOMPARE(entry.value("kind").toString(), ActivityEntry::rawValue(ActivityEntry::Kind::appRemove));
    QCOMPARE(entry.value("title").toString(), QString("Example removed"));
    QCOMPARE(entry.value("detail").toString(), detail);
    QCOMPARE(entry.value("bytesAffected").toInteger(), bytes);
    QCOMPARE(entry.value("itemCount").toInteger(), items);
    QTRY_COMPARE(removed.size(), 1); // once the entry is written
    QCOMPARE(removed.first().id(), app.id());
}

// Each row names a fault made before Remove is pressed, whether a question is still asked, the
// entry's detail (empty when nothing is recorded) and the leftovers that must remain. The item
// count checked for moved rows is always two.
void tst_AppDetailPanel::removalThatCannotHappen_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("detail"); // empty: nothing recorded, the application stays
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QStringList>("staying"); // leftovers left in place, as places of makeExample

    // "cancel" dismisses the question without choosing a button.
    QTest::newRow("cancelled") << "cancel" << true << QString() << qint64(0)
                               << QStringList{"Library/Caches/com.example.app",
                                              "Library/Preferences/com.example.app.plist"};
    // A read-only Applications folder keeps the bundle in place, so nothing is recorded and both
    // leftovers stay.
    QTest::newRow("bundle cannot be moved")
        << "bundle locked" << true << QString() << qint64(0)
        << QStringList{"Library/Caches/com.example.app", "Library/Preferences/com.example.app.plist"};
    // A bundle inside a backed-up folder, or itself a backed-up folder, is refused before any
    // question is asked.
    QTest::newRow("bundle inside a folder that is backed up")
        << "applications backed up" << false << QString() << qint64(0)
        << QStringList{"Library/Caches/com.example.app", "Library/Preferences/com.example.app.plist"};
    QTest::newRow("bundle backed up itself")
        << "bundle backed up" << false << QString() << qint64(0)
        << QStringList{"Library/Caches/com.example.app", "Library/Preferences/com.example.app.plist"};
    // With the cache folder read-only only the 40-byte preference file moves, so the entry counts
    // the bundle and one file.
    QTest::newRow("one leftover cannot be moved") << "cache locked" << true << "App + 1 leftover file moved to Trash"
                                                  << qint64(40) << QStringList{"Library/Caches/com.example.app"};
    // A preference file deleted after the scan leaves only the 3000-byte cache to move, with no
    // failure shown.
    QTest::newRow("one leftover gone since the scan")
        << "preferences gone" << true << "App + 1 leftover file moved to Trash" << qint64(3000) << QStringList{};
}

// Makes the bundle or a leftover impossible to move in one of several ways, then checks the
// question, the files left behind, the log, and the error the panel shows.
void tst_AppDetailPanel::removalThatCannotHappen()
{
    QFETCH(QString, fault);
    QFETCH(bool, asked);
    QFETCH(QString, detail);
    QFETCH(qint64, bytes);
    QFETCH(QStringList, staying);

    const AppInfo app = makeExample({3000, 40});
    const QString bundle = app.url().toLocalFile();
    QList<AppInfo> removed;
    AppDetailPanel panel(AppManagerVM(*m_state).detailFor(app), [&](const AppInfo &a) { removed.append(a); });
    panel.show();
    QTRY_VERIFY(!panel.viewModel()->isLoadingLeftovers());
    QCOMPARE(panel.viewModel()->leftovers().size(), 2);

    // Permission changes only take effect where PermissionsEnforced says they are enforced;
    // elsewhere the row is skipped.
    std::optional<PermissionsEnforced> permissions;
    QString locked;
    if (fault.endsWith("locked")) {
        permissions.emplace();
        if (!permissions->isActive())
            QSKIP("permission bits cannot be enforced here");
        // The parent folder loses write permission, because moving an entry out of a folder
        // requires writing to that folder.
        locked = home(fault == "bundle locked" ? "Applications" : "Library/Caches");
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    } else if (fault == "preferences gone") {
        QVERIFY(QFile::remove(home("Library/Preferences/com.example.app.plist")));
    }
    std::optional<BackupSource> source;
    if (fault.endsWith("backed up")) {
        // The folder is added as a custom backup source in the shared state, which the removal
        // reads to refuse it.
        m_state->addCustomSource(QUrl::fromLocalFile(fault == "bundle backed up" ? bundle : home("Applications")));
        source = m_state->customSources().last();
    }
    // The next case reads what must stay from config.json: it waits until the folder is gone
    // from there too.
    const auto cleanUp = qScopeGuard([&] {
        if (source)
            m_state->removeCustomSource(*source);
        QTRY_VERIFY(!m_state->isSavingSettings());
    });

    AppPlatform::ScopedScriptedDialogs dialogs;
    // Every other fault answers with the first button, to move the application and its files.
    dialogs->confirmationAnswers.append(fault == "cancel" ? std::nullopt : std::optional<int>(0));
    QTest::mouseClick(panel.findChild<QPushButton *>("removeApp"), Qt::LeftButton);
    QTRY_VERIFY(!panel.viewModel()->isRemoving());
    // Write permission comes back before any check can return early, so later cases and the home's
    // cleanup can change the folder.
    if (!locked.isEmpty())
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Backed-up bundles are refused before the question, so those rows see no confirmation
    // request.
    QCOMPARE(dialogs->confirmationRequests.size(), asked ? 1 : 0);
    for (const QString &place : std::as_const(staying))
        QVERIFY2(QFileInfo::exists(home(place)), qPrintable(place));
    const QJsonArray log = activityLog();
    // An empty detail means the bundle stayed, so nothing may be logged and the removal callback
    // must not run.
    if (detail.isEmpty()) {
        QVERIFY(log.isEmpty());
        QVERIFY(removed.isEmpty());
        QVERIFY(QFileInfo::exists(bundle));
        // A dismissed question shows no error; every other refusal starts with the same first
        // line.
        QString error = fault == "cancel" ? QString() : QString("Could not move \"Example\" to the Trash.");
        // A move that was tried and refused adds its own reason on a line of its own.
        if (fault == "bundle locked")
            error += QString("\nCannot move \"%1\" to the Trash: Permission denied").arg(bundle);
        // One that is not even offered says why too.
        if (fault == "applications backed up")
            error += QString("\n\"%1\" stays where it is: it lies inside a folder that is backed up.").arg(bundle);
        if (fault == "bundle backed up")
            error += QString("\n\"%1\" stays where it is: it is a folder that is backed up.").arg(bundle);
        // The error label is shown only when there is text for it.
        QCOMPARE(shown(&panel, "removalError"), !error.isEmpty());
        QCOMPARE(panel.viewModel()->removalError(), error);
        if (!error.isEmpty())
            QCOMPARE(ViewTesting::labelText(&panel, "removalError"), error);
        return;
    }
    // In the remaining rows the bundle did move, with the leftover that could move.
    verifyInTrash(bundle);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().toObject().value("detail").toString(), detail);
    QCOMPARE(log.first().toObject().value("bytesAffected").toInteger(), bytes);
    QCOMPARE(log.first().toObject().value("itemCount").toInteger(), qint64(2));
    QTRY_COMPARE(removed.size(), 1); // once the entry is written
}

// A leftover list that names something outside the Library (a scan gone wrong, a list from
// elsewhere): that item is neither moved nor counted.
void tst_AppDetailPanel::leftoverOutsideTheLibraryStays()
{
    // Feeds a scan answer listing a file in Documents, a real preference file and the Library
    // folder itself.
    FakeLeftoverScans scans;
    const AppInfo app = makeExample({});
    QVERIFY(TestFiles::write(home("Library/Preferences/com.example.app.plist"), QByteArray(40, 'x')));
    QVERIFY(TestFiles::write(home("Documents/precious.txt"), "keep me"));
    AppManagerVM manager(*m_state);
    scans.installOn(manager);
    AppDetailPanel panel(manager.detailFor(app), {});
    // Only the middle entry lies inside the Library; the Library folder and the Documents file are
    // each refused.
    scans.answer(0, {AppLeftover(QUrl::fromLocalFile(home("Documents/precious.txt")), 7, AppLeftover::Kind::other),
                     AppLeftover(QUrl::fromLocalFile(home("Library/Preferences/com.example.app.plist")), 40,
                                 AppLeftover::Kind::preferences),
                     AppLeftover(QUrl::fromLocalFile(home("Library")), 1, AppLeftover::Kind::other)});
    QTRY_VERIFY(!panel.viewModel()->isLoadingLeftovers());

    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers.append(0);
    // Removal is requested through the view model directly rather than by clicking.
    panel.viewModel()->requestRemoval();
    QTRY_VERIFY(!panel.viewModel()->isRemoving());
    QVERIFY(QFileInfo::exists(home("Documents/precious.txt")));
    QVERIFY(QFileInfo::exists(home("Library")));
    verifyInTrash(home("Library/Preferences/com.example.app.plist"));
    const QJsonObject entry = activityLog().first().toObject();
    QCOMPARE(entry.value("detail").toString(), QString("App + 1 leftover file moved to Trash"));
    // Only the 40 bytes of the preference file count, and the items are the bundle plus that one
    // file.
    QCOMPARE(entry.value("bytesAffected").toInteger(), qint64(40));
    QCOMPARE(entry.value("itemCount").toInteger(), qint64(2));
}

// A leftover that is a folder backed up, however the configuration names it, stays; so does
// whatever a link put on a leftover's way while the question was open leads to. The bundle
// still goes, and only what moved is recorded.
void tst_AppDetailPanel::leftoversThatMustStay_data()
{
    // A backup source named through a link or an unclean path, or a folder replaced by a link
    // while the question is open; each row uses one of the two.
    QTest::addColumn<QString>("backedUp");   // relative to the home folder; empty: none
    QTest::addColumn<QString>("whileAsked"); // "a->b": the folder a becomes a link to b

    // KeepLink points at the leftover folder, so naming the link as the backup source must still
    // protect the folder it leads to.
    QTest::newRow("backed up through a link") << "KeepLink"
                                              << "";
    // The ".." and the trailing slash resolve to the leftover folder itself.
    QTest::newRow("backed up, named with .. and a slash") << "Library/Caches/../Application Support/Keep/"
                                                          << "";
    // The folder holding the leftover becomes a link to Elsewhere, where a same-named Keep folder
    // with precious.txt waits.
    QTest::newRow("its folder swapped for a link while asked") << ""
                                                               << "Library/Application Support->Elsewhere";
    QTest::newRow("the Library swapped for a link while asked") << ""
                                                                << "Library->Elsewhere/Library";
}

// Lists one leftover folder that must stay for the row's reason, answers the question, and checks
// that the bundle moves alone and the reason is given.
void tst_AppDetailPanel::leftoversThatMustStay()
{
    QFETCH(QString, backedUp);
    QFETCH(QString, whileAsked);
    FakeLeftoverScans scans;
    const AppInfo app = makeExample({});
    // The same-named files under Elsewhere are what a followed link would reach; each must still
    // read "keep me" at the end.
    for (const char *file : {"Library/Application Support/Keep/save.dat", "Elsewhere/Keep/precious.txt",
                             "Elsewhere/Library/Application Support/Keep/precious.txt"})
        QVERIFY(TestFiles::write(home(file), "keep me"));
    QVERIFY(QFile::link(home("Library/Application Support/Keep"), home("KeepLink")));
    // For the backup rows whileAsked is empty; swapped is then only used as the empty path passed
    // below.
    const QString swapped = home(whileAsked.section("->", 0, 0));
    std::optional<BackupSource> source;
    if (!backedUp.isEmpty()) {
        m_state->addCustomSource(QUrl::fromLocalFile(home(backedUp)));
        source = m_state->customSources().last();
    }
    // Removes the source, the link and the folders written or set aside by the rows, so later
    // cases see a plain home again.
    const auto cleanUp = qScopeGuard([&] {
        if (source)
            m_state->removeCustomSource(*source);
        QFile::remove(home("KeepLink"));
        if (!whileAsked.isEmpty())
            QFile::remove(swapped);
        QDir(home("Elsewhere")).removeRecursively();
        QDir(home("Library.listed")).removeRecursively();
    });

    AppManagerVM manager(*m_state);
    scans.installOn(manager);
    AppDetailPanel panel(manager.detailFor(app), {});
    scans.answer(0, {AppLeftover(QUrl::fromLocalFile(home("Library/Application Support/Keep")), 7,
                                 AppLeftover::Kind::support)});
    QTRY_VERIFY(!panel.viewModel()->isLoadingLeftovers());

    // With an empty path the provider swaps nothing; the 0 is the button it answers with, to move
    // the application and its files.
    auto provider = ChangingWhileAsked::swappingForLink(whileAsked.isEmpty() ? QString() : swapped,
                                                        home(whileAsked.section("->", 1)), 0);
    // The previous provider is kept and put back by the guard, so later cases use the usual one.
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    panel.viewModel()->requestRemoval();
    QTRY_VERIFY(!panel.viewModel()->isRemoving());

    for (const char *file : {"Elsewhere/Keep/precious.txt", "Elsewhere/Library/Application Support/Keep/precious.txt"})
        QCOMPARE(TestFiles::read(home(file)), QByteArray("keep me"));
    // No item named Keep reached the Trash, whether from the real folder or from one a link led
    // to.
    QVERIFY(!QFileInfo::exists(Platform::homeTrashFilesFolder() + "/Keep"));
    // When nothing was swapped, the real leftover folder is still in place.
    if (whileAsked.isEmpty())
        QCOMPARE(TestFiles::read(home("Library/Application Support/Keep/save.dat")), QByteArray("keep me"));
    verifyInTrash(app.url().toLocalFile());
    const QJsonArray log = activityLog();
    QCOMPARE(log.size(), 1);
    // The bundle still moved, but the log counts no leftover.
    QCOMPARE(log.first().toObject().value("detail").toString(), QString("App + 0 leftover files moved to Trash"));
    QCOMPARE(log.first().toObject().value("itemCount").toInteger(), qint64(1));
    // The leftover that stayed is named with why, for the notice shown once the panel closes.
    const QStringList stayed = panel.viewModel()->leftoversThatStayed();
    QCOMPARE(stayed.size(), 1);
    QVERIFY2(stayed.first().contains(home("Library/Application Support/Keep"))
                 && stayed.first().contains(whileAsked.isEmpty() ? "a folder that is backed up" : "symbolic link"),
             qPrintable(stayed.first()));
}

// The application folder swapped, while the question is open, for a link to a folder holding
// another bundle of the same name: neither bundle moves, whichever button is chosen, and the
// panel says why.
void tst_AppDetailPanel::bundleFollowsNoLinkPutThereWhileAsked_data()
{
    // The button the swapping provider answers with: 0 moves the application and its files, 1 the
    // application only.
    QTest::addColumn<int>("answer");
    QTest::newRow("with its leftovers") << 0;
    QTest::newRow("the application only") << 1;
}

// Swaps the Applications folder for a link to Elsewhere/Applications, which holds a different
// bundle also named Example.app, while the question is open.
void tst_AppDetailPanel::bundleFollowsNoLinkPutThereWhileAsked()
{
    QFETCH(int, answer);
    FakeLeftoverScans scans;
    const AppInfo app = makeExample({});
    // The stranger bundle has another identifier and a file of its own that must stay untouched.
    QVERIFY(makeBundle(home("Elsewhere/Applications/Example.app"), {{"CFBundleIdentifier", "com.other.app"}}));
    QVERIFY(TestFiles::write(home("Elsewhere/Applications/Example.app/Contents/other.txt"), "keep me"));
    QVERIFY(TestFiles::write(home("Library/Caches/com.example.app/data"), "cache"));
    // Removes the link left at Applications, the real folder set aside as Applications.listed, and
    // Elsewhere.
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(home("Applications"));
        QDir(home("Applications.listed")).removeRecursively();
        QDir(home("Elsewhere")).removeRecursively();
    });
    QList<AppInfo> removed;
    AppManagerVM manager(*m_state);
    scans.installOn(manager);
    AppDetailPanel panel(manager.detailFor(app), [&](const AppInfo &a) { removed.append(a); });
    scans.answer(0, {AppLeftover(QUrl::fromLocalFile(home("Library/Caches/com.example.app")), 5,
                                 AppLeftover::Kind::cache)});
    QTRY_VERIFY(!panel.viewModel()->isLoadingLeftovers());

    auto provider = ChangingWhileAsked::swappingForLink(home("Applications"), home("Elsewhere/Applications"), answer);
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    panel.viewModel()->requestRemoval();
    QTRY_VERIFY(!panel.viewModel()->isRemoving());

    QCOMPARE(TestFiles::read(home("Elsewhere/Applications/Example.app/Contents/other.txt")), QByteArray("keep me"));
    // The real bundle is still there under the folder the swap set aside.
    QVERIFY(QFileInfo(home("Applications.listed/Example.app/Contents/Info.plist")).isFile());
    QCOMPARE(TestFiles::read(home("Library/Caches/com.example.app/data")), QByteArray("cache"));
    // Nothing at all reached the Trash: not the bundle, not its cache.
    QVERIFY(QDir(Platform::homeTrashFilesFolder()).isEmpty());
    QVERIFY(activityLog().isEmpty());
    QVERIFY(removed.isEmpty());
    const QString error = panel.viewModel()->removalError();
    // The error begins with the usual first line and names the Applications path as a link that is
    // never followed.
    QVERIFY2(error.startsWith("Could not move \"Example\" to the Trash.\n")
                 && error.contains("\"" + home("Applications") + "\" is now a symbolic link, which is never followed."),
             qPrintable(error));
}

// Tab goes down the panel as it reads, top to bottom and left to right, whatever was built
// first: the store's button and the leftovers come in after the action bar was made.
void tst_AppDetailPanel::tabFollowsTheOrderOnScreen()
{
    // Answers the leftover scan only after the panel is shown, so widgets added later must still
    // take their place in the Tab order.
    FakeLeftoverScans scans;
    const AppInfo app = AppFixtures::app("Example", 3, 10);
    AppManagerVM manager(*m_state);
    scans.installOn(manager);
    AppDetailPanel panel(manager.detailFor(app), {});
    panel.resize(560, 1000);
    panel.show();
    // Key events only move focus in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    scans.answer(0, {AppLeftover(QUrl::fromLocalFile(home("Library/Caches/com.example.app")), 3000,
                                 AppLeftover::Kind::cache),
                     AppLeftover(QUrl::fromLocalFile(home("Library/Preferences/com.example.app.plist")), 10,
                                 AppLeftover::Kind::preferences)});
    QTRY_VERIFY(shown(&panel, "leftoverList"));
    // Lets every posted layout and show event through, so the positions read below are final.
    QVERIFY(ViewTesting::postedEventsDelivered());

    // Tabbing starts from the scroll area that holds the panel's page.
    QWidget *page = panel.findChild<QScrollArea *>();
    page->setFocus(Qt::TabFocusReason);
    QStringList names;
    QList<QPoint> places;
    QWidget *at = page;
    // At most 20 steps. The walk ends when focus comes back to the page, is lost, or leaves the
    // panel.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (!at || at == page || !panel.isAncestorOf(at))
            break;
        names << at->objectName();
        // Each stop is recorded at its left edge and vertical middle, in panel coordinates, so all
        // stops can be compared with one another.
        places << at->mapTo(&panel, QPoint(0, at->height() / 2));
    }
    for (const char *stop : {"storeLookUp", "revealLeftover", "revealApp", "removeApp"})
        QVERIFY2(names.contains(stop), qPrintable(names.join(' ')));
    // One reveal button per leftover, and two leftovers were answered.
    QCOMPARE(names.count("revealLeftover"), 2);
    for (qsizetype i = 1; i < places.size(); ++i) {
        const QPoint before = places.at(i - 1), now = places.at(i);
        // A stop must be more than 2 pixels lower, or on the same line within 2 pixels and further
        // right. For example, (10, 300) after (400, 200) passes, and (5, 201) after (400, 200)
        // fails.
        QVERIFY2(now.y() > before.y() + 2 || (std::abs(now.y() - before.y()) <= 2 && now.x() > before.x()),
                 qPrintable(names.join(' ')));
    }
}

void tst_AppDetailPanel::whatAnotherProgramMovedLeavesTheList_data()
{
    // The path moved away, relative to the home; whileAsked says whether that happens while the
    // question is open.
    QTest::addColumn<QString>("gone");    // a place of makeExample
    QTest::addColumn<bool>("whileAsked"); // else before Remove… is pressed
    QTest::addColumn<QString>("title");   // of the notice
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail"); // of the entry written; empty: none

    // The note shown when the bundle itself was gone: nothing moved, and the leftovers stay.
    const QString appGone = "Another program moved it first, so nothing was moved to the Trash. Its associated "
                            "files stay where they are.";
    QTest::newRow("the application, before Remove…")
        << "Applications/Example.app" << false << "\"Example\" was already gone" << appGone << QString();
    QTest::newRow("the application, while asked")
        << "Applications/Example.app" << true << "\"Example\" was already gone" << appGone << QString();
    // A leftover gone while asked still lets the bundle and the other leftover move, and the note
    // counts the missing file.
    QTest::newRow("a leftover, while asked")
        << "Library/Preferences/com.example.app.plist" << true << "\"Example\" was moved to the Trash"
        << "1 leftover file was already gone (moved by another program)."
        << "App + 1 leftover file moved to Trash";
}

// What another program (the command-line tool) moved while the screen listed it is no failure:
// the application leaves the list, a notice says what was already gone, and nothing else moves.
void tst_AppDetailPanel::whatAnotherProgramMovedLeavesTheList()
{
    QFETCH(QString, gone);
    QFETCH(bool, whileAsked);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    const AppInfo app = makeExample({3000, 40});
    QWidget window;
    QList<AppInfo> removed;
    // The panel is a child of a window, so the notice it leaves can be found on that window after
    // the panel is gone.
    AppDetailPanel *panel = nullptr;
    panel = new AppDetailPanel(
        AppManagerVM(*m_state).detailFor(app),
        [&](const AppInfo &a) {
            removed.append(a);
            // The removal callback deletes the panel later, as a closing screen would, so the case
            // can wait for it to disappear.
            panel->deleteLater();
        },
        &window);
    window.show();
    QTRY_VERIFY(!panel->viewModel()->isLoadingLeftovers());
    const QString place = home(gone);
    // Renaming to a sibling stands for another program moving the item, and leaves it where the
    // case can still find it.
    const auto moveAway = [place] { QVERIFY(QFile::rename(place, place + ".moved")); };
    auto provider = std::make_unique<ChangingWhileAsked>();
    provider->confirmationAnswers.append(0);
    if (whileAsked)
        provider->whileAsked = moveAway;
    else
        moveAway();
    ChangingWhileAsked *asked = provider.get();
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });

    QTest::mouseClick(panel->findChild<QPushButton *>("removeApp"), Qt::LeftButton);
    // When the bundle was already gone before pressing, no question is asked.
    QCOMPARE(asked->confirmationRequests.size(), whileAsked ? 1 : 0);
    QTRY_COMPARE(removed.size(), 1); // once the entry is written
    // The panel closes with the removal even when nothing moved.
    QTRY_VERIFY(!window.findChild<AppDetailPanel *>());
    // The notice is looked up by its object name on the window, where it remains after the panel
    // is deleted.
    auto *notice = window.findChild<QMessageBox *>("recordNote");
    QVERIFY(notice);
    QCOMPARE(notice->text(), title);
    QCOMPARE(notice->informativeText(), text);
    // Nothing moved in its stead: what went elsewhere stays there, and nothing else left.
    QVERIFY(QFileInfo::exists(place + ".moved"));
    const QJsonArray log = activityLog();
    QCOMPARE(log.size(), detail.isEmpty() ? 0 : 1);
    // With no entry, neither leftover moved and the Trash holds nothing, if it exists at all.
    if (detail.isEmpty()) {
        QVERIFY(QFileInfo::exists(home("Library/Caches/com.example.app/data")));
        QVERIFY(QFileInfo::exists(home("Library/Preferences/com.example.app.plist")));
        QVERIFY(!QFileInfo::exists(Platform::homeTrashFilesFolder())
                || QDir(Platform::homeTrashFilesFolder()).isEmpty());
        return;
    }
    // A leftover gone while asked still leaves the bundle in the Trash and one entry with the file
    // that moved.
    QCOMPARE(log.first().toObject().value("detail").toString(), detail);
    verifyInTrash(app.url().toLocalFile());
}

void tst_AppDetailPanel::unwrittenLogIsNoted_data()
{
    // Whether the disk holding the log is filled before removal.
    QTest::addColumn<bool>("logFull");
    QTest::newRow("log written") << false;
    QTest::newRow("log full") << true;
}

// The application went to the Trash but its entry could not be written: the panel closes with
// the removal, and a notice over the window carries the note the command-line tool prints.
void tst_AppDetailPanel::unwrittenLogIsNoted()
{
    // Removes the bundle with writes failing when the row fills the disk, and expects the notice
    // only in that row.
    QFETCH(bool, logFull);
    const AppInfo app = makeExample({});
    QWidget window;
    AppDetailPanel *panel = nullptr;
    // As in the previous case, the callback deletes the panel, and the window keeps any notice.
    panel = new AppDetailPanel(
        AppManagerVM(*m_state).detailFor(app), [&](const AppInfo &) { panel->deleteLater(); }, &window);
    window.show();
    QTRY_VERIFY(!panel->viewModel()->isLoadingLeftovers());
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers.append(0);
    // FullDisk makes writes fail once filled; the unfilled row lets the log be written as usual.
    FullDisk disk(FullDisk::Kind::failingWrites);
    if (logFull)
        QVERIFY(disk.fill());
    QTest::mouseClick(panel->findChild<QPushButton *>("removeApp"), Qt::LeftButton);
    QTRY_VERIFY(!window.findChild<AppDetailPanel *>());
    verifyInTrash(app.url().toLocalFile());
    auto *notice = window.findChild<QMessageBox *>("recordNote");
    // No notice when the entry was written; with the log full, one that carries the write error
    // and says the entry is kept.
    QCOMPARE(notice != nullptr, logFull);
    if (!notice)
        return;
    QCOMPARE(notice->text(), QStringLiteral("\"Example\" was moved to the Trash"));
    // The note names the log's file and the system's error text, and says the entry will be
    // written later.
    QCOMPARE(notice->informativeText(),
             "Note: The activity log could not be updated yet: Cannot write \"" + ActivityStore::shared().filePath()
                 + "\": No space left on device. The entry is kept and written as soon as the log can be written.");
}

// Two installed editions of one program: removing the plain one with its files leaves the
// light edition's preference file and group container where they are.
void tst_AppDetailPanel::anotherApplicationsFilesStay()
{
    // Two bundles whose identifiers share a prefix, with a preference file and a group container
    // for each.
    const QString editorBundle = home("Applications/Photo Editor.app");
    const QString liteBundle = home("Applications/Photo Editor Lite.app");
    QVERIFY(makeBundle(editorBundle,
                       {{"CFBundleIdentifier", "com.example.photoeditor"}, {"CFBundleName", "Photo Editor"}}));
    QVERIFY(makeBundle(liteBundle, {{"CFBundleIdentifier", "com.example.photoeditor.lite"},
                                    {"CFBundleName", "Photo Editor Lite"}}));
    const QStringList editorFiles{"Library/Preferences/com.example.photoeditor.plist",
                                  "Library/Group Containers/group.com.example.photoeditor/data"};
    const QStringList liteFiles{"Library/Preferences/com.example.photoeditor.lite.plist",
                                "Library/Group Containers/group.com.example.photoeditor.lite/data"};
    for (const QString &f : editorFiles + liteFiles)
        QVERIFY(TestFiles::write(home(f), QByteArray(30, 'x')));
    const AppInfo editor =
        AppFixtures::app("Photo Editor", 400, 3, std::nullopt, editorBundle, "com.example.photoeditor");
    const AppInfo lite =
        AppFixtures::app("Photo Editor Lite", 2, 30, std::nullopt, liteBundle, "com.example.photoeditor.lite");
    // Listing both as scanned applications lets the leftover search see that the light edition is
    // installed.
    m_state->installedApps()->setScannedApps({lite, editor});
    // The scanned list is cleared afterwards, since the state is shared by later cases.
    const auto forget = qScopeGuard([this] { m_state->installedApps()->setScannedApps({}); });

    // The real scanner runs over the files written above.
    AppDetailPanel panel(AppManagerVM(*m_state).detailFor(editor), {});
    QTRY_VERIFY(!panel.viewModel()->isLoadingLeftovers());
    QStringList offered;
    for (const AppLeftover &leftover : panel.viewModel()->leftovers())
        offered << QDir(m_home.path()).relativeFilePath(leftover.url.toLocalFile());
    // Sorted because the scan's order is not what is being checked.
    offered.sort();
    // Only the plain edition's two places are offered; the light edition's, whose names merely
    // start with the same identifier, are not.
    QCOMPARE(offered, (QStringList{"Library/Group Containers/group.com.example.photoeditor",
                                   "Library/Preferences/com.example.photoeditor.plist"}));

    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers.append(0);
    panel.viewModel()->requestRemoval();
    QTRY_VERIFY(!panel.viewModel()->isRemoving());
    verifyInTrash(editorBundle);
    verifyInTrash(home("Library/Preferences/com.example.photoeditor.plist"));
    // The light edition's files and bundle are all still present.
    for (const QString &f : liteFiles)
        QVERIFY2(QFileInfo::exists(home(f)), qPrintable(f));
    QVERIFY(QFileInfo::exists(liteBundle));
}

// Two copies of one application ("Foo Copy.app" beside "Foo.app"): the copy that stays uses
// every file named after their identifier, which the system takes in any letter case. Removing
// one copy with its files moves that bundle only, and the question says why the files stay.
void tst_AppDetailPanel::filesOfAnotherCopyStay_data()
{
    // The identifier of a second bundle named Foo Copy.app; an empty value installs none.
    QTest::addColumn<QString>("copyID"); // empty: no second copy installed
    QTest::addColumn<bool>("filesStay");
    QTest::newRow("the same identifier") << "com.example.foo" << true;
    QTest::newRow("the same identifier in other letter case") << "com.Example.FOO" << true;
    QTest::newRow("no other copy") << "" << false;
    QTest::newRow("another application") << "com.example.bar" << false;
}

// Removes Foo.app while another copy may be listed, and checks whether its two leftovers stay,
// what the question says, and what is recorded.
void tst_AppDetailPanel::filesOfAnotherCopyStay()
{
    QFETCH(QString, copyID);
    QFETCH(bool, filesStay);
    const QString fooBundle = home("Applications/Foo.app");
    const QString copyBundle = home("Applications/Foo Copy.app");
    // Foo.app's own leftovers are a preference file and a cache folder named after its identifier.
    QVERIFY(makeBundle(fooBundle, {{"CFBundleIdentifier", "com.example.foo"}, {"CFBundleName", "Foo"}}));
    const QStringList files{"Library/Preferences/com.example.foo.plist", "Library/Caches/com.example.foo/cache.db"};
    for (const QString &f : files)
        QVERIFY(TestFiles::write(home(f), QByteArray(30, 'x')));
    const AppInfo foo = AppFixtures::app("Foo", 400, 3, std::nullopt, fooBundle, "com.example.foo");
    QList<AppInfo> installed{foo};
    if (!copyID.isEmpty()) {
        QVERIFY(makeBundle(copyBundle, {{"CFBundleIdentifier", copyID}, {"CFBundleName", "Foo"}}));
        // The copy carries the row's identifier; only the first two rows share Foo's identifier,
        // the second in other letter case.
        installed << AppFixtures::app("Foo", 400, 3, std::nullopt, copyBundle, copyID);
    }
    m_state->installedApps()->setScannedApps(installed);
    const auto forget = qScopeGuard([this] { m_state->installedApps()->setScannedApps({}); });

    AppDetailPanel panel(AppManagerVM(*m_state).detailFor(foo), {});
    QTRY_VERIFY(!panel.viewModel()->isLoadingLeftovers());
    // Both leftovers are found whether or not a copy is installed.
    QCOMPARE(panel.viewModel()->leftovers().size(), 2);

    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers.append(0);
    panel.viewModel()->requestRemoval();
    QTRY_VERIFY(!panel.viewModel()->isRemoving());
    verifyInTrash(fooBundle);
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    const QString message = dialogs->confirmationRequests.first().message;
    for (const QString &f : files) {
        // The leftover is the first three path parts: the preference file itself, and the cache
        // folder rather than the file inside it.
        const QString leftover = home(f.section('/', 0, 2));
        QCOMPARE(QFileInfo::exists(leftover), filesStay);
        // The reason names the leftover, the copy's identifier as written and the copy's bundle
        // path, once for each file that stays.
        QCOMPARE(message.contains("\"" + leftover + "\" stays where it is: another copy of this application (" + copyID
                                  + ") stays installed at \"" + copyBundle + "\" and uses it"),
                 filesStay);
    }
    // Where every file stays, the question does not say that any will go.
    QCOMPARE(message.contains("will also be moved to Trash"), !filesStay);
    QCOMPARE(panel.viewModel()->leftoversThatStayed().size(), filesStay ? 2 : 0);
    // Items are the bundle alone, 1, when both files stay; otherwise the bundle plus two
    // leftovers, 3.
    QCOMPARE(activityLog().first().toObject().value("itemCount").toInteger(), qint64(filesStay ? 1 : 3));
    // The copy itself is never touched.
    if (!copyID.isEmpty())
        QVERIFY(QFileInfo::exists(copyBundle));
}

// Creates the application object the widgets need and runs every private slot in declaration
// order; the moc file is included because Q_OBJECT is declared in this source.
QTEST_MAIN(tst_AppDetailPanel)
#include "tst_AppDetailPanel.moc"
