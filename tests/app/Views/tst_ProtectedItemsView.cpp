#include "Platform/DialogProvider.h"
#include "State/AppState.h"
#include "Views/Backup/ProtectedItemsView.h"
#include "Components/SwitchToggle.h"
#include "Views/DetailView.h"
#include "Views/ScreenCatalogue.h"

#include "TestHome.h"
#include "../ViewTesting.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using ViewTesting::enabledNames;
using ViewTesting::shotPath;

class tst_ProtectedItemsView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void listsFoldersAndWhatIsNeverCopied();
    void switchSavesOneFolder();
    void customFolders();
    void addingComparesCleanedPaths_data();
    void addingComparesCleanedPaths();
    void resetAsksFirst_data();
    void resetAsksFirst();
    void tabFollowsTheScreen();
    void focusIsPlainToSee_data();
    void focusIsPlainToSee();

private:
    TestHome m_home;
};

void tst_ProtectedItemsView::init()
{
    ViewTesting::forgetConfiguration(m_home);
}

namespace {
ProtectedItemsView *screen(AppState &state)
{
    auto *view = qobject_cast<ProtectedItemsView *>(ScreenCatalogue::createView(Screen::protectedItems, state));
    Q_ASSERT(view);
    return view;
}

QByteArray configText(const TestHome &home) { return TestFiles::read(home.sorvaneDataFolder() + "/config.json"); }
}

void tst_ProtectedItemsView::initTestCase()
{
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

    const QList<RecommendedFolderRow *> rows = view->findChildren<RecommendedFolderRow *>();
    QCOMPARE(rows.size(), 7);
    // Pictures is missing from this home folder: marked "Not found", its name secondary.
    int notFound = 0;
    for (RecommendedFolderRow *row : rows) {
        const QString name = row->findChild<QLabel *>("folderName")->text();
        const bool badge = row->findChild<QWidget *>("notFound")->isVisibleTo(row);
        QCOMPARE(badge, !(name == "Desktop" || name == "Documents"));
        notFound += badge;
    }
    QCOMPARE(notFound, 5);
    QVERIFY(view->findChild<QWidget *>("noCustomFolders"));
    QVERIFY(!view->findChild<QWidget *>("customCard"));

    QStringList never;
    for (QWidget *row : view->findChildren<QWidget *>("notBackedUpRow"))
        never << row->findChildren<QLabel *>().first()->text();
    QCOMPARE(never, QStringList({"Application binaries", "macOS system files", "node_modules, .git, build folders",
                                 ".dmg, .pkg, .iso, .tmp files", "Hidden and inaccessible files"}));
}

void tst_ProtectedItemsView::switchSavesOneFolder()
{
    AppState state;
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    QList<RecommendedFolderRow *> rows = view->findChildren<RecommendedFolderRow *>();
    auto *downloads = rows.at(3)->findChild<SwitchToggle *>("folderSwitch");
    QVERIFY(!downloads->isChecked());
    downloads->click();
    QCOMPARE(enabledNames(state), QStringList({"Desktop", "Documents", "Pictures", "Downloads"}));
    QVERIFY(configText(m_home).contains("\"Downloads\""));
    rows.at(0)->findChild<SwitchToggle *>("folderSwitch")->click();
    QCOMPARE(enabledNames(state), QStringList({"Documents", "Pictures", "Downloads"}));
    QVERIFY(!rows.at(0)->findChild<SwitchToggle *>("folderSwitch")->isChecked());
}

void tst_ProtectedItemsView::customFolders()
{
    AppState state;
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_home.path() + "/Projects"),
                                        QUrl::fromLocalFile(m_home.path() + "/Projects/site")};
    view->findChild<QPushButton *>("addFolder")->click();
    const AppPlatform::OpenPanelRequest request = dialogs->openRequests.value(0);
    QVERIFY(request.canChooseDirectories && !request.canChooseFiles && request.allowsMultipleSelection);
    QCoreApplication::processEvents();
    QCOMPARE(state.customSources().size(), 2);
    QVERIFY(view->findChild<QWidget *>("customCard"));
    QVERIFY(!view->findChild<QWidget *>("noCustomFolders"));
    QCOMPARE(view->findChildren<QWidget *>("customRow").size(), 2);
    view->resize(860, 900);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->grab().save(shotPath("protected-items-custom"));

    // Removing needs no confirmation; removing the last brings the empty box back.
    for (int i = 0; i < 2; ++i) {
        view->findChildren<QPushButton *>("removeCustom").first()->click();
        QCoreApplication::processEvents();
    }
    QVERIFY(state.customSources().isEmpty());
    QVERIFY(view->findChild<QWidget *>("noCustomFolders"));
}

void tst_ProtectedItemsView::addingComparesCleanedPaths_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("added");
    QTest::newRow("same twice") << "/Projects" << "/Projects" << 1;
    QTest::newRow("final slash") << "/Projects" << "/Projects/" << 1;
    QTest::newRow("dot segments") << "/Projects" << "/Projects/site/.." << 1;
    QTest::newRow("enabled recommended") << "/Documents" << "/Documents/" << 0;
    QTest::newRow("disabled recommended") << "/Downloads" << "/Downloads" << 1;
    QTest::newRow("folder inside") << "/Projects" << "/Projects/site" << 2;
}

void tst_ProtectedItemsView::addingComparesCleanedPaths()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, added);
    AppState state;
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
    for (RecommendedFolder &f : folders)
        f.isEnabled = f.name == "Music";
    state.setRecommendedFolders(folders);
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Projects"));
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    view->show();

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
    QCOMPARE(box->defaultButton(), cancel);
    QCOMPARE(box->escapeButton(), static_cast<QAbstractButton *>(cancel));
    const QImage resetLook = reset->grab().toImage();
    const QColor fill = resetLook.pixelColor(resetLook.width() / 2, 3);
    QVERIFY2(fill.red() > 150 && fill.green() < 110 && fill.blue() < 110, qPrintable(fill.name()));
    const QImage cancelLook = cancel->grab().toImage();
    const QColor cancelFill = cancelLook.pixelColor(cancelLook.width() / 2, 3);
    QVERIFY2(!(cancelFill.red() > 150 && cancelFill.green() < 110), qPrintable(cancelFill.name()));
    if (!confirm) {
        box->grab().save(shotPath("protected-items-reset"));
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        reset->click();
    }
    QTRY_VERIFY(!view->showResetAlert());
    if (confirm) {
        QCOMPARE(enabledNames(state), QStringList({"Desktop", "Documents", "Pictures"}));
        QVERIFY(state.customSources().isEmpty());
    } else {
        QCOMPARE(enabledNames(state), QStringList{"Music"});
        QCOMPARE(state.customSources().size(), 1);
    }
}

// Tab walks the screen from top to bottom: the reset button, each folder's switch in list
// order, "Add Folder", then each custom folder's remove button.
void tst_ProtectedItemsView::tabFollowsTheScreen()
{
    AppState state;
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Projects"));
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Projects/site"));
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    view->resize(860, 2000);
    view->show();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    // Rows rebuilt after a change keep their place in the order.
    state.setRecommendedFolderEnabled(4, true);
    state.removeCustomSource(state.customSources().first());
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Desktop/x"));
    QCoreApplication::processEvents();

    QStringList expected{"resetToDefaults"};
    for (int i = 0; i < state.recommendedFolders().size(); ++i)
        expected << "folderSwitch:" + state.recommendedFolders().at(i).name;
    expected << "addFolder" << "removeCustom" << "removeCustom";
    view->findChild<QPushButton *>("resetToDefaults")->setFocus(Qt::TabFocusReason);
    QStringList walked;
    for (int i = 0; i < expected.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        walked << (focus->objectName() == "folderSwitch" ? "folderSwitch:" + focus->accessibleName() : focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(walked, expected);
}

void tst_ProtectedItemsView::focusIsPlainToSee_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("dark");
    for (const char *control : {"resetToDefaults", "folderSwitch", "removeCustom"}) {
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
    const ViewTesting::ScopedAppearance appearance(dark);
    AppState state;
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Projects"));
    std::unique_ptr<ProtectedItemsView> view(screen(state));
    view->resize(860, 1400);
    view->show();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QWidget *target = view->findChild<QWidget *>(control);
    QVERIFY(target);
    QWidget *holder = target->parentWidget();
    const QRect around(target->mapTo(holder, QPoint(-3, -3)), target->size() + QSize(6, 6));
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
            if ((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0)
                ++marked;
        }
    const int perimeter = 2 * (target->width() + target->height());
    QVERIFY2(marked >= perimeter, qPrintable(QString("%1 marked of a perimeter of %2").arg(marked).arg(perimeter)));
}

QTEST_MAIN(tst_ProtectedItemsView)
#include "Views/ScreenCatalogue.h"
#include "tst_ProtectedItemsView.moc"
