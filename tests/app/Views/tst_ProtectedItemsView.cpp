/*
 * Tests the protected-items screen that ScreenCatalogue builds for an AppState. It checks which
 * recommended folders the screen lists and marks as missing, and how switches and custom-folder
 * adding and removing change the state and the saved config. It also covers the reset confirmation
 * alert, the Tab order, how visible the focus mark is, and scrolling the current row into view.
 * Each test makes its own AppState and view over one shared test home. initTestCase creates the
 * folders that the existence checks rely on, and init calls forgetConfiguration before every test
 * so that saves do not carry over.
 */
#include "Components/DialogProvider.h"
#include "State/AppState.h"
#include "Views/Backup/CustomFolderRowDelegate.h"
#include "Views/Backup/ProtectedItemsView.h"
#include "Views/Backup/RecommendedFolderListModel.h"
#include "Views/DetailView.h"
#include "Views/ScreenCatalogue.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using ViewTesting::enabledNames;
using ViewTesting::rowNamed;
using ViewTesting::rowTexts;
using ViewTesting::shotPath;

// Each slot with a _data partner is run once per row that the partner adds, with the columns read
// by QFETCH.
class tst_ProtectedItemsView : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function (and every data row), not once.
    void init();
    // Runs once before all tests; the folders it makes stay for the whole run.
    void initTestCase();
    void listsFoldersAndWhatIsNeverCopied();
    void switchSavesOneFolder_data();
    void switchSavesOneFolder();
    void customFolders();
    void addingComparesCleanedPaths_data();
    void addingComparesCleanedPaths();
    void resetAsksFirst_data();
    void resetAsksFirst();
    void tabFollowsTheScreen();
    void focusIsPlainToSee_data();
    void focusIsPlainToSee();
    void arrowsKeepTheRowInView_data();
    void arrowsKeepTheRowInView();
    void anAddedFolderComesIntoView();
    void anAddedFolderTakesTheKeys();

private:
    // Home folder that every path in these tests is built from; the helpers and AppState read and
    // write beneath it.
    TestHome m_home;
};

void tst_ProtectedItemsView::init()
{
    ViewTesting::forgetConfiguration(m_home);
}

namespace {
// Callers wrap the result in std::unique_ptr and so own the view. The assert only fires in debug
// builds; in release a wrong screen type returns null.
ProtectedItemsView *screen(AppState &state)
{
    auto *view = qobject_cast<ProtectedItemsView *>(ScreenCatalogue::createView(Screen::protectedItems, state));
    Q_ASSERT(view);
    return view;
}

// The saved configuration as raw bytes, read from config.json in the data folder.
QByteArray configText(const TestHome &home)
{
    return TestFiles::read(home.sorvaneDataFolder() + "/config.json");
}

// The screen shown smaller than its lists, so that it scrolls.
std::unique_ptr<ProtectedItemsView> shownScrolling(AppState &state)
{
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    // 620 by 360 is smaller than the lists' full height, so the page's QScrollArea has to scroll.
    view->resize(620, 360);
    view->show();
    return view;
}

// `count` folders made and added to the custom ones, each named by `pattern` ("%1": its number).
bool addFolders(AppState &state, const QString &pattern, int count)
{
    // Stops at the first folder that cannot be made and returns false; folders already added stay
    // in the state. With the pattern ".../folder %1" and a count of 12, it makes "folder 0" to
    // "folder 11".
    for (int i = 0; i < count; ++i) {
        const QString folder = pattern.arg(i);
        if (!TestFiles::makeDir(folder))
            return false;
        state.addCustomSource(QUrl::fromLocalFile(folder));
    }
    return true;
}

// Looks the list up by object name anywhere under the view; a wrong name only asserts in debug
// builds.
QAbstractItemView *list(QWidget *view, const char *name)
{
    auto *found = view->findChild<QAbstractItemView *>(name);
    Q_ASSERT(found);
    return found;
}

// Whether the list's row at `index` stands whole in the scrolling page's view.
bool rowInView(QAbstractItemView *rows, QScrollArea *scroll, const QModelIndex &index)
{
    // visualRect is in the list viewport's coordinates. Only the top-left is mapped into the
    // scroll viewport and the size is kept, so the check is whether the whole row lies inside the
    // visible area, not just part of it.
    const QRect row = rows->visualRect(index);
    const QRect shown(rows->viewport()->mapTo(scroll->viewport(), row.topLeft()), row.size());
    return scroll->viewport()->rect().contains(shown);
}

// Puts the keyboard on the list's row `row`, as Tab and the arrows would.
void keyboardOn(QAbstractItemView *list, int row)
{
    // Focus is given first, with Tab as the reason, so that the list takes key events; setting the
    // current index then picks the row those keys act on.
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(row, 0));
}
}

void tst_ProtectedItemsView::initTestCase()
{
    // Only Desktop, Documents and Projects/site are created; the other recommended folders never
    // exist in this home, which the "Not found" checks depend on.
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Desktop"));
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Documents"));
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Projects/site"));
}

void tst_ProtectedItemsView::listsFoldersAndWhatIsNeverCopied()
{
    AppState state;
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    view->resize(860, 900);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->grab().save(shotPath("protected-items"));

    QAbstractItemView *folders = list(view.get(), "recommendedList");
    // Rows come in the model's order, not alphabetical order.
    QCOMPARE(rowTexts(folders),
             QStringList({"Desktop", "Documents", "Pictures", "Downloads", "Movies", "Music", "Photos Library"}));
    // Pictures is missing from this home folder: marked "Not found", its name secondary.
    int notFound = 0;
    for (int row = 0; row < folders->model()->rowCount(); ++row) {
        const QModelIndex index = folders->model()->index(row, 0);
        const bool missing = !index.data(RecommendedFolderListModel::ExistsRole).toBool();
        // A row must be missing exactly when it is neither Desktop nor Documents, the two folders
        // initTestCase made.
        QCOMPARE(missing, !(index.data().toString() == "Desktop" || index.data().toString() == "Documents"));
        notFound += missing;
    }
    // Seven rows minus the two that exist gives 5.
    QCOMPARE(notFound, 5);
    // The list grows to its rows: every row is on the screen, none behind a scroll bar of its own.
    const QModelIndex lastRow = folders->model()->index(folders->model()->rowCount() - 1, 0);
    // The last row fits inside the list's own viewport, so the list has grown to show all its rows
    // rather than scrolling them itself.
    QVERIFY(folders->viewport()->rect().contains(folders->visualRect(lastRow)));
    // A fresh state has no custom folders, so the empty notice shows and the custom card is
    // hidden.
    QVERIFY(view->findChild<QWidget *>("noCustomFolders")->isVisibleTo(view.get()));
    QVERIFY(!view->findChild<QWidget *>("customCard")->isVisibleTo(view.get()));

    QStringList never;
    // The first QLabel in each row is taken as its title, and rows are read in findChildren order.
    for (QWidget *row : view->findChildren<QWidget *>("notBackedUpRow"))
        never << row->findChildren<QLabel *>().first()->text();
    QCOMPARE(never, QStringList({"Application binaries", "macOS system files", "node_modules, .git, build folders",
                                 ".dmg, .pkg, .iso, .tmp files", "Hidden and inaccessible files"}));
}

void tst_ProtectedItemsView::switchSavesOneFolder_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("click") << false;
    QTest::newRow("Space") << true;
}

// A switch, clicked or toggled with Space on the row the keyboard is on, saves that folder alone.
void tst_ProtectedItemsView::switchSavesOneFolder()
{
    QFETCH(bool, byKeyboard);
    AppState state;
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    // testListModels has to find at least one list model in the view.
    QVERIFY(ViewTesting::testListModels(view.get()) > 0);
    view->resize(860, 900);
    view->show();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QAbstractItemView *folders = list(view.get(), "recommendedList");
    // Returns whether the click landed on the row's check; the keyboard path has nothing that can
    // miss, so it always returns true.
    const auto toggle = [&](const QString &name) {
        const int row = rowNamed(folders, name);
        if (!byKeyboard)
            return ViewTesting::clickRowCheck(folders, row);
        keyboardOn(folders, row);
        QTest::keyClick(folders, Qt::Key_Space);
        return true;
    };
    const auto isOn = [&](const QString &name) {
        return folders->model()->index(rowNamed(folders, name), 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };

    QVERIFY(!isOn("Downloads"));
    QVERIFY(toggle("Downloads"));
    // Desktop, Documents and Pictures start enabled, and Downloads joins them in list order.
    QCOMPARE(enabledNames(state), QStringList({"Desktop", "Documents", "Pictures", "Downloads"}));
    // QTRY polls, so the config file may be written some time after the toggle.
    QTRY_VERIFY(configText(m_home).contains("\"Downloads\""));
    QVERIFY(isOn("Downloads"));
    QVERIFY(toggle("Desktop"));
    QCOMPARE(enabledNames(state), QStringList({"Documents", "Pictures", "Downloads"}));
    QVERIFY(!isOn("Desktop"));

    // Desktop backed up as a custom folder meanwhile: its switch stays off, and a notice says why.
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Desktop"));
    // Desktop is now a custom source, so turning it back on is refused: the switch stays off, the
    // enabled list is unchanged, and a notice is shown instead.
    QVERIFY(toggle("Desktop"));
    QVERIFY(!isOn("Desktop"));
    QCOMPARE(enabledNames(state), QStringList({"Documents", "Pictures", "Downloads"}));
    auto *notice = view->findChild<QMessageBox *>("alreadyBackedUp");
    QVERIFY(notice);
    QCOMPARE(notice->text(), QString("\"Desktop\" is already backed up"));
    QVERIFY2(notice->informativeText().contains(m_home.path() + "/Desktop"), qPrintable(notice->informativeText()));
    // The notice is closed here so it does not outlive the test.
    notice->close();
}

void tst_ProtectedItemsView::customFolders()
{
    AppState state;
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    // While this object lives, open panels return the scripted answers and record each request.
    AppPlatform::ScopedScriptedDialogs dialogs;
    // One answer holding two URLs, matching the multiple selection the request must allow.
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_home.path() + "/Projects"),
                                        QUrl::fromLocalFile(m_home.path() + "/Projects/site")};
    // The button is clicked before the view is shown; adding does not need a visible window.
    view->findChild<QPushButton *>("addFolder")->click();
    // value(0) gives a default request if none was recorded, so a missing panel fails the flag
    // check below instead of crashing.
    const AppPlatform::OpenPanelRequest request = dialogs->openRequests.value(0);
    QVERIFY(request.canChooseDirectories && !request.canChooseFiles && request.allowsMultipleSelection);
    // Lets the chosen folders reach the state before counting.
    QCoreApplication::processEvents();
    // A folder inside another custom folder is kept as its own entry, so Projects and
    // Projects/site give 2.
    QCOMPARE(state.customSources().size(), 2);
    QVERIFY(ViewTesting::testListModels(view.get()) > 0);
    view->resize(860, 900);
    view->show();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QVERIFY(view->findChild<QWidget *>("customCard")->isVisible());
    QVERIFY(!view->findChild<QWidget *>("noCustomFolders")->isVisible());
    QAbstractItemView *custom = list(view.get(), "customList");
    QCOMPARE(rowTexts(custom), QStringList({"Projects", "site"}));
    view->grab().save(shotPath("protected-items-custom"));

    // Removing needs no confirmation, by the row's button or by Delete on the row the keyboard
    // is on; removing the last brings the empty box back.
    QVERIFY(ViewTesting::clickRowButton(custom, 0, CustomFolderRowDelegate::removeButton()));
    QCOMPARE(rowTexts(custom), QStringList{"site"});
    QCOMPARE(state.customSources().size(), 1);
    // Delete acts on the current row, so the keyboard has to be on site first.
    keyboardOn(custom, 0);
    QTest::keyClick(custom, Qt::Key_Delete);
    QVERIFY(state.customSources().isEmpty());
    QVERIFY(view->findChild<QWidget *>("noCustomFolders")->isVisible());
    QVERIFY(!view->findChild<QWidget *>("customCard")->isVisible());
}

void tst_ProtectedItemsView::addingComparesCleanedPaths_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("added");
    // Paths are compared cleaned. "/Projects/", "/Projects/site/.." and a repeated "/Projects" all
    // reduce to one entry. "/Documents/" matches a recommended folder that is enabled by default,
    // so it adds nothing. Downloads is off by default, so it is added once. A folder inside
    // another counts separately.
    QTest::newRow("same twice") << "/Projects"
                                << "/Projects" << 1;
    QTest::newRow("final slash") << "/Projects"
                                 << "/Projects/" << 1;
    QTest::newRow("dot segments") << "/Projects"
                                  << "/Projects/site/.." << 1;
    QTest::newRow("enabled recommended") << "/Documents"
                                         << "/Documents/" << 0;
    QTest::newRow("disabled recommended") << "/Downloads"
                                          << "/Downloads" << 1;
    QTest::newRow("folder inside") << "/Projects"
                                   << "/Projects/site" << 2;
}

void tst_ProtectedItemsView::addingComparesCleanedPaths()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, added);
    AppState state;
    // Each row starts from a fresh state, so "added" counts only these two calls.
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + first));
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + second));
    QCOMPARE(state.customSources().size(), added);
}

void tst_ProtectedItemsView::resetAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancel") << false;
    QTest::newRow("reset") << true;
}

void tst_ProtectedItemsView::resetAsksFirst()
{
    QFETCH(bool, confirm);
    AppState state;
    QList<RecommendedFolder> folders = state.recommendedFolders();
    // Only Music is left enabled, which is the opposite of the defaults, so a reset visibly
    // changes the state.
    for (RecommendedFolder &f : folders)
        f.isEnabled = f.name == "Music";
    state.setRecommendedFolders(folders);
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Projects"));
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    view->show();

    // The alert flag stays false until the reset button is pressed.
    QVERIFY(!view->showResetAlert());
    view->findChild<QPushButton *>("resetToDefaults")->click();
    QVERIFY(view->showResetAlert());
    auto *box = view->findChild<QMessageBox *>("resetConfirmation");
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QString("Reset to Defaults"));
    QCOMPARE(box->text(), QString("Reset to Defaults"));
    QCOMPARE(box->informativeText(),
             QString("This will re-enable Desktop, Documents, and Pictures, and remove any custom folders."));
    QVERIFY(QTest::qWaitForWindowExposed(box));
    // Read as a system alert: the title whole in a box wide enough for it and the window's own
    // buttons, a destructive button in red, and Cancel taking Return and Escape.
    QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance(box->windowTitle()) + 200,
             qPrintable(QString::number(box->width())));
    auto *reset = box->findChild<QPushButton *>("confirmReset");
    auto *cancel = box->findChild<QPushButton *>("cancelReset");
    // Cancel as both default and escape button means Return and Escape both cancel.
    QCOMPARE(box->defaultButton(), cancel);
    QCOMPARE(box->escapeButton(), static_cast<QAbstractButton *>(cancel));
    const QImage resetLook = reset->grab().toImage();
    // Samples the centre column three pixels from the top, inside the button's fill. Red must be
    // above 150 with green and blue below 110.
    const QColor fill = resetLook.pixelColor(resetLook.width() / 2, 3);
    QVERIFY2(fill.red() > 150 && fill.green() < 110 && fill.blue() < 110, qPrintable(fill.name()));
    const QImage cancelLook = cancel->grab().toImage();
    const QColor cancelFill = cancelLook.pixelColor(cancelLook.width() / 2, 3);
    // Cancel must not pass the same red test.
    QVERIFY2(!(cancelFill.red() > 150 && cancelFill.green() < 110), qPrintable(cancelFill.name()));
    if (!confirm) {
        box->grab().save(shotPath("protected-items-reset"));
        // Return reaches the default button, Cancel, so this row exercises the keyboard path to
        // cancelling.
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        reset->click();
    }
    // QTRY because the alert may close after the click or key has been handled.
    QTRY_VERIFY(!view->showResetAlert());
    if (confirm) {
        // A confirmed reset restores the three default folders and removes the custom one.
        QCOMPARE(enabledNames(state), QStringList({"Desktop", "Documents", "Pictures"}));
        QVERIFY(state.customSources().isEmpty());
    } else {
        // Cancelling leaves the state as it was set up: Music alone, plus one custom folder.
        QCOMPARE(enabledNames(state), QStringList{"Music"});
        QCOMPARE(state.customSources().size(), 1);
    }
}

// Tab walks the screen from top to bottom: the reset button, the recommended folders, "Add
// Folder", then the custom folders; within a list the arrows choose the row.
void tst_ProtectedItemsView::tabFollowsTheScreen()
{
    AppState state;
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Projects"));
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Projects/site"));
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    // The window is 2000 pixels tall so every control fits and Tab never has to scroll.
    view->resize(860, 2000);
    view->show();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    // Lists changed after the screen was built keep their place in the order.
    state.setRecommendedFolderEnabled(4, true);
    // This leaves two custom rows (Projects/site and Desktop/x), so Down from row 0 has a row 1 to
    // reach.
    state.removeCustomSource(state.customSources().first());
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Desktop/x"));
    QCoreApplication::processEvents();

    const QStringList expected{"resetToDefaults", "recommendedList", "addFolder", "customList"};
    view->findChild<QPushButton *>("resetToDefaults")->setFocus(Qt::TabFocusReason);
    QStringList walked;
    // For each expected stop, the focused widget's name is recorded, a list also moves down one
    // row, and then Tab goes on.
    for (int i = 0; i < expected.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        walked << focus->objectName();
        // Tab enters a list on its first row; the arrows move on from there.
        if (auto *rows = qobject_cast<QAbstractItemView *>(focus)) {
            // Entering by Tab always lands on row 0, even though the list could have a current row
            // from earlier.
            QCOMPARE(rows->currentIndex().row(), 0);
            QTest::keyClick(rows, Qt::Key_Down);
            QCOMPARE(rows->currentIndex().row(), 1);
        }
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(walked, expected);
}

void tst_ProtectedItemsView::focusIsPlainToSee_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("dark");
    // Each control runs in light and dark appearance, giving six rows such as "customList dark".
    for (const char *control : {"resetToDefaults", "recommendedList", "customList"}) {
        QTest::newRow(control) << control << false;
        QTest::newRow(QByteArray(control) + " dark") << control << true;
    }
}

// The mark of the keyboard focus stands out from what is around it as clearly as a control's
// own outline must (a contrast of 3:1), all around the control.
void tst_ProtectedItemsView::focusIsPlainToSee()
{
    QFETCH(QString, control);
    QFETCH(bool, dark);
    // The appearance is restored when this object goes out of scope at the end of the row.
    const ViewTesting::ScopedAppearance appearance(dark);
    AppState state;
    // One custom folder, so customList has a first row to mark.
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Projects"));
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    view->resize(860, 1400);
    view->show();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QWidget *target = view->findChild<QWidget *>(control);
    QVERIFY(target);
    // In a list, the mark is on the control its first row draws: the switch, the remove button.
    QWidget *holder = target->parentWidget();
    // For a plain widget, the mark is the widget's own rectangle in its parent's coordinates.
    QRect mark = QRect(target->mapTo(holder, QPoint()), target->size());
    if (auto *rows = qobject_cast<QAbstractItemView *>(target)) {
        holder = rows->viewport();
        const QModelIndex first = rows->model()->index(0, 0);
        const QRect rowRect = rows->visualRect(first);
        // A checkable list puts focus on the first row's check; any other list uses the first
        // button its delegate draws.
        if (auto *checkable = qobject_cast<CheckableRowDelegate *>(rows->itemDelegate()))
            mark = checkable->checkRect(rowRect, first);
        else
            mark = qobject_cast<RowDelegate *>(rows->itemDelegate())->buttons(rowRect, first).value(0).rect;
        QVERIFY(!mark.isEmpty());
    }
    // A three-pixel margin, so a ring drawn outside the control is counted too.
    const QRect around = mark.adjusted(-3, -3, 3, 3);
    // Grabbed before and after focus; only pixels the focus changes can count.
    const QImage before = holder->grab(around).toImage();
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());
    const QImage after = holder->grab(around).toImage();
    QCOMPARE(after.size(), before.size());
    int marked = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const double a = ViewTesting::luminance(before.pixelColor(x, y));
            const double b = ViewTesting::luminance(after.pixelColor(x, y));
            // The contrast ratio (lighter + 0.05) / (darker + 0.05). For example, luminance 1.0
            // against 0.3 gives 1.05 / 0.35 = 3.0, which passes.
            if ((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0)
                ++marked;
        }
    // For a 20 by 20 mark, at least 80 changed pixels are needed. Pixels are counted anywhere in
    // the grabbed area, not only along the edge.
    const int perimeter = 2 * (mark.width() + mark.height());
    QVERIFY2(marked >= perimeter, qPrintable(QString("%1 marked of a perimeter of %2").arg(marked).arg(perimeter)));
}

void tst_ProtectedItemsView::arrowsKeepTheRowInView_data()
{
    QTest::addColumn<QString>("listName");
    QTest::newRow("recommended folders") << "recommendedList";
    QTest::newRow("custom folders") << "customList";
}

// The lists grow to their full height inside the screen, which scrolls: the row the arrows
// reach is brought into view, going down and coming back up.
void tst_ProtectedItemsView::arrowsKeepTheRowInView()
{
    QFETCH(QString, listName);
    AppState state;
    // Twelve custom folders make the custom list long; the recommended list keeps its seven rows.
    QVERIFY(addFolders(state, m_home.path() + QString("/Many/folder %1"), 12));
    std::unique_ptr<ProtectedItemsView> view = shownScrolling(state);
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QAbstractItemView *rows = list(view.get(), qPrintable(listName));
    // The first QScrollArea under the view is taken as the page's scroller.
    auto *scroll = view->findChild<QScrollArea *>();
    QVERIFY(scroll);
    const auto currentInView = [&] { return rowInView(rows, scroll, rows->currentIndex()); };

    keyboardOn(rows, 0);
    QVERIFY(currentInView());
    const int count = rows->model()->rowCount();
    // Down steps from row 1 to the last row, and each must stay in view.
    for (int row = 1; row < count; ++row) {
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(rows->currentIndex().row(), row);
        QVERIFY2(currentInView(), qPrintable(QString("row %1 going down").arg(row)));
    }
    // Up then walks back from the second-to-last row to row 0.
    for (int row = count - 2; row >= 0; --row) {
        QTest::keyClick(rows, Qt::Key_Up);
        QVERIFY2(currentInView(), qPrintable(QString("row %1 coming up").arg(row)));
    }
}

// A folder added below the fold is brought into view: the user sees that it was added.
void tst_ProtectedItemsView::anAddedFolderComesIntoView()
{
    AppState state;
    // A fresh state has no custom folders, so the custom list starts hidden behind the empty
    // notice.
    std::unique_ptr<ProtectedItemsView> view = shownScrolling(state);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    auto *scroll = view->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QAbstractItemView *rows = list(view.get(), "customList");
    const QString folder = m_home.path() + "/Added";
    QVERIFY(TestFiles::makeDir(folder));
    state.addCustomSource(QUrl::fromLocalFile(folder));
    QCOMPARE(rows->model()->rowCount(), 1);
    // The list has to be visible as well, because a hidden list's rectangle could still lie inside
    // the viewport.
    const auto addedInView = [&] { return rows->isVisible() && rowInView(rows, scroll, rows->model()->index(0, 0)); };
    // QTRY because scrolling to the new row may happen after the addition returns.
    QTRY_VERIFY(addedInView());
}

// A folder added by the keys from "Add Folder", below thirty others, is the row the keys are on
// then, in view: the keys do not stay on the button, now out of view far above.
void tst_ProtectedItemsView::anAddedFolderTakesTheKeys()
{
    AppState state;
    QVERIFY(addFolders(state, m_home.path() + QStringLiteral("/Folder %1"), 30));
    std::unique_ptr<ProtectedItemsView> view = shownScrolling(state);
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    auto *scroll = view->findChild<QScrollArea *>();
    QAbstractItemView *rows = list(view.get(), "customList");
    auto *add = view->findChild<QPushButton *>("addFolder");
    // Keyboard focus starts on the button, which is far below the top of the page.
    add->setFocus(Qt::TabFocusReason);
    const QString added = m_home.path() + "/Added";
    QVERIFY(TestFiles::makeDir(added));
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(added)};
    // Space presses the focused button, and the scripted panel answers with the one folder.
    QTest::keyClick(add, Qt::Key_Space);
    QTRY_COMPARE(rows->model()->rowCount(), 31);
    // The new folder is appended after the thirty existing rows, at index 30.
    const QModelIndex last = rows->model()->index(30, 0);
    QCOMPARE(last.data().toString(), QStringLiteral("Added"));
    // Focus moves from the button to the list, so the next keys act on the new row.
    QTRY_VERIFY(rows->hasFocus());
    QCOMPARE(rows->currentIndex(), last);
    QTRY_VERIFY(rowInView(rows, scroll, last));
}

// Generates main with an application object and runs every slot above.
QTEST_MAIN(tst_ProtectedItemsView)
#include "Views/ScreenCatalogue.h"
#include "tst_ProtectedItemsView.moc"
