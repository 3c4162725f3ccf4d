#include "Components/DialogProvider.h"
#include "State/AppState.h"
#include "State/Navigator.h"
#include "Views/Storage/LargestFileRowDelegate.h"
#include "Views/Storage/StorageBrowserVM.h"
#include "Views/Storage/StorageBrowserView.h"
#include "Views/Storage/StorageNodeRowDelegate.h"

#include "../../ViewTesting.h"
#include "TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using ViewTesting::rowNamed;
using ViewTesting::rowTexts;
using ViewTesting::shotPath;
using Mode = StorageBrowserVM::ViewMode;

// The storage browser and its largest files from the keyboard alone: every row action, Back and
// the crumbs, the usual keys for a row (Delete, the menu key, Shift+F10) and for going up
// (Backspace, Alt+Up, Alt+Left), and a row that plainly shows it has the keys.
class tst_StorageBrowserKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tabReachesTheCrumbsAndBack();
    void rowActionsFromTheKeys_data();
    void rowActionsFromTheKeys();
    void upOneLevel_data();
    void upOneLevel();
    void aCrumbPressedKeepsTheKeysOnTheScreen();
    void theRowWithTheKeysIsRinged_data();
    void theRowWithTheKeysIsRinged();
    void deleteOfAFileAnotherProgramMoved();
    void theKeysStayOnTheListAfterAMove_data();
    void theKeysStayOnTheListAfterAMove();
    void theKeysComeBackWhenTheWindowIsActiveAgain_data();
    void theKeysComeBackWhenTheWindowIsActiveAgain();

    void cleanup();

private:
    // The browser in this case's active window, walked down to Home ▸ Downloads, with the keys
    // on the list of `mode`; every question it asks is answered "Move to Trash".
    StorageBrowserView *open(Mode mode = Mode::list);
    static QListView *listOf(StorageBrowserView *view, Mode mode);
    static QMenu *openMenu();

    TestHome m_home;
    // One of each per case, made by init() and gone with cleanup().
    std::unique_ptr<AppPlatform::ScopedScriptedDialogs> m_dialogs;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
};

// Home: Documents (report.pdf 3000), Downloads (movie.MOV 20000, archive.tar.gz 7000, Old/x.bin
// 10), an empty Desktop.
void tst_StorageBrowserKeys::init()
{
    ViewTesting::forgetConfiguration(m_home);
    for (const char *name : {"Documents", "Downloads", "Desktop"})
        QDir(m_home.filePath(name)).removeRecursively();
    QDir(m_home.dataHome() + "/Trash").removeRecursively();
    QVERIFY(TestFiles::write(m_home.filePath("Documents/report.pdf"), QByteArray(3000, 'r')));
    QVERIFY(TestFiles::write(m_home.filePath("Downloads/movie.MOV"), QByteArray(20000, 'm')));
    QVERIFY(TestFiles::write(m_home.filePath("Downloads/archive.tar.gz"), QByteArray(7000, 'z')));
    QVERIFY(TestFiles::write(m_home.filePath("Downloads/Old/x.bin"), QByteArray(10, 'x')));
    QVERIFY(TestFiles::makeDir(m_home.filePath("Desktop")));
    m_dialogs = std::make_unique<AppPlatform::ScopedScriptedDialogs>();
    (*m_dialogs)->confirmationAnswers << std::optional<int>(0);
    m_state = std::make_unique<AppState>();
    m_window = std::make_unique<QWidget>();
}

void tst_StorageBrowserKeys::cleanup()
{
    m_window.reset();
    m_state.reset();
    m_dialogs.reset();
}

StorageBrowserView *tst_StorageBrowserKeys::open(Mode mode)
{
    QWidget &window = *m_window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(*m_state), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(900, 800);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    StorageBrowserVM *vm = view->viewModel();
    view->findChild<QPushButton *>("shortcut_Home")->click();
    if (!QTest::qWaitFor([&] { return !vm->isScanning() && vm->stack().size() == 1; }))
        return nullptr;
    view->nodeList()->setFocus(Qt::TabFocusReason);
    view->nodeList()->setCurrentIndex(view->nodeList()->model()->index(rowNamed(view->nodeList(), "Downloads"), 0));
    QTest::keyClick(view->nodeList(), Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return !vm->isScanning() && vm->stack().size() == 2; }))
        return nullptr;
    if (mode != Mode::list) {
        vm->setViewMode(mode);
        if (!QTest::qWaitFor([&] { return !vm->isLoadingLargest() && !vm->largestFiles().isEmpty(); }))
            return nullptr;
    }
    QListView *list = listOf(view, mode);
    list->setFocus(Qt::TabFocusReason);
    if (!list->currentIndex().isValid())
        list->setCurrentIndex(list->model()->index(0, 0));
    return view;
}

QListView *tst_StorageBrowserKeys::listOf(StorageBrowserView *view, Mode mode)
{
    return mode == Mode::largest ? view->largestList() : view->nodeList();
}

QMenu *tst_StorageBrowserKeys::openMenu()
{
    QMenu *menu = nullptr;
    (void)QTest::qWaitFor([&] { // no menu: the caller sees none
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    });
    return menu;
}

// Tab goes through the screen in the order it shows: the shortcuts, the crumbs that can be
// pressed, Back, then the list.
void tst_StorageBrowserKeys::tabReachesTheCrumbsAndBack()
{
    StorageBrowserView *view = open();
    QVERIFY(view);
    // Pictures, after Downloads, is missing, so its shortcut is off and Tab passes it by.
    QWidget *at = view->findChild<QPushButton *>("shortcut_Downloads");
    at->setFocus(Qt::TabFocusReason);
    QStringList stops;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        QVERIFY(at);
        stops << (at->property("crumbName").isValid() ? "crumb " + at->property("crumbName").toString()
                                                      : at->objectName());
    }
    QCOMPARE(stops, QStringList({"crumb " + QFileInfo(m_home.path()).fileName(), "back", "nodeList"}));
}

void tst_StorageBrowserKeys::rowActionsFromTheKeys_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("key");         // "Menu", "Shift+F10" or "Delete"
    QTest::addColumn<QStringList>("offered"); // the menu's entries; empty: no menu
    QTest::addColumn<QString>("chosen");      // the entry taken

    const QStringList folder{"Add to Backup Sources", "Organise this folder", "Reveal in Finder", "Move to Trash"};
    const QStringList file{"Reveal in Finder", "Move to Trash"};
    QTest::newRow("a folder's menu, by the menu key: added to the backup")
        << Mode::list << "Old"
        << "Menu" << folder << "Add to Backup Sources";
    QTest::newRow("a folder's menu, by Shift+F10: organised") << Mode::list << "Old"
                                                              << "Shift+F10" << folder << "Organise this folder";
    QTest::newRow("a file's menu: moved to the Trash") << Mode::list << "movie.MOV"
                                                       << "Menu" << file << "Move to Trash";
    QTest::newRow("Delete on a file") << Mode::list << "movie.MOV"
                                      << "Delete" << QStringList{} << "Move to Trash";
    QTest::newRow("Delete on a folder") << Mode::list << "Old"
                                        << "Delete" << QStringList{} << "Move to Trash";
    QTest::newRow("a largest file's menu") << Mode::largest << "archive.tar.gz"
                                           << "Shift+F10" << file << "Move to Trash";
    QTest::newRow("Delete on a largest file") << Mode::largest << "movie.MOV"
                                              << "Delete" << QStringList{} << "Move to Trash";
}

void tst_StorageBrowserKeys::rowActionsFromTheKeys()
{
    QFETCH(Mode, mode);
    QFETCH(QString, row);
    QFETCH(QString, key);
    QFETCH(QStringList, offered);
    QFETCH(QString, chosen);
    StorageBrowserView *view = open(mode);
    QVERIFY(view);
    QListView *list = listOf(view, mode);
    list->setCurrentIndex(list->model()->index(rowNamed(list, row), 0));
    QVERIFY(list->hasFocus());

    if (key == "Delete") {
        QTest::keyClick(list, Qt::Key_Delete);
    } else {
        if (key == "Menu")
            QTest::keyClick(list, Qt::Key_Menu);
        else
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        QMenu *menu = openMenu();
        QVERIFY(menu);
        QStringList entries;
        QAction *take = nullptr;
        for (QAction *action : menu->actions()) {
            entries << action->text();
            if (action->text() == chosen)
                take = action;
        }
        QCOMPARE(entries, offered);
        // Chosen from the keys too: down to the entry, then Return.
        for (qsizetype i = 0; i <= entries.indexOf(chosen); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), take);
        QTest::keyClick(menu, Qt::Key_Return);
    }

    const QString path = m_home.filePath("Downloads/" + row);
    if (chosen == "Move to Trash") {
        QTRY_COMPARE((*m_dialogs)->confirmationRequests.size(), 1);
        QCOMPARE((*m_dialogs)->confirmationRequests.first().title, "Move \"" + row + "\" to Trash?");
        QTRY_VERIFY(!QFileInfo::exists(path));
        QVERIFY(QFileInfo::exists(m_home.dataHome() + "/Trash/files/" + row));
        QTRY_VERIFY(!view->viewModel()->isScanning() && !rowTexts(view->nodeList()).contains(row));
    } else if (chosen == "Add to Backup Sources") {
        QTRY_COMPARE(m_state->customSources().size(), 1);
        QCOMPARE(m_state->customSources().first().url.toLocalFile(), path);
    } else if (chosen == "Organise this folder") {
        QTRY_COMPARE(m_state->selectedScreen(), std::optional<Screen>(Screen::organizer));
    }
    QVERIFY(QFileInfo::exists(m_home.filePath("Downloads/archive.tar.gz")) || row == "archive.tar.gz");
}

void tst_StorageBrowserKeys::upOneLevel_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Backspace") << Mode::list << int(Qt::Key_Backspace) << int(Qt::NoModifier);
    QTest::newRow("Alt+Up") << Mode::list << int(Qt::Key_Up) << int(Qt::AltModifier);
    QTest::newRow("Alt+Left") << Mode::list << int(Qt::Key_Left) << int(Qt::AltModifier);
    QTest::newRow("Backspace in Largest Files") << Mode::largest << int(Qt::Key_Backspace) << int(Qt::NoModifier);
}

// Up one level as Back goes, and no further than the folder chosen; the list then stands on the
// folder just left.
void tst_StorageBrowserKeys::upOneLevel()
{
    QFETCH(Mode, mode);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const auto press = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    };
    StorageBrowserView *view = open(mode);
    QVERIFY(view);
    StorageBrowserVM *vm = view->viewModel();
    press();
    QCOMPARE(vm->stack().size(), 1);
    QCOMPARE(vm->viewMode(), mode);
    if (mode == Mode::list) {
        QVERIFY(view->nodeList()->hasFocus());
        QCOMPARE(view->nodeList()->currentIndex().row(), rowNamed(view->nodeList(), "Downloads"));
    }
    // At the folder chosen, the keys go no further.
    press();
    QCOMPARE(vm->stack().size(), 1);
    QVERIFY(view->isAncestorOf(QApplication::focusWidget()));
}

// A crumb pressed from the keys leaves with the crumbs it stood among: the keys go to the list,
// on the folder left, not to whatever follows the screen in the window.
void tst_StorageBrowserKeys::aCrumbPressedKeepsTheKeysOnTheScreen()
{
    StorageBrowserView *view = open();
    QVERIFY(view);
    QWidget *root = view->crumbs().first();
    QVERIFY(qobject_cast<QAbstractButton *>(root) && (root->focusPolicy() & Qt::TabFocus));
    root->setFocus(Qt::TabFocusReason);
    QTest::keyClick(root, Qt::Key_Space);
    QCOMPARE(view->viewModel()->stack().size(), 1);
    QVERIFY(ViewTesting::postedEventsDelivered());
    QCOMPARE(QApplication::focusWidget(), view->nodeList());
    QCOMPARE(view->nodeList()->currentIndex().row(), rowNamed(view->nodeList(), "Downloads"));
}

void tst_StorageBrowserKeys::theRowWithTheKeysIsRinged_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("dark");
    for (const bool dark : {false, true}) {
        const QByteArray look = dark ? ", dark" : "";
        QTest::newRow("a row of the list" + look) << Mode::list << dark;
        QTest::newRow("a largest file" + look) << Mode::largest << dark;
    }
}

// The row the keys are on stands out all round, 3:1 or more from what is drawn there without
// the keys, in either appearance.
void tst_StorageBrowserKeys::theRowWithTheKeysIsRinged()
{
    QFETCH(Mode, mode);
    QFETCH(bool, dark);
    ViewTesting::ScopedAppearance appearance(dark);
    StorageBrowserView *view = open(mode);
    QVERIFY(view);
    QListView *list = listOf(view, mode);
    const QModelIndex second = list->model()->index(1, 0);
    list->setCurrentIndex(second);
    QTest::mouseMove(m_window.get(), QPoint(1, 1)); // no row under the pointer
    const QRect rect = list->visualRect(second);
    // As the window shows it, over the card and the screen behind the list.
    const auto grabRow = [&] {
        return m_window->grab(QRect(list->viewport()->mapTo(m_window.get(), rect.topLeft()), rect.size())).toImage();
    };
    QTRY_VERIFY(list->hasFocus());
    const QImage ringed = grabRow();
    ringed.save(
        shotPath(QString("storage-keys-row-%1%2").arg(mode == Mode::list ? "list" : "largest", dark ? "-dark" : "")));
    m_window->setFocus(Qt::OtherFocusReason); // the list without the keys
    QTRY_VERIFY(!list->hasFocus());
    const QImage plain = grabRow();
    QCOMPARE(ringed.size(), plain.size());

    const double contrast = ViewTesting::ringContrast(ringed, plain);
    QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
}

// Delete on a file another program moved while it was listed: no failure, the row leaves, and
// the notice says it was already gone; nothing else moves.
void tst_StorageBrowserKeys::deleteOfAFileAnotherProgramMoved()
{
    StorageBrowserView *view = open();
    QVERIFY(view);
    QListView *list = view->nodeList();
    list->setCurrentIndex(list->model()->index(rowNamed(list, "movie.MOV"), 0));
    QVERIFY(QFile::rename(m_home.filePath("Downloads/movie.MOV"), m_home.filePath("Documents/movie.MOV")));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE((*m_dialogs)->confirmationRequests.size(), 1);
    QMessageBox *notice = nullptr;
    QTRY_VERIFY((notice = m_window->findChild<QMessageBox *>("alreadyGone")));
    QCOMPARE(notice->text(), QString("\"movie.MOV\" was already gone"));
    QVERIFY(!m_window->findChild<QMessageBox *>("trashFailed"));
    QTRY_VERIFY(!view->viewModel()->isScanning() && !rowTexts(list).contains("movie.MOV"));
    QVERIFY(QFileInfo::exists(m_home.filePath("Documents/movie.MOV")));
    QVERIFY(!QFileInfo::exists(m_home.dataHome() + "/Trash/files"));
}

void tst_StorageBrowserKeys::theKeysStayOnTheListAfterAMove_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("the list") << Mode::list;
    QTest::newRow("the largest files") << Mode::largest;
}

// The folder is measured again after a move, the list hidden meanwhile: the keys wait on the
// screen and come back to the list, on the row that took the moved one's place, so Delete can
// follow Delete.
void tst_StorageBrowserKeys::theKeysStayOnTheListAfterAMove()
{
    QFETCH(Mode, mode);
    StorageBrowserView *view = open(mode);
    QVERIFY(view);
    QListView *list = listOf(view, mode);
    list->setCurrentIndex(list->model()->index(1, 0));
    const QStringList before = rowTexts(list);
    QTest::keyClick(list, Qt::Key_Delete);
    QTRY_VERIFY(!view->viewModel()->isScanning() && !view->viewModel()->isLoadingLargest()
                && !rowTexts(list).contains(before.at(1)));
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->currentIndex().data().toString(), before.at(2));
}

void tst_StorageBrowserKeys::theKeysComeBackWhenTheWindowIsActiveAgain_data()
{
    QTest::addColumn<Mode>("mode");
    // Whether the window is active again only once the folder is measured again, or while it is.
    QTest::addColumn<bool>("measured");
    for (const bool measured : {true, false}) {
        const QByteArray when = measured ? ", active again once measured" : ", active again while measuring";
        QTest::newRow("the list" + when) << Mode::list << measured;
        QTest::newRow("the largest files" + when) << Mode::largest << measured;
    }
}

// A window manager gives the window back its keys only after the question has closed, the move
// made and the folder measured again (or while it is): the keys still come back to the list, on
// the row that took the moved one's place, not on the first.
void tst_StorageBrowserKeys::theKeysComeBackWhenTheWindowIsActiveAgain()
{
    QFETCH(Mode, mode);
    QFETCH(bool, measured);
    StorageBrowserView *view = open(mode);
    QVERIFY(view);
    StorageBrowserVM *vm = view->viewModel();
    QListView *list = listOf(view, mode);
    list->setCurrentIndex(list->model()->index(1, 0));
    const QStringList before = rowTexts(list);

    // The level as measured again: what is still there, held back until the case lets it go.
    QPromise<QList<FolderSizeNode>> level;
    QList<FolderSizeNode> left;
    vm->setLevelProvider([&](const QUrl &) {
        left = vm->currentNodes();
        left.removeIf([](const FolderSizeNode &node) { return !QFileInfo::exists(node.url.toLocalFile()); });
        level.start();
        if (measured) {
            level.addResult(left);
            level.finish();
        }
        return level.future();
    });
    // The question takes the keys, as its own window does, and keeps them after it has gone.
    QWidget question;
    question.resize(300, 120);
    connect(vm, &StorageBrowserVM::pendingDeleteChanged, &question, [&] {
        if (!vm->pendingDelete())
            return;
        question.show();
        question.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&question));
    });
    QTest::keyClick(list, Qt::Key_Delete);
    QVERIFY(!m_window->isActiveWindow());
    QTRY_VERIFY(!QFileInfo::exists(m_home.filePath("Downloads/" + before.at(1))));
    if (measured)
        QTRY_VERIFY(!vm->isScanning() && !vm->isLoadingLargest() && !rowTexts(list).contains(before.at(1)));
    else
        QTRY_VERIFY(vm->isScanning()); // once the move has told its end

    question.hide();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (!measured) {
        level.addResult(left);
        level.finish();
    }
    QTRY_VERIFY(!vm->isScanning() && !vm->isLoadingLargest() && !rowTexts(list).contains(before.at(1)));
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QTRY_COMPARE(list->currentIndex().data().toString(), before.at(2));
    QVERIFY(list->isVisible());
}

QTEST_MAIN(tst_StorageBrowserKeys)
#include "tst_StorageBrowserKeys.moc"
