/*
 * Checks the storage browser from its pure pieces up to the whole view. The share colours, the
 * name and extension tables, the breakdown bar and the treemap label sizes are called directly.
 * Most tests build a StorageBrowserView over a StorageBrowserVM in a shown window and drive it
 * with clicks, keys and shortcut chips, over a small home folder that init() rebuilds before each
 * one, so every row, byte total and trash file compared can be traced to the files written there.
 * Measuring either runs for real, which the tests wait out with QTRY macros, or goes through
 * setLevelProvider to a counting or held provider that fixes how many levels are measured and when
 * they finish. Dialogs and the opener are scripted through scoped AppPlatform objects that queue
 * answers and record requests.
 */
#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Components/RowDelegate.h"
#include "Platform/Opener.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Services/BackupConfigStore.h"
#include "Services/FolderSizeService.h"
#include "State/AppState.h"
#include "State/Navigator.h"
#include "Views/Storage/BreakdownBar.h"
#include "Views/Storage/LargestFileRowDelegate.h"
#include "Views/Storage/StorageBrowserVM.h"
#include "Views/Storage/StorageBrowserView.h"
#include "Views/Storage/StorageCategories.h"
#include "Views/Storage/StorageNodeRowDelegate.h"
#include "Views/Storage/StorageShortcutBar.h"
#include "Views/Storage/TreemapView.h"

#include "../../ViewTesting.h"
#include "PermissionsEnforced.h"
#include "TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QPromise>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyleHints>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <unistd.h>

using ViewTesting::clickRowButton;
using ViewTesting::rowNamed;
using ViewTesting::rowTexts;
using ViewTesting::shotPath;
using Mode = StorageBrowserVM::ViewMode;

namespace {

// Asks the list's delegate, which must be a RowDelegate, for the buttons it lays out in the row's
// current visual rect, and returns their names in that order; tests compare them to tell which
// actions a file row and a folder row offer.
QStringList buttonNames(QAbstractItemView *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    QStringList out;
    for (const RowDelegate::Button &b :
         qobject_cast<RowDelegate *>(list->itemDelegate())->buttons(list->visualRect(index), index))
        out << b.name;
    return out;
}

// Activates an item with one click, as some desktops do.
class OneClickStyle : public QProxyStyle
{
public:
    // Answers 1 only for the single-click activation hint and defers every other hint to the base
    // style, so a list given this style emits activated on one click, and a test can check that
    // such a click still steps into a folder only once.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *out) const override
    {
        if (hint == QStyle::SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, out);
    }
};

// Levels measured at once, counted.
struct CountedLevels
{
    // Incremented on each measuring request; tests read it once the clicks settle, expecting 1 for
    // the root plus 1 for each step in.
    int calls = 0;
    QFuture<QList<FolderSizeNode>> operator()(const QUrl &url)
    {
        ++calls;
        // scanLevel is called directly and its result wrapped in a future that is already
        // finished, so the view model gets the level at once and only the count tells this apart
        // from real measuring.
        return QtFuture::makeReadyFuture(FolderSizeService::scanLevel(url));
    }
};

void clickRow(QListView *list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // Clicks 30 pixels in from the row's left edge at its vertical centre, with no modifiers.
    QTest::mouseClick(list->viewport(), button, {}, QPoint(rect.left() + 30, rect.center().y()));
}

QString summaryOf(StorageBrowserView *view)
{
    // Reads the label's text, not what is drawn; firstSummaryIsWhole reads shownText when it needs
    // the drawn, wrapped form.
    return view->findChild<ElidedLabel *>("summary")->text();
}

QString crumbTexts(StorageBrowserView *view)
{
    QStringList out;
    for (QWidget *crumb : view->crumbs()) {
        const QString name = crumb->property("crumbName").toString();
        // Crumbs that are buttons, the levels above, show as their plain name; a crumb that is not
        // a button, the current level, is wrapped in brackets. All are joined with '>', so after a
        // step into Downloads from the home folder the trail reads "home>[Downloads]", with the
        // home folder's own name in place of "home".
        out << (qobject_cast<QAbstractButton *>(crumb) ? name : "[" + name + "]");
    }
    return out.join('>');
}

}

// Each private slot is a test, with a matching _data slot feeding it rows; init() runs before each
// one, and so before each data row.
class tst_StorageBrowserView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void shareColours_data();
    void shareColours();
    void tables_data();
    void tables();
    void breakdownOfALevel();
    void treemapLabels_data();
    void treemapLabels();
    void beforeAnyFolderIsChosen();
    void walksDownAndBackUpByCrumbs();
    void theThreeModes();
    void moveToTheTrashAsksFirst_data();
    void moveToTheTrashAsksFirst();
    void addsAFolderToTheBackup();
    void handsAFolderToTheOrganiser();
    void revealShowsTheItem_data();
    void revealShowsTheItem();
    void choosingAFolder();
    void nothingMovesWhileMeasuring_data();
    void nothingMovesWhileMeasuring();
    void aRowStepsInOnce_data();
    void aRowStepsInOnce();
    void theSecondClickOfADoubleClick_data();
    void theSecondClickOfADoubleClick();
    void titleRowControlsStayPut();
    void tabFollowsTheTitleRowAsItStands_data();
    void tabFollowsTheTitleRowAsItStands();
    void firstSummaryIsWhole_data();
    void firstSummaryIsWhole();
    void aClickGivesTheListTheKeys();
    void treemapAreaIsOutlinedNotFilled_data();
    void treemapAreaIsOutlinedNotFilled();
    void sortMenuArrowStandsBesideItsText_data();
    void sortMenuArrowStandsBesideItsText();

private:
    StorageBrowserView *openHome(AppState &state, QWidget &window);
    // The temporary home the view sees; tests take file paths, the data home and the backup data
    // folder from it.
    TestHome m_home;
    // Made before any walk starts a thread, so the locked folder is unreadable to every walk,
    // also when the tests run as root.
    PermissionsEnforced m_permissions;
    // Bytes the unreadable locked folder adds to a total: 0 when permissions are enforced and its
    // 100-byte file cannot be read, 100 when they are not, so expected totals such as 30500 +
    // lockedBytes() hold either way.
    qint64 lockedBytes() const { return m_permissions.isActive() ? 0 : 100; }
};

// Home: Documents (report.pdf 3000, notes/a.txt 500, .secret 9999 hidden), Downloads (movie.MOV
// 20000, archive.tar.gz 7000, loop -> the Downloads folder, locked/ unreadable with 100 bytes),
// Desktop (empty), no Pictures; a hidden .cache of 50000 at the top.
void tst_StorageBrowserView::init()
{
    ViewTesting::forgetConfiguration(m_home);
    for (const char *name : {"Documents", "Downloads", "Desktop", ".cache"}) {
        // The previous run of init() left Downloads/locked with no permissions at all, so they are
        // given back first; without that, removeRecursively could not empty it.
        QFile::setPermissions(m_home.filePath("Downloads/locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(m_home.filePath(name)).removeRecursively();
    }
    // Clears the trash so that a file moved there by an earlier test cannot satisfy the trash
    // checks in moveToTheTrashAsksFirst.
    QDir(m_home.dataHome() + "/Trash").removeRecursively();
    QVERIFY(TestFiles::write(m_home.filePath("Documents/report.pdf"), QByteArray(3000, 'r')));
    QVERIFY(TestFiles::write(m_home.filePath("Documents/notes/a.txt"), QByteArray(500, 'a')));
    QVERIFY(TestFiles::write(m_home.filePath("Documents/.secret"), QByteArray(9999, 's')));
    QVERIFY(TestFiles::write(m_home.filePath("Downloads/movie.MOV"), QByteArray(20000, 'm')));
    QVERIFY(TestFiles::write(m_home.filePath("Downloads/archive.tar.gz"), QByteArray(7000, 'z')));
    QVERIFY(TestFiles::write(m_home.filePath("Downloads/locked/inside.bin"), QByteArray(100, 'l')));
    QVERIFY(TestFiles::makeDir(m_home.filePath("Desktop")));
    QVERIFY(TestFiles::write(m_home.filePath(".cache/big"), QByteArray(50000, 'c')));
    // A symbolic link from inside Downloads back to Downloads; the tests expect walks to leave it
    // out, so it never appears as a row and adds nothing to Downloads' 27000 bytes.
    QVERIFY(QFile::link(m_home.filePath("Downloads"), m_home.filePath("Downloads/loop")));
    // Locked last, after its file was written, so the folder has content that the test cannot
    // list.
    QVERIFY(QFile::setPermissions(m_home.filePath("Downloads/locked"), QFileDevice::Permissions()));
}

void tst_StorageBrowserView::shareColours_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("icon"); // Theme::Color
    QTest::addColumn<int>("bar");
    QTest::addColumn<double>("barOpacity");
    using C = Theme::Color;
    // The rows pin each colour boundary: above 0.40 is red with a bar at 0.75, 0.40 itself and
    // shares down to just over 0.15 are orange at full opacity, and 0.15 or below is accent at
    // 0.7.
    QTest::newRow("41 %") << 0.41 << true << int(C::red) << int(C::red) << 0.75;
    QTest::newRow("exactly 40 %") << 0.4 << true << int(C::orange) << int(C::orange) << 1.0;
    QTest::newRow("16 %") << 0.16 << false << int(C::orange) << int(C::orange) << 1.0;
    QTest::newRow("exactly 15 %, a folder") << 0.15 << true << int(C::accent) << int(C::accent) << 0.7;
    // At or below 0.15 only a folder's icon takes the accent; a file's icon falls back to the
    // secondary label colour while its bar stays accent.
    QTest::newRow("exactly 15 %, a file") << 0.15 << false << int(C::secondaryLabel) << int(C::accent) << 0.7;
    QTest::newRow("nothing") << 0.0 << false << int(C::secondaryLabel) << int(C::accent) << 0.7;
}

void tst_StorageBrowserView::shareColours()
{
    QFETCH(double, share);
    QFETCH(bool, folder);
    QFETCH(int, icon);
    QFETCH(int, bar);
    QFETCH(double, barOpacity);
    // The share is a fraction of the level, not a percent; both returned colours are compared with
    // Theme colours built from the row's enum values and opacity.
    const auto colors = StorageNodeRowDelegate::shareColors(share, folder);
    QCOMPARE(colors.icon, Theme::color(Theme::Color(icon)));
    QCOMPARE(colors.bar, Theme::color(Theme::Color(bar), barOpacity));
}

// The three tables of names and extensions, each the view's own.
void tst_StorageBrowserView::tables_data()
{
    // Each row gives a name, whether it is a folder, the breakdown category it falls in, the icon
    // of its row in the list, and the icon the largest-files list uses; the last is empty for
    // folders, which that list never shows.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("category"); // of the breakdown (files only)
    QTest::addColumn<QString>("rowSymbol");
    QTest::addColumn<QString>("largestSymbol");
    // Upper-case extensions still map: the name goes through lowerExtension before any look-up,
    // since the bare tables match lower case only, as the checks at the end show.
    QTest::newRow("Report.PDF") << "Report.PDF" << false << "Documents"
                                << "doc.richtext.fill"
                                << "doc.richtext.fill";
    // Audio and code differ between the two icon sets: song.aac gets a note only among the largest
    // files, main.rs a code symbol only among the rows.
    QTest::newRow("song.aac") << "song.aac" << false << "Audio"
                              << "doc.fill"
                              << "music.note";
    QTest::newRow("backup.tar.gz") << "backup.tar.gz" << false << "Archives"
                                   << "archivebox.fill"
                                   << "archivebox.fill";
    QTest::newRow("photo.JPG") << "photo.JPG" << false << "Images"
                               << "photo.fill"
                               << "photo.fill";
    QTest::newRow("photo.tif") << "photo.tif" << false << "Other"
                               << "doc.fill"
                               << "doc.fill";
    QTest::newRow("clip.m4v") << "clip.m4v" << false << "Video"
                              << "doc.fill"
                              << "doc.fill";
    QTest::newRow("README") << "README" << false << "Other"
                            << "doc.fill"
                            << "doc.fill";
    QTest::newRow(".profile") << ".profile" << false << "Other"
                              << "doc.fill"
                              << "doc.fill";
    QTest::newRow("main.rs") << "main.rs" << false << "Code"
                             << "chevron.left.forwardslash.chevron.right"
                             << "doc.fill";
    // The folder name is matched without regard to case for the row icon: "DOWNLOADS" gets the
    // downloads symbol, while the near name "Download" and a folder with an extension get the
    // plain folder icon.
    QTest::newRow("folder DOWNLOADS") << "DOWNLOADS" << true << "Folders"
                                      << "arrow.down.circle.fill"
                                      << "";
    QTest::newRow("folder Download") << "Download" << true << "Folders"
                                     << "folder.fill"
                                     << "";
    QTest::newRow("folder with an extension") << "Photos.zip" << true << "Folders"
                                              << "folder.fill"
                                              << "";
}

void tst_StorageBrowserView::tables()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(QString, category);
    QFETCH(QString, rowSymbol);
    QFETCH(QString, largestSymbol);
    // A 1-byte node under a made-up path; the tables look only at its name and folder flag, so no
    // file needs to exist.
    const FolderSizeNode node(name, QUrl::fromLocalFile("/x/" + name), 1, folder);
    // typeBreakdown of a single node yields one entry, whose label is that node's category.
    QCOMPARE(StorageCategories::typeBreakdown({node}).first().label, category);
    QCOMPARE(StorageCategories::rowIconName(node), rowSymbol);
    if (!folder)
        QCOMPARE(StorageCategories::extIcon(StorageCategories::lowerExtension(name)), largestSymbol);
    // The look-ups compare exactly: only lower-cased extensions are listed.
    QCOMPARE(StorageCategories::extLabelColor("JPG").label, QString("Other"));
    QCOMPARE(StorageCategories::extLabelColor("jpg").label, QString("Images"));
}

void tst_StorageBrowserView::breakdownOfALevel()
{
    BreakdownBar bar;
    const auto node = [](const QString &name, qint64 bytes, bool folder) {
        return FolderSizeNode(name, QUrl::fromLocalFile("/x/" + name), bytes, folder);
    };
    // Three folders of 10, 20 and 30 bytes fold into one Folders entry of 60, and the 100-byte
    // movie into Video; entries come largest first.
    bar.setNodes({node("a", 10, true), node("b", 20, true), node("c", 30, true), node("movie.MOV", 100, false)});
    QCOMPARE(bar.entries().size(), 2);
    QCOMPARE(bar.entries().at(0).label, QString("Video"));
    QCOMPARE(bar.entries().at(0).bytes, qint64(100));
    QCOMPARE(bar.entries().at(1).label, QString("Folders"));
    QCOMPARE(bar.entries().at(1).bytes, qint64(60));
    const QList<QRectF> segments = bar.segments(320);
    // At 320 wide the segments split by bytes: Video takes 100 of 160, so 200, and Folders 60 of
    // 160, so 120.
    QCOMPARE(segments.at(0).width(), 200.0);
    QCOMPARE(segments.at(1).width(), 120.0);
    QVERIFY(bar.segmentTip(0).startsWith("Video: "));

    // Eight categories: eight segments, six in the legend; a tiny share is still 2 wide.
    QList<FolderSizeNode> eight{node("d", 1000000, true), node("a.jpg", 1, false), node("a.mp4", 1, false),
                                node("a.mp3", 1, false),  node("a.pdf", 1, false), node("a.zip", 1, false),
                                node("a.py", 1, false),   node("a.xyz", 1, false)};
    // One folder of a million bytes and seven one-byte files of different kinds give eight
    // entries; without the 2-pixel floor the seven small ones would round to nothing.
    bar.setNodes(eight);
    QCOMPARE(bar.entries().size(), 8);
    for (const QRectF &s : bar.segments(300))
        QVERIFY(s.width() >= 2);
    // With eight categories the bar still holds only twice kLegendItems labels, so the legend does
    // not grow with the categories.
    QCOMPARE(bar.findChildren<QLabel *>().size(), 2 * BreakdownBar::kLegendItems);

    // Sums never wrap around, and every child of 0 bytes still shows.
    const qint64 huge = std::numeric_limits<qint64>::max() / 2 + 1;
    // Two sizes of just over half the maximum would overflow qint64 when added; the Folders entry
    // is expected to stop at the maximum instead, and the zero-byte file still gets the 2-pixel
    // minimum.
    bar.setNodes({node("x", huge, true), node("y", huge, true), node("z", 0, false)});
    QCOMPARE(bar.entries().at(0).bytes, std::numeric_limits<qint64>::max());
    QCOMPARE(bar.segments(100).at(0).width(), 100.0);
    QCOMPARE(bar.segments(100).at(1).width(), 2.0);

    // An empty level hides the bar rather than drawing it empty.
    bar.setNodes({});
    QVERIFY(bar.isHidden());
}

void tst_StorageBrowserView::treemapLabels_data()
{
    QTest::addColumn<QSizeF>("tile");
    QTest::addColumn<qreal>("name");
    QTest::addColumn<qreal>("size");
    // Each row maps a tile size to the font sizes of its name and its byte size, 0 meaning that
    // label is not drawn: a 60 x 40 tile gets a name of 9 and no size.
    QTest::newRow("200 x 300") << QSizeF(200, 300) << 13.0 << 11.0;
    QTest::newRow("60 x 40") << QSizeF(60, 40) << 9.0 << 0.0;
    QTest::newRow("99 x 60") << QSizeF(99, 60) << 11.0 << 9.0;
    // A tile exactly 52 wide or exactly 30 high gets no labels, which puts both limits on the
    // hidden side.
    QTest::newRow("exactly 52 wide") << QSizeF(52, 100) << 0.0 << 0.0;
    QTest::newRow("exactly 30 high") << QSizeF(100, 30) << 0.0 << 0.0;
}

void tst_StorageBrowserView::treemapLabels()
{
    QFETCH(QSizeF, tile);
    QFETCH(qreal, name);
    QFETCH(qreal, size);
    const auto sizes = TreemapView::labelSizes(tile);
    QCOMPARE(sizes.first, name);
    QCOMPARE(sizes.second, size);
    // Checked on every row: the tile palette must keep six colours.
    QCOMPARE(TreemapView::palette().size(), 6);
}

StorageBrowserView *tst_StorageBrowserView::openHome(AppState &state, QWidget &window)
{
    // The window parents the view, so the view goes with the window when the test ends.
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    ViewTesting::testListModels(view);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(900, 800);
    window.show();
    // Clicking the Home chip starts measuring the home folder; the function returns without
    // waiting, and each caller waits with QTRY until isScanning() is false.
    view->findChild<QPushButton *>("shortcut_Home")->click();
    return view;
}

void tst_StorageBrowserView::beforeAnyFolderIsChosen()
{
    AppState state;
    QWidget window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    // Each test that builds the view requires testListModels to report more than zero models.
    QVERIFY(ViewTesting::testListModels(view) > 0);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(view->findChild<QWidget *>("pickPrompt")->isVisible());
    QVERIFY(!view->findChild<QWidget *>("headerControls")->isVisible());
    QVERIFY(!view->findChild<QWidget *>("breadcrumbBar")->isVisible());
    // With no folder chosen, the summary holds the prompt sentence instead of a byte count.
    QCOMPARE(summaryOf(view), QString("Navigate any folder to see what's taking up space."));
    // Pictures is missing from this home.
    for (const auto &s : StorageShortcutBar::shortcuts())
        QCOMPARE(view->findChild<QPushButton *>("shortcut_" + s.name)->isEnabled(), s.name != "Pictures");
    // shotPath names where the screenshot is saved; the image is kept for inspection and not
    // compared.
    window.grab().save(shotPath("storage-prompt"));
}

void tst_StorageBrowserView::walksDownAndBackUpByCrumbs()
{
    AppState state;
    QWidget window;
    StorageBrowserView *view = openHome(state, window);
    StorageBrowserVM *vm = view->viewModel();
    // The scanning view is required only while measuring is still under way, since a fast walk may
    // already have ended by this line.
    QVERIFY(view->findChild<QWidget *>("scanningView")->isVisible() || !vm->isScanning());
    QTRY_VERIFY(!vm->isScanning());
    // Hidden entries are left out; the Home chip is highlighted.
    QCOMPARE(rowTexts(view->nodeList()), QStringList({"Downloads", "Documents", "Desktop"}));
    QVERIFY(view->findChild<QPushButton *>("shortcut_Home")->property("highlighted").toBool());
    const QString home = QFileInfo(m_home.path()).fileName();
    // 30500 is 3000 + 500 in Documents plus 20000 + 7000 in Downloads, leaving out the hidden
    // .secret and .cache and the loop.
    QCOMPARE(vm->currentTotal(), 30500 + lockedBytes());
    QCOMPARE(summaryOf(view), Platform::formatByteCount(vm->currentTotal()) + " in " + home);
    // At the root the trail is the home folder's name alone, in brackets because it is the current
    // level.
    QCOMPARE(crumbTexts(view), "[" + home + "]");
    QVERIFY(!view->findChild<QPushButton *>("back")->isEnabled());

    // A click on a folder's row steps into it; the link loop is left out and the unreadable
    // folder counts what can be read.
    const int downloads = rowNamed(view->nodeList(), "Downloads");
    // Clicks the row near its left edge, the same point clickRow uses.
    const QRect row = view->nodeList()->visualRect(view->nodeList()->model()->index(downloads, 0));
    QTest::mouseClick(view->nodeList()->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 30, row.center().y()));
    QTRY_VERIFY(vm->stack().size() == 2 && !vm->isScanning());
    // In size order the locked folder comes last, with 0 or 100 bytes, and the loop is absent.
    QCOMPARE(rowTexts(view->nodeList()), QStringList({"movie.MOV", "archive.tar.gz", "locked"}));
    QVERIFY(!view->findChild<QPushButton *>("shortcut_Home")->property("highlighted").toBool());
    QVERIFY(view->findChild<QPushButton *>("shortcut_Downloads")->property("highlighted").toBool());
    QCOMPARE(crumbTexts(view), home + ">[Downloads]");
    QVERIFY(view->findChild<QPushButton *>("back")->isEnabled());
    // A click on a file's row does nothing.
    const QRect fileRow = view->nodeList()->visualRect(view->nodeList()->model()->index(0, 0));
    QTest::mouseClick(view->nodeList()->viewport(), Qt::LeftButton, {},
                      QPoint(fileRow.left() + 30, fileRow.center().y()));
    // isScanning is still false right after the click, so no measuring was started for the file.
    QVERIFY(!vm->isScanning());
    QCOMPARE(buttonNames(view->nodeList(), 0), QStringList({"reveal", "trash"}));
    // A file row offers reveal and trash; a folder row offers add to the backup and organise as
    // well, ahead of those two.
    QCOMPARE(buttonNames(view->nodeList(), 2), QStringList({"add", "organise", "reveal", "trash"}));

    // Name order reorders the rows, not the breakdown.
    const auto breakdownBefore = view->breakdown()->entries().size();
    // Name order puts archive.tar.gz first, and the sort menu's text follows the order.
    vm->setSortOrder(StorageBrowserVM::SortOrder::name);
    QCOMPARE(rowTexts(view->nodeList()), QStringList({"archive.tar.gz", "locked", "movie.MOV"}));
    QCOMPARE(view->findChild<QToolButton *>("sortMenu")->text(), QString("Sort: Name"));
    // The breakdown's entry count is the same after the reorder, so sorting leaves the categories
    // as they were.
    QCOMPARE(view->breakdown()->entries().size(), breakdownBefore);
    window.grab().save(shotPath("storage-list"));

    // The crumb of the root goes back without measuring again.
    qobject_cast<QAbstractButton *>(view->crumbs().first())->click();
    // The root's level stays on the stack, so its crumb pops back at once, with no QTRY needed;
    // its rows return in name order, since the order set above still holds.
    QVERIFY(!vm->isScanning());
    QCOMPARE(vm->stack().size(), 1);
    QCOMPARE(rowTexts(view->nodeList()), QStringList({"Desktop", "Documents", "Downloads"}));
}

void tst_StorageBrowserView::theThreeModes()
{
    AppState state;
    QWidget window;
    StorageBrowserView *view = openHome(state, window);
    StorageBrowserVM *vm = view->viewModel();
    QTRY_VERIFY(!vm->isScanning());

    // Treemap mode keeps the breakdown shown and hides the sort menu.
    view->findChild<QPushButton *>("mode_Treemap")->click();
    QCOMPARE(vm->viewMode(), Mode::treemap);
    QVERIFY(view->treemap()->isVisible());
    QVERIFY(view->breakdown()->isVisible());
    QVERIFY(!view->findChild<QToolButton *>("sortMenu")->isVisible());
    QTRY_COMPARE(view->treemap()->tiles().size(), 2); // Desktop holds nothing
    // Tiles come in size order, so index 0 is Downloads, whose tip holds 27000 plus the locked
    // bytes, and index 1 is Documents.
    QCOMPARE(view->treemap()->tileTip(0), "Downloads — " + Platform::formatByteCount(27000 + lockedBytes()));
    window.grab().save(shotPath("storage-treemap"));
    // A folder's tile steps into it, and the level shows as a treemap again.
    const QRectF documents = view->treemap()->tiles().at(1).rect;
    // A click at the centre of Documents' tile steps in, as a folder's row does in the list.
    QTest::mouseClick(view->treemap(), Qt::LeftButton, {}, documents.center().toPoint());
    QTRY_VERIFY(vm->stack().size() == 2 && !vm->isScanning());
    QCOMPARE(vm->currentURL()->fileName(), QString("Documents"));
    QCOMPARE(vm->viewMode(), Mode::treemap);
    QVERIFY(view->treemap()->isVisible());

    view->findChild<QPushButton *>("mode_Largest Files")->click();
    QTRY_VERIFY(!vm->isLoadingLargest());
    // The largest files are searched through nested folders too: a.txt comes from Documents/notes,
    // and the hidden .secret is left out.
    QCOMPARE(rowTexts(view->largestList()), QStringList({"report.pdf", "a.txt"}));
    QCOMPARE(ViewTesting::labelText(view, "largestTitle"), QString("Top 2 largest files in Documents"));
    window.grab().save(shotPath("storage-largest"));
    // Back in this mode looks again, for the folder now shown.
    view->findChild<QPushButton *>("back")->click();
    // Back pops to the home level and stays in largest-files mode, which loads the list again for
    // home.
    QCOMPARE(vm->viewMode(), Mode::largest);
    QTRY_VERIFY(!vm->isLoadingLargest());
    QStringList all{"movie.MOV", "archive.tar.gz", "report.pdf", "a.txt"};
    // inside.bin appears only when the locked folder could be read.
    if (lockedBytes() > 0)
        all << "inside.bin";
    QCOMPARE(rowTexts(view->largestList()), all);

    // A new root returns to the list.
    view->findChild<QPushButton *>("shortcut_Desktop")->click();
    // The mode goes back to list at the moment of the click, before the new root's measuring ends.
    QCOMPARE(vm->viewMode(), Mode::list);
    QTRY_VERIFY(!vm->isScanning());
    // Desktop is empty, so the level shows the empty label and the breakdown is hidden.
    QVERIFY(view->findChild<QLabel *>("emptyLevel")->isVisible());
    QVERIFY(view->breakdown()->isHidden());
}

void tst_StorageBrowserView::moveToTheTrashAsksFirst_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("confirm");
    // Each row picks the list whose trash button is pressed and whether the scripted confirmation
    // accepts.
    QTest::newRow("a row, confirmed") << "List" << true;
    QTest::newRow("a row, cancelled") << "List" << false;
    QTest::newRow("a largest file, confirmed") << "Largest Files" << true;
    QTest::newRow("a largest file, cancelled") << "Largest Files" << false;
}

void tst_StorageBrowserView::moveToTheTrashAsksFirst()
{
    QFETCH(QString, mode);
    QFETCH(bool, confirm);
    AppState state;
    AppPlatform::ScopedScriptedDialogs dialogs;
    // Answer 0 picks the dialog's first choice, "Move to Trash"; an empty optional answers as a
    // cancel.
    dialogs->confirmationAnswers << (confirm ? std::optional<int>(0) : std::nullopt);
    QWidget window;
    StorageBrowserView *view = openHome(state, window);
    StorageBrowserVM *vm = view->viewModel();
    QTRY_VERIFY(!vm->isScanning());
    // The centre of the first row steps into Downloads, the largest folder at home, where
    // movie.MOV lives.
    QTest::mouseClick(view->nodeList()->viewport(), Qt::LeftButton, {},
                      view->nodeList()->visualRect(view->nodeList()->model()->index(0, 0)).center());
    QTRY_VERIFY(vm->stack().size() == 2 && !vm->isScanning());
    QListView *list = view->nodeList();
    // The two delegates name their trash buttons separately, so the button name changes along with
    // the list.
    QString trashButton = StorageNodeRowDelegate::trashButton();
    if (mode == "Largest Files") {
        view->findChild<QPushButton *>("mode_Largest Files")->click();
        QTRY_VERIFY(!vm->isLoadingLargest());
        list = view->largestList();
        trashButton = LargestFileRowDelegate::trashButton();
    }
    QVERIFY(clickRowButton(list, rowNamed(list, "movie.MOV"), trashButton));
    // Exactly one confirmation is asked for, whether it is accepted or not.
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    QCOMPARE(dialogs->confirmationRequests.first().title, QString("Move \"movie.MOV\" to Trash?"));
    QCOMPARE(dialogs->confirmationRequests.first().choices, QStringList({"Move to Trash"}));
    // The pending delete is cleared right after the answer in both cases; the move itself may
    // still be running, which the next QTRY waits for.
    QVERIFY(!vm->pendingDelete());
    QTRY_VERIFY(!vm->isMoving());
    QTRY_VERIFY(!vm->isScanning());
    // The files/ and info/ folders under the data home's Trash follow the freedesktop trash
    // layout: the file moves into files/ and a .trashinfo record of it is written to info/.
    const QString trashed = m_home.dataHome() + "/Trash/files/movie.MOV";
    QCOMPARE(QFile::exists(trashed), confirm);
    QCOMPARE(QFile::exists(m_home.filePath("Downloads/movie.MOV")), !confirm);
    QCOMPARE(QFile::exists(m_home.dataHome() + "/Trash/info/movie.MOV.trashinfo"), confirm);
    QCOMPARE(rowTexts(view->nodeList()).contains("movie.MOV"), !confirm);
    // The largest list holds rows only in the largest-files cases; in a list case it was never
    // filled, so it lacks movie.MOV either way.
    QCOMPARE(rowTexts(view->largestList()).contains("movie.MOV"), !confirm && mode == "Largest Files");
    // The move measures Downloads again without stepping out of it.
    QCOMPARE(vm->stack().size(), 2);
}

void tst_StorageBrowserView::addsAFolderToTheBackup()
{
    AppState state;
    QWidget window;
    StorageBrowserView *view = openHome(state, window);
    QTRY_VERIFY(!view->viewModel()->isScanning());
    // Documents is backed up already (a recommended folder that is on); Downloads is not.
    for (const QString name : {"Documents", "Downloads", "Downloads"})
        QVERIFY(
            clickRowButton(view->nodeList(), rowNamed(view->nodeList(), name), StorageNodeRowDelegate::addButton()));
    // Read back from the file the tool shares, once its writer has saved: once, however often it
    // was asked.
    QTRY_VERIFY(!state.isSavingSettings());
    const AppConfiguration stored = BackupConfigStore(m_home.sorvaneDataFolder()).load();
    // One custom source: Documents added nothing, and the second Downloads request was a
    // duplicate.
    QCOMPARE(stored.customSources.size(), 1);
    QCOMPARE(stored.customSources.first().url, QUrl::fromLocalFile(m_home.filePath("Downloads")));
}

void tst_StorageBrowserView::revealShowsTheItem_data()
{
    QTest::addColumn<bool>("canOpen");
    QTest::newRow("file browser") << true;
    QTest::newRow("no file browser") << false;
}

// A row shows its item in the file browser; where nothing can, the notice the backup screens
// give says so.
void tst_StorageBrowserView::revealShowsTheItem()
{
    QFETCH(bool, canOpen);
    AppPlatform::ScopedRecordingOpener opener;
    // canOpen decides whether the recording opener reports success; revealedPaths records each
    // request either way.
    opener->canOpen = canOpen;
    AppState state;
    QWidget window;
    StorageBrowserView *view = openHome(state, window);
    QTRY_VERIFY(!view->viewModel()->isScanning());
    QVERIFY(clickRowButton(view->nodeList(), rowNamed(view->nodeList(), "Documents"),
                           StorageNodeRowDelegate::revealButton()));
    const QString documents = QDir::cleanPath(m_home.filePath("Documents"));
    // The path is compared cleaned, the form the opener is given, in both cases.
    QCOMPARE(opener->revealedPaths, QStringList{documents});
    // On failure the notice is a QMessageBox inside the window, found by its object name; on
    // success no notice is created.
    auto *notice = window.findChild<QMessageBox *>("openFailure");
    QCOMPARE(notice != nullptr, !canOpen);
    if (notice) {
        QCOMPARE(notice->text(), QStringLiteral("The folder could not be opened."));
        QCOMPARE(notice->informativeText(), "No file browser could show \"" + documents + "\".");
    }
}

void tst_StorageBrowserView::handsAFolderToTheOrganiser()
{
    AppState state;
    // Opened on the storage browser first, so the switch to the organiser screen can be seen.
    state.navigator()->open(Screen::storageBrowser);
    // Each folderHandedOver carries the target screen and then the folder's URL.
    QSignalSpy handed(state.navigator(), &Navigator::folderHandedOver);
    QWidget window;
    StorageBrowserView *view = openHome(state, window);
    QTRY_VERIFY(!view->viewModel()->isScanning());
    // A row hands its own folder, not the current one.
    QVERIFY(clickRowButton(view->nodeList(), rowNamed(view->nodeList(), "Downloads"),
                           StorageNodeRowDelegate::organiseButton()));
    // Handing a folder over also selects the organiser screen.
    QCOMPARE(state.selectedScreen(), std::optional(Screen::organizer));
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.first().at(0).value<Screen>(), Screen::organizer);
    QCOMPARE(handed.first().at(1).toUrl(), QUrl::fromLocalFile(m_home.filePath("Downloads")));

    // The header's Organise hands the current folder.
    state.navigator()->open(Screen::storageBrowser);
    // Back on the storage browser, the header's button hands over the current root, the home
    // folder, not any row's folder.
    view->findChild<QPushButton *>("organise")->click();
    QCOMPARE(handed.size(), 2);
    QCOMPARE(handed.last().at(1).toUrl(), QUrl::fromLocalFile(QDir::cleanPath(m_home.path())));
}

void tst_StorageBrowserView::choosingAFolder()
{
    AppState state;
    AppPlatform::ScopedScriptedDialogs dialogs;
    QWidget window;
    StorageBrowserView *view = openHome(state, window);
    QTRY_VERIFY(!view->viewModel()->isScanning());
    // Cancelled: nothing changes.
    view->findChild<QPushButton *>("chooseFolder")->click();
    // With no answer queued, the open dialog returns nothing, which counts as a cancel, and the
    // stack stays at the home root.
    QCOMPARE(dialogs->openRequests.size(), 1);
    QCOMPARE(dialogs->openRequests.first().message, QString("Choose a folder to inspect."));
    QCOMPARE(dialogs->openRequests.first().prompt, QString("Browse"));
    QVERIFY(!dialogs->openRequests.first().canChooseFiles);
    QCOMPARE(view->viewModel()->stack().size(), 1);
    // The next open request answers with Documents, which becomes a new root.
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_home.filePath("Documents"))};
    view->findChild<QPushButton *>("chooseFolder")->click();
    QTRY_VERIFY(!view->viewModel()->isScanning());
    QCOMPARE(view->viewModel()->currentURL(), QUrl::fromLocalFile(m_home.filePath("Documents")));
    // Size order puts report.pdf, 3000 bytes, before notes, 500; .secret is hidden.
    QCOMPARE(rowTexts(view->nodeList()), QStringList({"report.pdf", "notes"}));
}

// The shortcut chips stay where they are from before a folder is chosen, through its measuring,
// to its level and the measuring of a new root: a second quick click lands where the first did.
// The controls for the folder stand on the title row beside "Choose Folder" where it is wide
// enough, below it where it is not.
void tst_StorageBrowserView::nothingMovesWhileMeasuring_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("beside");
    QTest::newRow("wide") << 1100 << true;
    QTest::newRow("narrow") << 560 << false;
}

void tst_StorageBrowserView::nothingMovesWhileMeasuring()
{
    QFETCH(int, width);
    QFETCH(bool, beside);
    // One promise for each level requested; each stays unfinished until finish() so the view can
    // be looked at while measuring.
    QList<std::shared_ptr<QPromise<QList<FolderSizeNode>>>> held;
    AppState state;
    QWidget window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    QVERIFY(ViewTesting::testListModels(view) > 0);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->viewModel()->setLevelProvider([&](const QUrl &url) {
        auto promise = std::make_shared<QPromise<QList<FolderSizeNode>>>();
        promise->start();
        // The level is read at once and added as the result, but the promise is not finished, so
        // its future does not complete until finish() is called.
        promise->addResult(FolderSizeService::scanLevel(url));
        held << promise;
        return promise->future();
    });
    window.resize(width, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Window-relative rectangles of every shortcut chip in order, so a shift or resize of any chip
    // shows as a change.
    const auto chips = [&] {
        QList<QRect> out;
        for (const auto &s : StorageShortcutBar::shortcuts()) {
            auto *chip = view->findChild<QPushButton *>("shortcut_" + s.name);
            out << QRect(chip->mapTo(&window, QPoint(0, 0)), chip->size());
        }
        return out;
    };
    // Finishes only the latest request, the one the view is waiting on, then waits for measuring
    // to end.
    const auto finish = [&] {
        held.last()->finish();
        QTRY_VERIFY(!view->viewModel()->isScanning());
    };
    // Taken before any folder is chosen, as the baseline for every later stage.
    const QList<QRect> before = chips();
    view->findChild<QPushButton *>("shortcut_Home")->click();
    QVERIFY(view->findChild<QWidget *>("scanningView")->isVisible());
    QCOMPARE(chips(), before);
    finish();
    QCOMPARE(chips(), before);
    auto *controls = view->findChild<QWidget *>("headerControls");
    auto *choose = view->findChild<QWidget *>("chooseFolder");
    QVERIFY(controls->isVisible());
    const QRect controlsAt(controls->mapTo(&window, QPoint(0, 0)), controls->size());
    const QRect chooseAt(choose->mapTo(&window, QPoint(0, 0)), choose->size());
    // Wide windows put the controls left of Choose Folder, on its centre line; narrow ones put
    // them below it, right-aligned with it.
    if (beside) {
        QCOMPARE(controlsAt.center().y(), chooseAt.center().y());
        QVERIFY(controlsAt.right() < chooseAt.left());
    } else {
        QVERIFY(controlsAt.top() > chooseAt.bottom());
        QCOMPARE(controlsAt.right(), chooseAt.right());
    }
    QVERIFY(window.rect().contains(controlsAt));
    // The view picker keeps a width of 260 at either window width.
    QCOMPARE(view->findChild<QWidget *>("viewPicker")->width(), 260);
    // A second root, measured with its promise held open, is checked the same way.
    view->findChild<QPushButton *>("shortcut_Documents")->click();
    QVERIFY(view->findChild<QWidget *>("scanningView")->isVisible());
    QCOMPARE(chips(), before);
    finish();
    QCOMPARE(chips(), before);
}

// A row steps in once for a left click, never for a right click, also where one click activates
// an item; the keyboard steps in with Return.
void tst_StorageBrowserView::aRowStepsInOnce_data()
{
    QTest::addColumn<bool>("oneClickStyle");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("steps");
    // Each way of stepping in runs with and without OneClickStyle, six rows in all.
    for (const bool oneClick : {false, true}) {
        const QByteArray style = oneClick ? "one click activates: " : "double click activates: ";
        QTest::newRow(style + "left click") << oneClick << "left" << 1;
        QTest::newRow(style + "right click") << oneClick << "right" << 0;
        QTest::newRow(style + "Return") << oneClick << "return" << 1;
    }
}

void tst_StorageBrowserView::aRowStepsInOnce()
{
    QFETCH(bool, oneClickStyle);
    QFETCH(QString, how);
    QFETCH(int, steps);
    // Made before the window that uses them, so that they outlive it: the window asks its style
    // for a palette as it closes.
    CountedLevels levels;
    OneClickStyle style;
    AppState state;
    QWidget window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    QVERIFY(ViewTesting::testListModels(view) > 0);
    (new QVBoxLayout(&window))->addWidget(view);
    // std::ref keeps the count in this object; passing levels by value would hand over a copy,
    // whose count the test could not read.
    view->viewModel()->setLevelProvider(std::ref(levels));
    // Only the list gets the style, since that is where rows are clicked.
    if (oneClickStyle)
        view->nodeList()->setStyle(&style);
    window.resize(900, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view->findChild<QPushButton *>("shortcut_Home")->click();
    QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 1);
    const int documents = rowNamed(view->nodeList(), "Documents");
    // Return needs the list to have focus and Documents as its current index; the click cases go
    // through clickRow.
    if (how == "return") {
        view->nodeList()->setFocus();
        view->nodeList()->setCurrentIndex(view->nodeList()->model()->index(documents, 0));
        QTest::keyClick(view->nodeList(), Qt::Key_Return);
    } else {
        clickRow(view->nodeList(), documents, how == "left" ? Qt::LeftButton : Qt::RightButton);
    }
    QTRY_VERIFY(!view->viewModel()->isScanning());
    // Lets any second activation queued by the same click or key run before the counts are read.
    QCoreApplication::processEvents();
    // One measuring for Home plus one per step; the stack size says the same from the view model's
    // side.
    QCOMPARE(levels.calls, 1 + steps);
    QCOMPARE(int(view->viewModel()->stack().size()), 1 + steps);
}

// The second click of a double-click on a folder's row lands on the level the first click opened,
// on the row now under the pointer: it is no step of its own. A click after the double-click
// interval steps in.
void tst_StorageBrowserView::theSecondClickOfADoubleClick_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("levels");
    for (const char *where : {"list", "treemap"}) {
        // An interval of 1000000 ms keeps the second click inside the double-click interval, so it
        // adds no step and the stack ends at 2; an interval of 0 makes every click separate, so it
        // ends at 3.
        QTest::addRow("%s: within the interval", where) << where << 1000000 << 2;
        QTest::addRow("%s: after it", where) << where << 0 << 3;
    }
}

void tst_StorageBrowserView::theSecondClickOfADoubleClick()
{
    QFETCH(QString, where);
    QFETCH(int, interval);
    QFETCH(int, levels);
    const int saved = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
    // The interval is shared by the whole application, so the guard puts it back even when a check
    // returns early.
    const auto restore = qScopeGuard([saved] { QGuiApplication::styleHints()->setMouseDoubleClickInterval(saved); });
    CountedLevels counted;
    AppState state;
    QWidget window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    QVERIFY(ViewTesting::testListModels(view) > 0);
    (new QVBoxLayout(&window))->addWidget(view);
    view->viewModel()->setLevelProvider(std::ref(counted));
    window.resize(900, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (where == "list") {
        // Documents is the second row at home, and its folder notes the second row inside it.
        view->findChild<QPushButton *>("shortcut_Home")->click();
        QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 1);
        // By size, Documents follows Downloads at home and notes follows report.pdf inside
        // Documents, so row 1 under the pointer is a folder both times.
        QCOMPARE(rowNamed(view->nodeList(), "Documents"), 1);
        clickRow(view->nodeList(), 1);
        QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 2);
        QCOMPARE(rowNamed(view->nodeList(), "notes"), 1);
        // The same point as the first click, now over notes on the new level.
        clickRow(view->nodeList(), 1);
    } else {
        // Deep fills most of Documents, and its one folder Level2 all of Deep: the second click
        // lands on Level2's tile.
        QVERIFY(TestFiles::write(m_home.filePath("Documents/Deep/Level2/big.bin"), QByteArray(40000, 'b')));
        // Deep/Level2/big.bin makes Deep 40000 of Documents' 43500 bytes, so Deep's tile comes
        // first.
        view->findChild<QPushButton *>("shortcut_Documents")->click();
        QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 1);
        view->findChild<QPushButton *>("mode_Treemap")->click();
        TreemapView *treemap = view->treemap();
        QVERIFY(treemap->isVisible());
        const QList<TreemapLayout::Tile> &tiles = treemap->tiles();
        QVERIFY(!tiles.isEmpty());
        QCOMPARE(treemap->nodes().at(tiles.first().node).name, QString("Deep"));
        // The point is kept so the second click lands at the same place on the next level.
        const QPoint at = tiles.first().rect.center().toPoint();
        QTest::mouseClick(treemap, Qt::LeftButton, {}, at);
        QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 2);
        QTRY_VERIFY(treemap->isVisible());
        // After the step, the same point falls on Level2's tile, the only child of Deep.
        QCOMPARE(treemap->nodes().at(treemap->tiles().at(treemap->tileAt(at)).node).name, QString("Level2"));
        QTest::mouseClick(treemap, Qt::LeftButton, {}, at);
    }
    QTRY_VERIFY(!view->viewModel()->isScanning());
    // Gives a late activation the chance to run before the stack is counted.
    QCoreApplication::processEvents();
    QCOMPARE(int(view->viewModel()->stack().size()), levels);
}

// The view picker stays under the pointer: switching the mode (which hides the sort menu), the
// order (which changes the menu's text) and a level long enough to scroll move nothing on the
// title row.
void tst_StorageBrowserView::titleRowControlsStayPut()
{
    // Forty files of 10 to 49 bytes in Documents/many make a level long enough to scroll.
    for (int i = 0; i < 40; ++i)
        QVERIFY(
            TestFiles::write(m_home.filePath(QString("Documents/many/file-%1.txt").arg(i)), QByteArray(10 + i, 'f')));
    AppState state;
    QWidget window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view->findChild<QPushButton *>("shortcut_Documents")->click();
    QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 1);
    auto *picker = view->findChild<QWidget *>("viewPicker");
    auto *choose = view->findChild<QWidget *>("chooseFolder");
    // Read once the change has been laid out in full.
    const auto placeOf = [&](QWidget *w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
    // Every position is read after the posted events are delivered, so a layout change still
    // queued cannot hide a shift.
    QVERIFY(ViewTesting::postedEventsDelivered());
    const QRect pickerAt = placeOf(picker);
    const QRect chooseAt = placeOf(choose);
    // Each step's name goes to the checks, so a failure says which change moved the title row.
    const auto same = [&](const char *step) {
        QVERIFY2(ViewTesting::postedEventsDelivered(), step);
        QVERIFY2(placeOf(picker) == pickerAt && placeOf(choose) == chooseAt, step);
    };
    view->findChild<QPushButton *>("mode_Treemap")->click();
    same("treemap");
    view->findChild<QPushButton *>("mode_Largest Files")->click();
    QTRY_VERIFY(!view->viewModel()->isLoadingLargest());
    same("largest files");
    view->findChild<QPushButton *>("mode_List")->click();
    same("list");
    view->viewModel()->setSortOrder(StorageBrowserVM::SortOrder::name);
    same("sorted by name");
    view->viewModel()->setSortOrder(StorageBrowserVM::SortOrder::size);
    // The 'many' node is found in the view model's current level and stepped into directly, not by
    // a click.
    const QList<FolderSizeNode> nodes = view->viewModel()->currentNodes();
    const auto many =
        std::find_if(nodes.cbegin(), nodes.cend(), [](const FolderSizeNode &n) { return n.name == "many"; });
    QVERIFY(many != nodes.cend());
    view->viewModel()->drillIn(*many);
    QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 2);
    // The list being taller than the window proves the level scrolls; the title row must still not
    // move.
    QVERIFY2(view->nodeList()->height() > window.height(), "the level is longer than the window");
    same("a level that scrolls");
}

// Before a folder is chosen the summary has the title row to itself, beside "Choose Folder": the
// hidden controls keep no room there.
void tst_StorageBrowserView::tabFollowsTheTitleRowAsItStands_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("stops");
    // At 1200 wide the controls share the title row and come before Choose Folder, then the first
    // shortcut.
    QTest::newRow("one row") << 1200
                             << QStringList{"mode_List", "sortMenu", "organise", "chooseFolder", "shortcut_Home"};
    // At 700 the controls drop below the shortcuts, so Tab meets Choose Folder and the four
    // enabled shortcuts first (the disabled Pictures chip is skipped), then the controls, then the
    // node list.
    QTest::newRow("controls under the shortcuts")
        << 700
        << QStringList{"chooseFolder", "shortcut_Home", "shortcut_Documents", "shortcut_Desktop", "shortcut_Downloads",
                       "mode_List",    "sortMenu",      "organise",           "nodeList"};
}

// Tab takes the controls of the title row in the order they read: left to right on one row;
// "Choose Folder" first where it stands alone on the title's line, the others after the
// shortcuts they stand below.
void tst_StorageBrowserView::tabFollowsTheTitleRowAsItStands()
{
    QFETCH(int, width);
    QFETCH(QStringList, stops);
    AppState state;
    QWidget window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(width, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->findChild<QPushButton *>("shortcut_Documents")->click();
    QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 1);
    QVERIFY(ViewTesting::postedEventsDelivered());
    auto *page = view->findChild<QScrollArea *>();
    // Focus starts on the page's scroll area, so the first Tab lands on the first control in
    // order.
    page->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < stops.size(); ++i) {
        // Each Tab goes from whatever holds focus, and the object name of the new holder is
        // recorded, one for each expected stop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(reached, stops);
}

void tst_StorageBrowserView::firstSummaryIsWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("desktopFont");
    // The detail column of a 1200-point window beside the sidebar.
    QTest::newRow("beside the sidebar") << 940 << 0.0;
    // The detail column of the smallest window, under a large desktop font.
    QTest::newRow("smallest window, large font") << 620 << 16.0;
    QTest::newRow("smallest window") << 620 << 0.0;
}

// The sentence that stands for the folder before one is chosen is read whole: on more lines
// where it must, never cut in its middle; and the shortcuts follow it closely, with no room
// kept for the controls of a folder not chosen yet.
void tst_StorageBrowserView::firstSummaryIsWhole()
{
    QFETCH(int, width);
    QFETCH(qreal, desktopFont);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    AppState state;
    QWidget window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(width, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(ViewTesting::postedEventsDelivered());
    auto *summary = view->findChild<ElidedLabel *>("summary");
    // shownText may wrap onto several lines; with the breaks turned back into spaces it must equal
    // the whole sentence, so nothing was elided.
    QCOMPARE(summary->shownText().replace(u'\n', u' '), QString("Navigate any folder to see what's taking up space."));
    // The label is at least as tall as its text needs at its width, so no wrapped line is cut off.
    QVERIFY(summary->height() >= summary->heightForWidth(summary->width()));
    const auto *chips = view->findChild<QWidget *>("shortcutBar");
    // The distance from the summary's bottom to the shortcut bar's top, in window coordinates; at
    // most 24 shows that no hidden control row keeps room between them.
    const int gap = chips->mapTo(&window, QPoint(0, 0)).y() - summary->mapTo(&window, QPoint(0, summary->height())).y();
    QVERIFY2(gap <= 24, qPrintable(QString::number(gap)));
}

// A click on a row gives the list the keys: Down moves along its rows, and Return steps into the
// folder; after a step the new level has them.
void tst_StorageBrowserView::aClickGivesTheListTheKeys()
{
    AppState state;
    QWidget window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(900, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window is made active so that the click can give the list keyboard focus.
    QApplication::setActiveWindow(&window);
    view->findChild<QPushButton *>("shortcut_Documents")->click();
    QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 1);
    QListView *list = view->nodeList();
    QCOMPARE(rowTexts(list), QStringList({"report.pdf", "notes"}));
    clickRow(list, 0); // a file: nothing opens
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(list->currentIndex().row(), 0);
    // Keys go to whatever holds focus, so Down moving the current row to 1 proves the list holds
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 2);
    // Focus returns to the list after the level changes, and its current index is the first row of
    // notes.
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(rowTexts(list), QStringList({"a.txt"}));
    QCOMPARE(list->currentIndex().row(), 0);
}

// The treemap's rounded area has no fill of its own, so an empty level shows the screen inside a
// faint white outline, the same in either appearance.
void tst_StorageBrowserView::treemapAreaIsOutlinedNotFilled_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void tst_StorageBrowserView::treemapAreaIsOutlinedNotFilled()
{
    QFETCH(bool, dark);
    ViewTesting::ScopedAppearance appearance(dark);
    TreemapView treemap;
    // No nodes and a total of 0, so only the empty area is drawn.
    treemap.setNodes({}, 0);
    treemap.resize(300, TreemapView::kHeight);
    // The colour the treemap is rendered over; any fill of its own would change the middle pixel.
    const QColor screen(40, 120, 200);
    QImage image(treemap.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(screen);
    treemap.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The middle of the area keeps the screen colour exactly.
    QCOMPARE(image.pixelColor(150, TreemapView::kHeight / 2), screen);
    const QColor edge = image.pixelColor(150, 0);
    // The top edge: the faint white laid over the screen, half a pixel of it on either side.
    QVERIFY2(edge.red() > screen.red() && edge.green() > screen.green() && edge.blue() > screen.blue(),
             qPrintable(edge.name()));
    // The top edge is brighter in every channel, but by less than 24 in red, which keeps the
    // outline faint.
    QVERIFY2(edge.red() - screen.red() < 24, qPrintable(edge.name()));
}

void tst_StorageBrowserView::sortMenuArrowStandsBesideItsText_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The sort menu's arrow follows its text on the same line, centred with it, apart from it.
void tst_StorageBrowserView::sortMenuArrowStandsBesideItsText()
{
    QFETCH(bool, dark);
    ViewTesting::ScopedAppearance appearance(dark);
    AppState state;
    QWidget window;
    StorageBrowserView *view = openHome(state, window);
    QTRY_VERIFY(!view->viewModel()->isScanning());
    auto *sort = view->findChild<QToolButton *>("sortMenu");
    QVERIFY(sort && sort->isVisible());
    const QColor screen(40, 120, 200);
    // The button is rendered over a known blue, so ink can be told from background by its distance
    // from that colour.
    QImage image(sort->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(screen);
    sort->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.save(shotPath(dark ? "storage-sort-menu-dark" : "storage-sort-menu"));

    // The columns that hold ink, and the rows each stretch of them holds it in.
    const auto ink = [&](int x, int y) {
        // A pixel counts as ink when its summed channel distance from the screen colour is above
        // 90.
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - screen.red()) + std::abs(c.green() - screen.green())
                   + std::abs(c.blue() - screen.blue())
               > 90;
    };
    const auto inked = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (ink(x, y))
                return true;
        return false;
    };
    const auto rowsOf = [&](int from, int to) { // the first and last inked row of columns from..to
        int top = image.height(), bottom = -1;
        for (int x = from; x <= to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (ink(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::make_pair(top, bottom);
    };
    // Scanning from the right, the first inked column found is the arrow's right edge; the inked
    // columns joined to its left make up the arrow.
    int arrowRight = image.width() - 1;
    while (arrowRight >= 0 && !inked(arrowRight))
        --arrowRight;
    int arrowLeft = arrowRight;
    while (arrowLeft > 0 && inked(arrowLeft - 1))
        --arrowLeft;
    // Past the blank gap, the next inked column is the end of the text.
    int textRight = arrowLeft - 1;
    while (textRight >= 0 && !inked(textRight))
        --textRight;
    // Both the arrow and the text must be found, with at least one blank column between them.
    QVERIFY2(arrowRight > 0 && textRight > 0 && textRight < arrowLeft - 1, "no arrow apart from the text");
    const auto [arrowTop, arrowBottom] = rowsOf(arrowLeft, arrowRight);
    // The last seven columns of the text, the end of "Size" under the default order, give its
    // vertical extent.
    const auto [textTop, textBottom] = rowsOf(textRight - 6, textRight); // the end of "Size"
    const double arrowMiddle = (arrowTop + arrowBottom) / 2.0;
    const double textMiddle = (textTop + textBottom) / 2.0;
    // The middles of the arrow and the text may differ by at most 2 pixels.
    QVERIFY2(
        std::abs(arrowMiddle - textMiddle) <= 2.0,
        qPrintable(
            QString("arrow rows %1-%2, text rows %3-%4").arg(arrowTop).arg(arrowBottom).arg(textTop).arg(textBottom)));
    QVERIFY2(arrowBottom - arrowTop <= textBottom - textTop, "the arrow is no taller than the text");
}

QTEST_MAIN(tst_StorageBrowserView)
#include "tst_StorageBrowserView.moc"
