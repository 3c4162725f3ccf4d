/*
 * Qt Test cases that drive the junk cleaner view and its view model. A category listing is handed
 * to `shownView`, or in one case the view model scans the test's own home folder. One `SorvaneApp`
 * is made for the whole run and its `state()` is shared by every case. Before each case, `init`
 * waits until the activity recorder keeps no unwritten entries and then clears earlier moves.
 * Items are ticked through the view model, through the hit rectangles of the row delegates, or
 * through the buttons. The cases then read labels, visibility and enabled states, and after a move
 * they also read the Trash folders and the activity log. Scripted dialogs answer the move
 * confirmations, and a `QPromise` handed to `setProvider` holds a re-scan open until the case
 * resolves it.
 */
#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Platform/Folders/Trash.h"
#include "Platform/Opener.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Services/ActivityStore.h"
#include "SorvaneApp.h"
#include "State/ActivityRecorder.h"
#include "State/StoreRetry.h"
#include "Views/Clean/JunkCategoryListModel.h"
#include "Views/Clean/JunkCategoryRowDelegate.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkCleanerView.h"
#include "Views/Clean/JunkItemListModel.h"
#include "Views/Clean/JunkItemPanel.h"
#include "Views/Clean/JunkItemRowDelegate.h"
#include "Views/Clean/JunkLook.h"

#include "../../PaintedText.h"
#include "../../ViewTesting.h"
#include "EarlierMoves.h"
#include "FixtureTree.h"
#include "FullDisk.h"
#include "JunkFixture.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using Theme::Color;
using ViewTesting::shotPath;

namespace {

using Found = QList<JunkCategory>;

// Categories of items that need not exist: "category/name:bytes" each, in order.
Found listing(const QString &root, const QStringList &entries)
{
    // A new category starts whenever an entry's id differs from the one before. Entries of one
    // category must therefore be adjacent, or the same id yields two categories. For example,
    // "userCaches/a:100" gives id "userCaches", name "a" and 100 bytes.
    Found categories;
    for (const QString &entry : entries) {
        const QString id = entry.section(u'/', 0, 0);
        // The name runs from the first '/' to the first ':' after it, so
        // "userLogs/Linked/kept.log:20" keeps "Linked/kept.log" as a nested path.
        const QString name = entry.section(u'/', 1).section(u':', 0, 0);
        if (categories.isEmpty() || categories.last().id != id)
            categories.append(JunkCategory(id, id + " title", "doc.fill", {}));
        categories.last().items.append(
            JunkItem(QUrl::fromLocalFile(root + u'/' + id + u'/' + name), entry.section(u':', 1).toLongLong()));
    }
    return categories;
}

// The whole text of a label, also of one that shortens what it shows.
QString labelText(QWidget *view, const QString &name)
{
    // An `ElidedLabel` of that name is asked first, so the full text is compared rather than the
    // shortened one drawn. Any other label goes through `ViewTesting::labelText`.
    if (auto *elided = view->findChild<ElidedLabel *>(name))
        return elided->text();
    return ViewTesting::labelText(view, name);
}

QPushButton *button(QWidget *view, const char *name)
{
    // Returns nullptr when no button has that object name. Most callers use the result at once, so
    // the names must match the view's object names.
    return view->findChild<QPushButton *>(name);
}

void clickAt(QAbstractItemView *list, const QPoint &point)
{
    // Clicks go to the viewport because the item views take mouse events there, and `visualRect`
    // gives coordinates relative to it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
}

using JunkFixture::shownView;

}

// Each private slot is one test case, and each `_data` slot supplies the rows of the case with the
// same name.
class tst_JunkCleanerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void categoryColors_data();
    void categoryColors();
    void itemIcons_data();
    void itemIcons();
    void sizeColors_data();
    void sizeColors();
    void bottomBar_data();
    void bottomBar();
    void categoryIndicatorTogglesTheCategory();
    void categoriesKeepTheirNamesUnderALargerFont_data();
    void categoriesKeepTheirNamesUnderALargerFont();
    void itemPanel();
    void itemsAlreadyInTheTrashCannotBeTicked();
    void cleansRealJunkIntoTheTrash();
    void failedMovesAreCounted();
    void unwrittenLogIsNoted_data();
    void unwrittenLogIsNoted();
    void revealWithoutFileBrowserSaysSo();
    void emptiedShownCategoryGivesWayToTheFirst();
    void twentyThousandItemsInOneCategory();

private:
    // Reads the activity log as a JSON array of entries. The move tests check its size and its
    // fields.
    QJsonArray activityLog() const;

    // The home folder the tests build fixtures under, with `path()` for the root and `filePath()`
    // for paths below it.
    TestHome m_home;
    // Created once in `initTestCase`, so every case shares the same app state rather than a fresh
    // one.
    std::unique_ptr<SorvaneApp> m_app;
};

void tst_JunkCleanerView::initTestCase()
{
    m_app = std::make_unique<SorvaneApp>();
}

void tst_JunkCleanerView::init()
{
    // An entry the test before could not write lands before this one looks at the log.
    QTRY_VERIFY_WITH_TIMEOUT(ActivityRecorder::keptCount() == 0, 2 * StoreRetry::kLongestPauseMs);
    // Called after the wait, so an entry still being written is not cut short.
    clearEarlierMoves(m_home);
}

QJsonArray tst_JunkCleanerView::activityLog() const
{
    return ViewTesting::activityLog();
}

// Every category the scanner makes is told apart from the others and from an id not known by
// its colour, in both appearances; an id is matched exactly, so one that differs only in case
// is not known.
void tst_JunkCleanerView::categoryColors_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("unknown");
    QTest::newRow("light") << false << "gone";
    QTest::newRow("dark") << true << "gone";
    // These unknown ids differ from the known keys "trash" and "userCaches" only in case, so they
    // must get the fallback colour.
    QTest::newRow("light, case differs") << false << "Trash";
    QTest::newRow("dark, case differs") << true << "USERCACHES";
}

void tst_JunkCleanerView::categoryColors()
{
    QFETCH(bool, dark);
    QFETCH(QString, unknown);
    const bool wasDark = Theme::isDark();
    Theme::setDark(dark);
    // The guard puts the earlier appearance back even when a `QVERIFY` returns from the case
    // early.
    const auto restore = qScopeGuard([wasDark] { Theme::setDark(wasDark); });

    // The scanner's fixed keys.
    const QStringList known = {"userCaches", "userLogs", "xcode", "iosBackups", "browserCache", "trash"};
    // The fallback is taken from an unknown id. A second unknown id must give the very same
    // colour, so the fallback is one shared colour.
    const QColor fallback = JunkCleanerView::categoryColor(unknown);
    QCOMPARE(JunkCleanerView::categoryColor("another id"), fallback);
    QSet<QRgb> seen;
    for (const QString &id : known) {
        const QColor color = JunkCleanerView::categoryColor(id);
        // An alpha of 255 means each known colour is fully opaque.
        QVERIFY2(color.isValid() && color.alpha() == 255, qPrintable(id));
        QVERIFY2(color != fallback, qPrintable(id));
        // Colours are compared by their `rgba` value, so two known ids that map to the same RGB
        // under different colour specs still count as a clash.
        QVERIFY2(!seen.contains(color.rgba()), qPrintable(id));
        seen.insert(color.rgba());
    }
}

void tst_JunkCleanerView::itemIcons_data()
{
    QTest::addColumn<QString>("entry"); // made below the home folder; empty: nothing made
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("icon");
    // The trailing '/' makes a folder. Its ".plist" name must not give the plist icon, so being a
    // folder is judged before the extension.
    QTest::newRow("folder named like a plist") << "Icons/Prefs.plist/"
                                               << "Icons/Prefs.plist"
                                               << "folder.fill";
    QTest::newRow("log") << "Icons/a.log:1"
                         << "Icons/a.log"
                         << "doc.text.fill";
    QTest::newRow("crash") << "Icons/a.crash:1"
                           << "Icons/a.crash"
                           << "doc.text.fill";
    // Extensions are matched case-sensitively: ".LOG" gets the plain document icon, not the text
    // one.
    QTest::newRow("LOG in capitals") << "Icons/b.LOG:1"
                                     << "Icons/b.LOG"
                                     << "doc.fill";
    // Nothing is built here, so the plist icon comes from the name alone, without the file
    // existing.
    QTest::newRow("missing plist") << ""
                                   << "Icons/gone.plist"
                                   << "doc.badge.gearshape";
    QTest::newRow("no extension") << "Icons/blob:1"
                                  << "Icons/blob"
                                  << "doc.fill";
}

void tst_JunkCleanerView::itemIcons()
{
    QFETCH(QString, entry);
    QFETCH(QString, path);
    QFETCH(QString, icon);
    if (!entry.isEmpty())
        QVERIFY(FixtureTree::build(m_home.path(), {entry}));
    QCOMPARE(JunkCleanerView::itemIcon(QUrl::fromLocalFile(m_home.filePath(path))), icon);
}

void tst_JunkCleanerView::sizeColors_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QColor>("color");
    // A tenth of 1 GiB is 107,374,182.4 bytes. 107,374,182 is the last value below it and stays
    // the label colour, while 107,374,183 is the first to turn orange.
    QTest::newRow("just under a tenth") << qint64(107'374'182) << Theme::color(Color::label);
    QTest::newRow("a tenth") << qint64(107'374'183) << Theme::color(Color::orange);
    QTest::newRow("just under 1 GiB") << qint64(1'073'741'823) << Theme::color(Color::orange);
    // 1 GiB is 1,073,741,824 bytes. From there the size is red, and one byte less is still orange.
    QTest::newRow("1 GiB") << qint64(1'073'741'824) << Theme::color(Color::red);
}

void tst_JunkCleanerView::sizeColors()
{
    QFETCH(qint64, bytes);
    QFETCH(QColor, color);
    QCOMPARE(JunkLook::sizeColor(bytes), color);
}

void tst_JunkCleanerView::bottomBar_data()
{
    QTest::addColumn<QStringList>("junk");
    QTest::addColumn<int>("ticks");       // how many of the first items to tick; -1: a scan is running
    QTest::addColumn<QString>("content"); // which state the left pane shows
    QTest::addColumn<QString>("text");    // the selection text; empty: the summary is hidden
    QTest::addColumn<bool>("sizeShown");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<bool>("canMove");
    QTest::addColumn<bool>("canRescan");

    const QStringList junk = {"userCaches/a:100", "userCaches/b:200", "userLogs/c.log:300"};
    // Three items in two categories, so "Select All" later ticks all 3.
    QTest::newRow("no ticks") << junk << 0 << "categoryList"
                              << "Nothing selected" << false << "Select All" << false << true;
    QTest::newRow("one tick") << junk << 1 << "categoryList"
                              << "1 item selected" << true << "Deselect All" << true << true;
    QTest::newRow("two ticks") << junk << 2 << "categoryList"
                               << "2 items selected" << true << "Deselect All" << true << true;
    // While scanning, the summary is hidden and both buttons are disabled, even though items were
    // ticked before.
    QTest::newRow("scanning") << junk << -1 << "scanningState"
                              << "" << false << "" << false << false;
    // With no junk, the all-clean state shows, but the summary and its toggle still show.
    QTest::newRow("nothing found") << QStringList{} << 0 << "allCleanState"
                                   << "Nothing selected" << false << "Select All" << false << true;
}

void tst_JunkCleanerView::bottomBar()
{
    QFETCH(QStringList, junk);
    QFETCH(int, ticks);
    QFETCH(QString, content);
    QFETCH(QString, text);
    QFETCH(bool, sizeShown);
    QFETCH(QString, toggle);
    QFETCH(bool, canMove);
    QFETCH(bool, canRescan);

    // The promise is not started until the end, so a scan that waits on it stays running until
    // `addResult` and `finish`.
    QPromise<Found> pending;
    auto view = shownView(m_app->state(), listing(m_home.path(), junk));
    QVERIFY(view);
    JunkCleanerVM *vm = view->viewModel();
    if (ticks < 0) {
        vm->selectAll(); // cleared by the scan
        // The lambda captures `pending` by reference, so the promise must outlive the scan it
        // feeds.
        vm->setProvider([&] { return pending.future(); });
        button(view.get(), "rescan")->click();
        // `isScanning` is true right after the click, so the scan starts before control returns to
        // the test.
        QVERIFY(vm->isScanning());
    }
    qint64 bytes = 0;
    int ticked = 0;
    for (const JunkCategory &c : vm->categories())
        for (const JunkItem &i : c.items)
            if (ticked++ < ticks) {
                vm->setSelected(i.id, true);
                bytes += i.sizeBytes;
            }

    QWidget *shown = view->findChild<QWidget *>(content);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    // The selection label's parent stands for the whole summary, whose visibility is compared.
    QWidget *summary = view->findChild<QLabel *>("selectionText")->parentWidget();
    QCOMPARE(summary->isVisible(), !text.isEmpty());
    if (!text.isEmpty()) {
        QCOMPARE(labelText(view.get(), "selectionText"), text);
        QCOMPARE(view->findChild<QLabel *>("selectionSize")->isVisible(), sizeShown);
        if (sizeShown)
            QCOMPARE(labelText(view.get(), "selectionSize"), Platform::formatByteCount(bytes));
        QCOMPARE(button(view.get(), "selectionToggle")->text(), toggle);
    }
    QCOMPARE(button(view.get(), "moveToTrash")->isEnabled(), canMove);
    QCOMPARE(button(view.get(), "rescan")->isEnabled(), canRescan);
    // The item panel shows its placeholder in every state except the category list.
    QCOMPARE(view->itemPanel()->showsPlaceholder(), content != "categoryList");
    if (ticks < 0) {
        QCoreApplication::processEvents(); // the bar's new layout
        view->grab().save(shotPath("junk-scanning"));
        pending.start();
        // An empty result ends the scan, and the view then switches to the all-clean state.
        pending.addResult(Found{});
        pending.finish();
        QTRY_VERIFY(view->findChild<QWidget *>("allCleanState")->isVisible());
    }

    // The bar's button ticks everything, or unticks everything anywhere.
    if (!text.isEmpty() && !vm->categories().isEmpty()) {
        // With ticks the toggle reads "Deselect All" and clears everything. With none it reads
        // "Select All" and ticks all 3. The scanning row ends with no categories and skips this
        // step.
        button(view.get(), "selectionToggle")->click();
        QCOMPARE(labelText(view.get(), "selectionText"),
                 ticks > 0 ? QString("Nothing selected") : QString("3 items selected"));
    }
}

void tst_JunkCleanerView::categoryIndicatorTogglesTheCategory()
{
    auto view = shownView(m_app->state(),
                          listing(m_home.path(), {"userCaches/a:100", "userCaches/b:200", "userLogs/c.log:300"}));
    QVERIFY(view);
    JunkCleanerVM *vm = view->viewModel();
    QListView *list = view->categoryList();
    // Two rows, because the three items fall into two categories.
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->currentIndex().row(), 0); // the first category is shown and highlighted
    const QModelIndex caches = list->model()->index(0, 0);
    const auto state = [&] {
        // Reads the role afresh on each call, so each comparison sees the state after the last
        // click.
        return JunkCleanerVM::SelectionState(caches.data(JunkCategoryListModel::SelectionStateRole).toInt());
    };
    QCOMPARE(caches.data(JunkCategoryListModel::ItemCountRole).toLongLong(), 2);

    // The `userLogs` tick must survive the `userCaches` indicator toggles. That is why the counts
    // below are 2 + 1 = 3 and then 1.
    vm->setSelected(vm->categories().at(1).items.first().id, true); // a tick elsewhere stays
    vm->setSelected(vm->categories().first().items.first().id, true);
    QCOMPARE(state(), JunkCleanerVM::SelectionState::partial);
    // `indicatorRect` gives the check indicator's area inside the row rectangle, and the click
    // lands at its centre.
    const QPoint indicator = JunkCategoryRowDelegate::indicatorRect(list->visualRect(caches)).center();
    clickAt(list, indicator);
    QCOMPARE(state(), JunkCleanerVM::SelectionState::all);
    QCOMPARE(vm->selectedItemIDs().size(), 3);
    clickAt(list, indicator);
    QCOMPARE(state(), JunkCleanerVM::SelectionState::none);
    QCOMPARE(vm->selectedItemIDs().size(), 1);

    // A click on the row itself shows that category.
    const QModelIndex logs = list->model()->index(1, 0);
    // A click away from the indicator changes which category is shown, not the ticks.
    clickAt(list, list->visualRect(logs).center());
    QCOMPARE(vm->selectedCategoryID(), std::optional<QString>("userLogs"));
    // And the view model moving the shown category moves the highlight.
    vm->setSelectedCategoryID(QString("userCaches"));
    // Row 0 is current again after the view model alone moved the shown category.
    QCOMPARE(list->currentIndex().row(), 0);
}

void tst_JunkCleanerView::categoriesKeepTheirNamesUnderALargerFont_data()
{
    QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
    QTest::addColumn<int>("width");
    QTest::newRow("usual font") << 0.0 << 900;
    QTest::newRow("16 pt, wide window") << 16.0 << 1400;
}

// The categories' column opens as wide as their names grew with the desktop's font, where the
// items beside it keep their room, so "User Caches" is read whole.
void tst_JunkCleanerView::categoriesKeepTheirNamesUnderALargerFont()
{
    QFETCH(qreal, desktopFont);
    QFETCH(int, width);
    // The desktop font stays changed only while this object lives. A size of 0 leaves the usual
    // font.
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    auto view = shownView(m_app->state(),
                          {JunkCategory("userCaches", "User Caches", "arrow.triangle.2.circlepath",
                                        {JunkItem(QUrl::fromLocalFile(m_home.filePath("Library/Caches/a")), 10)}),
                           JunkCategory("userLogs", "User Logs", "doc.text",
                                        {JunkItem(QUrl::fromLocalFile(m_home.filePath("Library/Logs/b")), 10)})});
    QVERIFY(view);
    view->resize(width, 700);
    // Posted events are delivered so the resize and font changes are laid out before painting is
    // read.
    QVERIFY(ViewTesting::postedEventsDelivered());
    // `PaintedText::of` collects the strings drawn on the viewport. Finding both names whole means
    // neither was elided.
    const QStringList drawn = PaintedText::of(view->categoryList()->viewport());
    QVERIFY2(drawn.contains("User Caches") && drawn.contains("User Logs"), qPrintable(drawn.join(" | ")));
    // The item panel must keep at least 480 pixels while the category column widens.
    QVERIFY(view->itemPanel()->width() >= 480);
}

void tst_JunkCleanerView::itemPanel()
{
    // The recording opener collects reveal requests instead of opening a file browser.
    AppPlatform::ScopedRecordingOpener opener;
    auto view = shownView(m_app->state(),
                          listing(m_home.path(), {"userCaches/a:100", "userCaches/b:200", "userLogs/only.log:300"}));
    QVERIFY(view);
    JunkCleanerVM *vm = view->viewModel();
    JunkItemPanel *panel = view->itemPanel();
    QListView *items = panel->itemList();
    QVERIFY(!panel->showsPlaceholder());
    QCOMPARE(items->model()->rowCount(), 2);
    QCOMPARE(labelText(panel, "categoryTitle"), QString("userCaches title"));
    // The tally is the item count, a middle dot, and the summed size, here 100 + 200 = 300 bytes.
    QCOMPARE(labelText(panel, "categoryCountLine"), "2 items \u00B7 " + Platform::formatByteCount(300) + " total");

    // A tick through a row's check box; the header's button follows.
    QPushButton *toggle = button(panel, "categoryToggle");
    QCOMPARE(toggle->text(), QString("Select All"));
    const QModelIndex first = items->model()->index(0, 0);
    // `checkBoxRect` gives the check box inside the row rectangle, and a click there ticks only
    // that item.
    clickAt(items, JunkItemRowDelegate::checkBoxRect(items->visualRect(first)).center());
    QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // With one of two items ticked, the header still offers "Select All".
    QCOMPARE(toggle->text(), QString("Select All")); // some but not all
    toggle->click();
    QCOMPARE(toggle->text(), QString("Deselect All"));
    QCOMPARE(vm->selectedItemIDs().size(), 2);
    toggle->click();
    QVERIFY(vm->selectedItemIDs().isEmpty());

    // The reveal button shows the item in the file browser.
    auto *delegate = qobject_cast<RowDelegate *>(items->itemDelegate());
    // The delegate's first row button is the reveal button, and clicking its centre asks the
    // opener to reveal the item.
    clickAt(items, delegate->buttons(items->visualRect(first), first).first().rect.center());
    // The revealed path is the root plus the category id and item name, as `listing` built the
    // URL.
    QCOMPARE(opener->revealedPaths, QStringList{m_home.path() + "/userCaches/a"});

    // A category of one item keeps the tally's wording.
    vm->setSelectedCategoryID(QString("userLogs"));
    // One item still reads "1 items": the wording has no singular.
    QCOMPARE(labelText(panel, "categoryCountLine"), "1 items \u00B7 " + Platform::formatByteCount(300) + " total");
    // A shown category that is not listed, or none: the placeholder.
    vm->setSelectedCategoryID(QString("gone"));
    QVERIFY(panel->showsPlaceholder());
    vm->setSelectedCategoryID(std::nullopt);
    // Both an unlisted id and no id at all leave the panel on its placeholder.
    QVERIFY(panel->showsPlaceholder());
}

void tst_JunkCleanerView::itemsAlreadyInTheTrashCannotBeTicked()
{
    auto view = shownView(m_app->state(), listing(m_home.path(), {"trash/old.txt:5000", "userLogs/x.log:10"}));
    QVERIFY(view);
    JunkCleanerVM *vm = view->viewModel();
    // "trash" is listed first, so it is the category shown on opening.
    QCOMPARE(vm->selectedCategoryID(), std::optional<QString>("trash"));
    QListView *items = view->itemPanel()->itemList();
    const QModelIndex old = items->model()->index(0, 0);
    QVERIFY(!old.data(JunkItemListModel::TickableRole).toBool());
    // Clicking the check box of an untickable row changes nothing in the selection.
    clickAt(items, JunkItemRowDelegate::checkBoxRect(items->visualRect(old)).center());
    QVERIFY(vm->selectedItemIDs().isEmpty());
    QVERIFY(button(view->itemPanel(), "categoryToggle")->isHidden());
    // The category row of the Trash is not tickable either.
    QVERIFY(!view->categoryList()->model()->index(0, 0).data(JunkCategoryListModel::TickableRole).toBool());

    // "Select All" skips the Trash item and ticks only the 10-byte log.
    button(view.get(), "selectionToggle")->click();
    QCOMPARE(labelText(view.get(), "selectionText"), QString("1 item selected"));
    QCOMPARE(labelText(view.get(), "selectionSize"), Platform::formatByteCount(10));
    view->grab().save(shotPath("junk-trash-category"));
}

void tst_JunkCleanerView::cleansRealJunkIntoTheTrash()
{
    // Real junk where the scanner looks for it, in this test's own home folder.
    QVERIFY(FixtureTree::build(m_home.path(), {"Library/Caches/com.example.editor/cache.db:4000",
                                               "Library/Caches/com.example.viewer/thumbs/1.png:2000",
                                               "Library/Logs/install.log:300"}));
    // The view is built with a view model of its own rather than through `shownView`, so it runs a
    // real scan of the home folder.
    auto view = std::make_unique<JunkCleanerView>(new JunkCleanerVM(m_app->state()));
    // The check must have found at least one list model in the view.
    QVERIFY(ViewTesting::testListModels(view.get()) > 0);
    view->resize(900, 600);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    JunkCleanerVM *vm = view->viewModel();
    // The scan gets up to 10 seconds to finish with something found.
    QTRY_VERIFY_WITH_TIMEOUT(!vm->isScanning() && !vm->categories().isEmpty(), 10000);
    // Two categories: the caches and the logs.
    QCOMPARE(view->categoryList()->model()->rowCount(), 2);
    view->grab().save(shotPath("junk-list"));

    button(view.get(), "selectionToggle")->click();
    QCOMPARE(labelText(view.get(), "selectionText"), QString("3 items selected"));
    AppPlatform::ScopedScriptedDialogs dialogs;
    // One answer is queued for the one confirmation this move asks.
    dialogs->confirmationAnswers << std::optional<int>(0);
    button(view.get(), "moveToTrash")->click();
    QTRY_VERIFY(!view->viewModel()->isMoving());
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    QCOMPARE(dialogs->confirmationRequests.first().title, QString("Move 3 items to Trash?"));

    // In the Trash, each with its record of where it was.
    for (const QString name : {"com.example.editor", "com.example.viewer", "install.log"}) {
        QVERIFY2(QFileInfo::exists(Platform::homeTrashFilesFolder() + u'/' + name), qPrintable(name));
        const QByteArray info = TestFiles::read(Platform::homeTrashFolder() + "/info/" + name + ".trashinfo");
        QVERIFY2(info.startsWith("[Trash Info]\nPath="), info.constData());
    }
    QVERIFY(!QFileInfo::exists(m_home.filePath("Library/Logs/install.log")));
    const QJsonArray log = activityLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first()["detail"].toString(), QString("3 items across 2 categories"));
    // 4000 + 2000 + 300 = 6300 bytes across the three moved items.
    QCOMPARE(log.first()["bytesAffected"].toInteger(), 6300);
    QCOMPARE(log.first()["itemCount"].toInteger(), 3);

    QVERIFY(view->findChild<QWidget *>("allCleanState")->isVisible());
    QCOMPARE(labelText(view.get(), "allCleanTitle"), QString("All clean!"));
    QCOMPARE(labelText(view.get(), "selectionText"), QString("Nothing selected"));
    view->grab().save(shotPath("junk-all-clean"));

    // Scanned again, what went to the Trash is listed there, and cannot be ticked again.
    button(view.get(), "rescan")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!vm->isScanning(), 10000);
    // After the move, the re-scan finds only the Trash, holding what was just moved.
    QCOMPARE(vm->categories().size(), 1);
    QCOMPARE(vm->categories().first().id, QString("trash"));
    button(view.get(), "selectionToggle")->click();
    // "Select All" ticks nothing, because every listed item is already in the Trash, so the move
    // button stays disabled.
    QVERIFY(vm->selectedItemIDs().isEmpty());
    QVERIFY(!button(view.get(), "moveToTrash")->isEnabled());
}

// Items that could not be moved stay listed and ticked, and why each stayed can be read from the
// keyboard, each name on its one line; items another program moved first leave the list and are
// counted apart.
void tst_JunkCleanerView::failedMovesAreCounted()
{
    QVERIFY(FixtureTree::build(m_home.path(),
                               {"Junk/userLogs/a.log:10", "Elsewhere/kept.log:20", "Elsewhere/two\nlines.log:30"}));
    // "Linked" is a symbolic link to "Elsewhere". The two items listed under it are reached
    // through the link, and their move fails with a reason naming the link.
    QVERIFY(QFile::link(m_home.filePath("Elsewhere"), m_home.filePath("Junk/userLogs/Linked")));
    // "gone.log" is listed but never built, so it counts as already gone. Of the 4 items, 1 moves,
    // 2 fail and 1 is gone.
    auto view = shownView(m_app->state(), listing(m_home.filePath("Junk"),
                                                  {"userLogs/a.log:10", "userLogs/Linked/kept.log:20",
                                                   "userLogs/Linked/two\nlines.log:30", "userLogs/gone.log:40"}));
    QVERIFY(view);
    QLabel *note = view->findChild<QLabel *>("notMovedNote");
    QLabel *gone = view->findChild<QLabel *>("goneNote");
    QPushButton *reasons = button(view.get(), "notMovedReasonsButton");
    QVERIFY(note && gone && reasons);
    // Before any move, the failure note, the gone note and the reasons button are all hidden.
    QVERIFY(!note->isVisible() && !gone->isVisible() && !reasons->isVisible());
    button(view.get(), "selectionToggle")->click();
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << std::optional<int>(0);
    button(view.get(), "moveToTrash")->click();
    QTRY_VERIFY(!view->viewModel()->isMoving());
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QString("2 items could not be moved to the Trash."));
    QVERIFY(gone->isVisible());
    QCOMPARE(gone->text(), QString("1 item was already gone (moved by another program)."));
    // They stay listed and ticked, ready for another try; the gone one has left.
    QCOMPARE(labelText(view.get(), "selectionText"), QString("2 items selected"));
    QVERIFY(button(view.get(), "moveToTrash")->isEnabled());
    // The two failed items stay listed and the gone one has left.
    QCOMPARE(view->itemPanel()->itemList()->model()->rowCount(), 2);
    // Only a.log moved, so the log entry counts its 10 bytes.
    QCOMPARE(activityLog().first()["bytesAffected"].toInteger(), 10);

    // The reasons open from the keyboard, one line each, in a notice of their own.
    QVERIFY(reasons->isVisible() && (reasons->focusPolicy() & Qt::TabFocus));
    QTest::keyClick(reasons, Qt::Key_Space);
    QMessageBox *shown = nullptr;
    QTRY_VERIFY((shown = view->findChild<QMessageBox *>("notMovedReasons")) && shown->isVisible());
    QCOMPARE(shown->text(), QString("2 items could not be moved to the Trash."));
    const QStringList lines = shown->informativeText().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).contains("kept.log") && lines.at(0).contains("symbolic link"), qPrintable(lines.at(0)));
    // The newline in the file name is shown as '?', so each reason stays on one line.
    QVERIFY2(lines.at(1).contains("two?lines.log"), qPrintable(lines.at(1)));
    QTest::keyClick(shown, Qt::Key_Escape);
    QTRY_VERIFY(!shown->isVisible());
}

void tst_JunkCleanerView::unwrittenLogIsNoted_data()
{
    QTest::addColumn<bool>("logFull");
    QTest::newRow("log written") << false;
    QTest::newRow("log full") << true;
}

// The items moved, but their entry could not be written: the note the command-line tool prints
// stands under the buttons until the next scan.
void tst_JunkCleanerView::unwrittenLogIsNoted()
{
    QFETCH(bool, logFull);
    QVERIFY(FixtureTree::build(m_home.path(), {"Junk/userLogs/a.log:10", "Junk/userLogs/b.log:20"}));
    auto view = shownView(m_app->state(), listing(m_home.filePath("Junk"), {"userLogs/a.log:10", "userLogs/b.log:20"}));
    QVERIFY(view);
    auto *note = view->findChild<ElidedLabel *>("recordNote");
    QVERIFY(note);
    QVERIFY(!note->isVisible());
    button(view.get(), "selectionToggle")->click();
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << std::optional<int>(0);
    // The disk's writes fail only once `fill` is called. In the "log written" row it stays
    // unfilled.
    FullDisk disk(FullDisk::Kind::failingWrites);
    if (logFull)
        QVERIFY(disk.fill());
    button(view.get(), "moveToTrash")->click();
    QTRY_VERIFY(!view->viewModel()->isMoving());
    // The move itself succeeds whether or not the log can be written.
    QVERIFY(!QFileInfo::exists(m_home.filePath("Junk/userLogs/a.log")));
    // The entry is written on the store writer: the note comes once that has ended.
    QTRY_COMPARE(note->isVisible(), logFull);
    QCOMPARE(note->text(),
             logFull
                 ? "Note: The activity log could not be updated yet: Cannot write \""
                       + ActivityStore::shared().filePath()
                       + "\": No space left on device. The entry is kept and written as soon as the log can be written."
                 : QString());
    // The view model's own note is empty exactly when no note is shown.
    QCOMPARE(view->viewModel()->recordNote().isEmpty(), !logFull);
    if (logFull)
        view->grab().save(shotPath("junk-log-not-written"));

    // A fresh scan clears the note.
    button(view.get(), "rescan")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!view->viewModel()->isScanning(), 10000);
    QVERIFY(!note->isVisible());
}

// Nothing on the desktop can show the item: the notice the backup screens give says so.
void tst_JunkCleanerView::revealWithoutFileBrowserSaysSo()
{
    AppPlatform::ScopedRecordingOpener opener;
    // With `canOpen` false, the reveal fails as if no file browser were there.
    opener->canOpen = false;
    auto view = shownView(m_app->state(), listing(m_home.filePath("Junk"), {"userLogs/a.log:10"}));
    QVERIFY(view);
    view->viewModel()->setSelectedCategoryID(QString("userLogs"));
    QListView *items = view->itemPanel()->itemList();
    const QModelIndex first = items->model()->index(0, 0);
    auto *delegate = qobject_cast<RowDelegate *>(items->itemDelegate());
    clickAt(items, delegate->buttons(items->visualRect(first), first).first().rect.center());
    // The reveal is still asked for with the item's path before the failure notice appears.
    QCOMPARE(opener->revealedPaths, QStringList{m_home.filePath("Junk/userLogs/a.log")});
    auto *notice = view->findChild<QMessageBox *>("openFailure");
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("The folder could not be opened."));
    QCOMPARE(notice->informativeText(),
             "No file browser could show \"" + m_home.filePath("Junk/userLogs/a.log") + "\".");
}

void tst_JunkCleanerView::emptiedShownCategoryGivesWayToTheFirst()
{
    QVERIFY(FixtureTree::build(m_home.path(), {"Junk/userCaches/a:10", "Junk/userLogs/b.log:20", "Junk/xcode/c:30"}));
    QPromise<Found> pending;
    auto view = shownView(m_app->state(),
                          listing(m_home.filePath("Junk"), {"userCaches/a:10", "userLogs/b.log:20", "xcode/c:30"}));
    QVERIFY(view);
    QListView *list = view->categoryList();
    // Row 2 is "xcode", the last category.
    clickAt(list, list->visualRect(list->model()->index(2, 0)).center());
    QCOMPARE(view->viewModel()->selectedCategoryID(), std::optional<QString>("xcode"));
    // The panel's toggle ticks every item of the shown category, here only "c".
    button(view->itemPanel(), "categoryToggle")->click();
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << std::optional<int>(0);
    button(view.get(), "moveToTrash")->click();
    QTRY_VERIFY(!view->viewModel()->isMoving());
    // Moving xcode's only item empties that category, which leaves the list. The shown category
    // then falls back to the first, "userCaches", at row 0.
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(view->viewModel()->selectedCategoryID(), std::optional<QString>("userCaches"));
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(labelText(view->itemPanel(), "categoryTitle"), QString("userCaches title"));

    // After a re-scan nothing is highlighted until its result arrives; then a click on any row,
    // the one highlighted before included, shows it.
    view->viewModel()->setProvider([&] { return pending.future(); });
    button(view.get(), "rescan")->click();
    // No row is current while the re-scan waits on the promise.
    QVERIFY(!list->currentIndex().isValid());
    pending.start();
    pending.addResult(listing(m_home.filePath("Junk"), {"userCaches/a:10", "userLogs/b.log:20"}));
    pending.finish();
    QTRY_VERIFY(!view->viewModel()->isScanning());
    // Row 1 is "userLogs", and a click shows it even though the list was rebuilt.
    clickAt(list, list->visualRect(list->model()->index(1, 0)).center());
    QCOMPARE(view->viewModel()->selectedCategoryID(), std::optional<QString>("userLogs"));
}

void tst_JunkCleanerView::twentyThousandItemsInOneCategory()
{
    QList<JunkItem> many;
    for (int i = 0; i < 20000; ++i)
        many.append(JunkItem(QUrl::fromLocalFile(m_home.filePath(QString("Many/cache-%1.bin").arg(i))),
                             qint64(i) * 100'000 + 1));
    auto view =
        shownView(m_app->state(), {JunkCategory("userCaches", "User Caches", "arrow.clockwise.circle.fill", many)});
    QVERIFY(view);
    QListView *items = view->itemPanel()->itemList();
    QCOMPARE(items->model()->rowCount(), 20000);
    button(view.get(), "selectionToggle")->click();
    QCOMPARE(labelText(view.get(), "selectionText"), QString("20000 items selected"));

    // Scrolls to its end and draws the last rows there.
    items->scrollToBottom();
    // Lets the scroll and layout settle before the last row's rectangle is read.
    QCoreApplication::processEvents();
    const QModelIndex last = items->model()->index(19999, 0);
    // The last row's rectangle must overlap the viewport, so it is really on screen.
    QVERIFY(items->viewport()->rect().intersects(items->visualRect(last)));
    QCOMPARE(last.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!view->grab().isNull());
    view->grab().save(shotPath("junk-many-items"));

    // Unticking one row deep in the list is counted.
    clickAt(items, JunkItemRowDelegate::checkBoxRect(items->visualRect(last)).center());
    QCOMPARE(labelText(view.get(), "selectionText"), QString("19999 items selected"));
}

// `QTEST_MAIN` supplies `main`. The moc include is needed because the `Q_OBJECT` class is declared
// in this .cpp file.
QTEST_MAIN(tst_JunkCleanerView)
#include "tst_JunkCleanerView.moc"
