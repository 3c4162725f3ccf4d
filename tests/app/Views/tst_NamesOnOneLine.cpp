// A file or application name that holds a control character (a line break, a tab) is drawn on
// its one line wherever a name is drawn, the character shown as "?": every row, tile and heading
// draws exactly what it draws for the same name with "?" in its place, every screen of the
// window shows such names on their lines, and so does every question and notice that names one.
#include "Components/ElidedLabel.h"
#include "Platform/Theme.h"
#include "State/AppState.h"
#include "Views/Backup/CustomFolderListModel.h"
#include "Views/Backup/CustomFolderRowDelegate.h"
#include "Views/Clean/AppDetailPanel.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/AppListModel.h"
#include "Views/Clean/AppManagerVM.h"
#include "Views/Clean/AppRowDelegate.h"
#include "Views/Storage/LargestFileRowDelegate.h"
#include "Views/Storage/LargestFilesListModel.h"
#include "Views/Storage/StorageBrowserVM.h"
#include "Views/Storage/StorageBrowserView.h"
#include "Views/Storage/StorageNodeListModel.h"
#include "Views/Storage/StorageNodeRowDelegate.h"
#include "Views/Storage/TreemapView.h"

#include "../ViewTesting.h"
#include "Clean/AppFixtures.h"
#include "Clean/FakeAppServices.h"
#include "NamedHome.h"
#include "TestHome.h"

#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QString marked(QString name)
{
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    return name;
}

// One row of the named list for an item called name, painted 600 pixels wide. A largest file
// lies in a folder of the same name unless another is given.
QImage paintRow(const QString &list, const QString &name, const QString &folder = QString())
{
    std::unique_ptr<QAbstractItemModel> model;
    std::unique_ptr<QStyledItemDelegate> delegate;
    if (list == u"storage") {
        auto *nodes = new StorageNodeListModel;
        nodes->setLevel({FolderSizeNode(name, QUrl::fromLocalFile("/tmp/rows/" + name), 2048, true)}, 4096);
        delegate = std::make_unique<StorageNodeRowDelegate>(nodes);
        model.reset(nodes);
    } else if (list == u"largest") {
        auto *files = new LargestFilesListModel;
        // The name stands twice: as the file's and as its folder's.
        files->setRows(
            {LargeFileItem(QUrl::fromLocalFile("/tmp/rows/" + (folder.isNull() ? name : folder) + "/" + name), 2048)});
        delegate = std::make_unique<LargestFileRowDelegate>(files);
        model.reset(files);
    } else if (list == u"custom") {
        // A folder the user protects, shown by its name over its path: both end with the name.
        auto *folders = new CustomFolderListModel;
        folders->setRows({BackupSource(QUuid::createUuid(), QUrl::fromLocalFile("/tmp/rows/" + name), true)});
        delegate = std::make_unique<CustomFolderRowDelegate>();
        model.reset(folders);
    } else {
        auto *apps = new AppListModel;
        apps->setRows({AppFixtures::app(name, 3, 10, std::nullopt, "/Applications/Tool.app")});
        delegate = std::make_unique<AppRowDelegate>();
        model.reset(apps);
    }
    const QModelIndex index = model->index(0, 0);
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    const QSize size(600, delegate->sizeHint(option, index).height());
    option.rect = QRect(QPoint(), size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate->paint(&painter, option, index);
    return image;
}

QImage paintTreemap(const QString &name)
{
    TreemapView treemap;
    treemap.setNodes({FolderSizeNode(name, QUrl::fromLocalFile("/tmp/tiles/" + name), 3000, true),
                      FolderSizeNode("other", QUrl::fromLocalFile("/tmp/tiles/other"), 1000, true)},
                     4000);
    treemap.resize(400, TreemapView::kHeight);
    QImage image(treemap.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    treemap.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A message box shows its texts through labels of its own, which hold paragraphs.
QList<NamesShown::Shown> questionTexts(const AppPlatform::ScriptedDialogProvider &asked)
{
    QList<NamesShown::Shown> out;
    for (const AppPlatform::ConfirmationRequest &request : asked.confirmationRequests) {
        out.append({QStringLiteral("question title"), request.title, false, QString()});
        out.append({QStringLiteral("question"), request.message, true, QString()});
        for (const QString &choice : request.choices)
            out.append({QStringLiteral("question choice"), choice, false, QString()});
    }
    return out;
}

}

class tst_NamesOnOneLine : public QObject
{
    Q_OBJECT

    TestHome m_home;
    NamedHome m_named{m_home};

private slots:
    void rowsAndTiles_data();
    void rowsAndTiles();
    void underscoresShow_data();
    void underscoresShow();
    void headings_data();
    void headings();
    void initTestCase();
    void everyScreen_data();
    void everyScreen();
    void everyQuestion_data();
    void everyQuestion();
};

void tst_NamesOnOneLine::rowsAndTiles_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("name");
    for (const char *where : {"storage", "largest", "apps", "custom", "treemap"}) {
        QTest::addRow("%s: line break", where) << where << QStringLiteral("first\nsecond part");
        QTest::addRow("%s: tab and carriage return", where) << where << QStringLiteral("a\tb\rc");
    }
}

void tst_NamesOnOneLine::rowsAndTiles()
{
    QFETCH(QString, where);
    QFETCH(QString, name);
    const QImage shown = where == u"treemap" ? paintTreemap(name) : paintRow(where, name);
    const QImage expected = where == u"treemap" ? paintTreemap(marked(name)) : paintRow(where, marked(name));
    if (shown != expected) {
        shown.save(ViewTesting::shotPath("names-on-one-line-" + where));
        QFAIL("the name with a control character is drawn unlike the same name with \"?\"");
    }
}

void tst_NamesOnOneLine::underscoresShow_data()
{
    QTest::addColumn<QString>("where");
    for (const char *where : {"storage", "largest", "apps", "custom"})
        QTest::newRow(where) << where;
}

// An underscore reaches below the font's descent at small sizes: a line cut at the text's own
// height would show "my_file" as "my file".
void tst_NamesOnOneLine::underscoresShow()
{
    QFETCH(QString, where);
    const QImage plain = paintRow(where, "name", "f");
    const QImage underscored = paintRow(where, "name_", "f");
    // The rows where the two differ: the underscores' own.
    int first = -1;
    int last = -1;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != underscored.pixel(x, y)) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    if (first < 0) {
        underscored.save(ViewTesting::shotPath("underscore-" + where));
        QFAIL("the underscore at the end of the name is not drawn");
    }
    // A custom folder's path, on a caption line under its name, ends with the name too: its
    // underscore lies a line below the name's.
    if (where == u"custom" && last - first < QFontMetrics(Theme::font(Theme::TextStyle::caption)).height() / 2) {
        underscored.save(ViewTesting::shotPath("underscore-path"));
        QFAIL("the underscore at the end of the path is not drawn");
    }
    // The largest files show their folder's path there.
    if (where == u"largest" && paintRow(where, "name", "f_") == plain) {
        paintRow(where, "name", "f_").save(ViewTesting::shotPath("underscore-path"));
        QFAIL("the underscore at the end of the path is not drawn");
    }
}

void tst_NamesOnOneLine::headings_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("line break") << QStringLiteral("Line\nBreak");
    QTest::newRow("tab") << QStringLiteral("Tab\tStop");
}

// The storage browser's summary and crumbs, the application's heading, path and removal
// question.
void tst_NamesOnOneLine::headings()
{
    QFETCH(QString, name);
    const QString folder = m_home.filePath(name);
    QVERIFY(TestFiles::write(folder + "/" + name + "/inside.txt", "x"));
    AppState state;
    QWidget window;
    auto *view = new StorageBrowserView(new StorageBrowserVM(state), &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view->viewModel()->navigate(QUrl::fromLocalFile(folder));
    QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 1);
    view->viewModel()->drillIn(view->viewModel()->currentNodes().first());
    QTRY_VERIFY(!view->viewModel()->isScanning() && view->viewModel()->stack().size() == 2);
    auto *summary = view->findChild<ElidedLabel *>("summary");
    QVERIFY(summary->shownText().endsWith(" in " + marked(name)));
    QCOMPARE(view->crumbs().size(), 2);
    auto *root = qobject_cast<QPushButton *>(view->crumbs().first());
    QVERIFY(root);
    QCOMPARE(root->text(), marked(name));
    auto *current = qobject_cast<ElidedLabel *>(view->crumbs().last());
    QVERIFY(current);
    QCOMPARE(current->shownText(), marked(name));
    QDir(folder).removeRecursively();

    FakeLeftoverScans leftovers;
    FakeStore store;
    const AppInfo app = AppFixtures::app(name, 3, 10, std::nullopt, m_home.filePath("Applications/" + name + ".app"));
    AppManagerVM manager(state);
    leftovers.installOn(manager);
    store.installOn(manager);
    AppDetailPanel panel(manager.detailFor(app), {});
    panel.resize(700, 600);
    QCOMPARE(panel.findChild<ElidedLabel *>("appName")->shownText(), marked(name));
    QVERIFY2(!panel.findChild<ElidedLabel *>("appPath")->shownText().contains(u'\n'),
             qPrintable(panel.findChild<ElidedLabel *>("appPath")->shownText()));
    QVERIFY2(!panel.findChild<ElidedLabel *>("appPath")->shownText().contains(u'\t'),
             qPrintable(panel.findChild<ElidedLabel *>("appPath")->shownText()));
    AppDetailVM vm(app, {}, {});
    QCOMPARE(vm.confirmationTitle(), "Remove \"" + marked(name) + "\"?");
}

void tst_NamesOnOneLine::initTestCase()
{
    for (Screen screen : ScreenCatalogue::allScreens()) {
        const QList<NamedHome::SceneRow> rows = NamedHome::scenes();
        QVERIFY2(std::any_of(rows.begin(), rows.end(),
                             [&](const NamedHome::SceneRow &row) { return row.screen == screen; }),
                 qPrintable("no scene shows " + ScreenCatalogue::title(screen)));
    }
    m_named.build();
}

void tst_NamesOnOneLine::everyScreen_data()
{
    QTest::addColumn<NamedHome::Scene>("scene");
    for (const NamedHome::SceneRow &row : NamedHome::scenes())
        QTest::newRow(row.name) << row.scene;
}

// Every screen with the names of the home folder, the report, the log, the applications and a
// manifest: no text that the window draws or holds lets a control character through.
void tst_NamesOnOneLine::everyScreen()
{
    using Scene = NamedHome::Scene;
    QFETCH(Scene, scene);
    AppPlatform::ScopedScriptedDialogs dialogs;
    const std::unique_ptr<SorvaneApp> app =
        m_named.openApp(scene != Scene::progressFinished && scene != Scene::backupReport);
    AppState &state = app->state();
    QTRY_VERIFY(state.lastReport());
    state.setOnboardingCompleted(scene != Scene::onboarding);
    MainWindow *window = app->openMainWindow();
    window->resize(1000, 1300);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (window->mainView())
        QTRY_VERIFY(state.health()->healthScore() && !state.installedApps()->isAppScanning());
    m_named.showScene(scene, *app, dialogs.provider());
    if (QTest::currentTestFailed())
        return;
    settle();
    QTRY_VERIFY(!window->mainView() || window->mainView()->detail()->currentView()->isVisible());
    settle();
    const QList<NamesShown::Shown> shown = NamesShown::texts(window);
    const QStringList faults = NamesShown::faults(shown);
    if (!faults.isEmpty())
        window->grab().save(ViewTesting::shotPath(QString("names-on-one-line-") + QTest::currentDataTag()));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    QVERIFY2(NamesShown::arrived(shown), "the screen shows none of the names");
    state.engine()->setRunning(false);
}

void tst_NamesOnOneLine::everyQuestion_data()
{
    using Question = NamedHome::Question;
    QTest::addColumn<Question>("question");
    QTest::addColumn<bool>("noticed"); // a notice follows the answer
    QTest::newRow("app removal, a leftover stays") << Question::appRemoval << true;
    QTest::newRow("app that could not be moved") << Question::appNotMoved << false;
    QTest::newRow("storage browser's refusal") << Question::storageRefusal << true;
    QTest::newRow("organiser, a file stays") << Question::organiser << true;
    QTest::newRow("no file browser") << Question::fileBrowser << true;
    QTest::newRow("activity log not exported") << Question::activityExport << true;
}

// Each question and notice that names a file, a folder or an application: the name stands on
// its line in the title and in the message, whose own paragraphs stay.
void tst_NamesOnOneLine::everyQuestion()
{
    using Question = NamedHome::Question;
    QFETCH(Question, question);
    QFETCH(bool, noticed);
    const std::unique_ptr<SorvaneApp> app = m_named.openApp(false);
    QTRY_VERIFY(app->state().lastReport());
    MainWindow *window = app->openMainWindow();
    window->resize(1000, 1300);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(app->state().health()->healthScore() && !app->state().installedApps()->isAppScanning());
    auto installed = std::make_unique<ChangingWhileAsked>();
    ChangingWhileAsked &asked = *installed;
    auto previous = AppPlatform::DialogProvider::install(std::move(installed));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    AppPlatform::ScopedRecordingOpener opener;
    opener->canOpen = false;
    m_named.askQuestion(question, *app, asked);
    if (QTest::currentTestFailed())
        return;
    if (noticed)
        QTRY_VERIFY(!window->findChildren<QMessageBox *>().isEmpty());
    settle();

    QList<NamesShown::Shown> messages = questionTexts(asked);
    for (QMessageBox *box : window->findChildren<QMessageBox *>())
        messages += NamesShown::texts(box);
    if (auto *error = window->findChild<QLabel *>("removalError"); error && question == Question::appNotMoved)
        messages.append({"label removalError", error->text(), true, QString()});
    const QStringList faults = NamesShown::faults(messages + NamesShown::texts(window));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    QVERIFY2(NamesShown::arrived(messages), "the question and its notice name nothing");
}

QTEST_MAIN(tst_NamesOnOneLine)
#include "tst_NamesOnOneLine.moc"
