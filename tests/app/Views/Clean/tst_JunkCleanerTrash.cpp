// How the junk cleaner treats the Trash: a Trash category listed counts what a clean has just
// moved there, and its rows say why they cannot be ticked without losing the words to a long path.

#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Platform/Folders/Trash.h"
#include "Services/ActivityStore.h"
#include "Services/JunkScanner.h"
#include "SorvaneApp.h"
#include "Views/Clean/JunkCategoryListModel.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkCleanerView.h"
#include "Views/Clean/JunkItemPanel.h"

#include "../../PaintedText.h"
#include "../../ViewTesting.h"
#include "EarlierMoves.h"
#include "FixtureTree.h"
#include "JunkFixture.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

using State = JunkCleanerVM::SelectionState;
Q_DECLARE_METATYPE(JunkCleanerVM::SelectionState)

namespace {

QPushButton *button(QWidget *view, const char *name)
{
    return view->findChild<QPushButton *>(name);
}

// The whole text of a label, also of one that shortens what it shows.
QString labelText(QWidget *view, const QString &name)
{
    if (auto *elided = view->findChild<ElidedLabel *>(name))
        return elided->text();
    return ViewTesting::labelText(view, name);
}

QJsonArray activityLog()
{
    return ViewTesting::activityLog();
}

}

class tst_JunkCleanerTrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listedTrashIsMeasuredAgainAfterAClean_data();
    void listedTrashIsMeasuredAgainAfterAClean();
    void trashNoteStaysWholeWhileThePathGivesWay_data();
    void trashNoteStaysWholeWhileThePathGivesWay();
    void trashRowCountsWhatACleanMoved();

private:
    // The junk a fake scan finds, one "category/name:bytes" per item ("gone" in a name: listed
    // but not on disk; "kept": its move is refused); items of "trash" lie in the Trash's files
    // folder.
    QList<JunkCategory> makeJunk(const QStringList &entries) const;
    static void scanReady(JunkCleanerVM &vm, const QList<JunkCategory> &found);
    static void tick(JunkCleanerVM &vm, const QStringList &names);
    // Shows a junk cleaner whose scan finds `found`, once it is listed.
    std::unique_ptr<JunkCleanerView> shownView(const QList<JunkCategory> &found);

    TestHome m_home; // before the first use of the shared stores
    std::unique_ptr<SorvaneApp> m_app;
};

void tst_JunkCleanerTrash::initTestCase()
{
    m_app = std::make_unique<SorvaneApp>();
}

void tst_JunkCleanerTrash::init()
{
    clearEarlierMoves(m_home);
}

QList<JunkCategory> tst_JunkCleanerTrash::makeJunk(const QStringList &entries) const
{
    return JunkFixture::make(m_home, entries);
}

void tst_JunkCleanerTrash::scanReady(JunkCleanerVM &vm, const QList<JunkCategory> &found)
{
    JunkFixture::scanReady(vm, found);
}

void tst_JunkCleanerTrash::tick(JunkCleanerVM &vm, const QStringList &names)
{
    for (const JunkCategory &c : vm.categories())
        for (const JunkItem &i : c.items)
            if (names.contains(i.name()))
                vm.setSelected(i.id, true);
}

std::unique_ptr<JunkCleanerView> tst_JunkCleanerTrash::shownView(const QList<JunkCategory> &found)
{
    return JunkFixture::shownView(m_app->state(), found);
}

// What a clean moved lies in the Trash: a Trash category listed is measured again and counts
// it. None is added where none was listed, and a Trash emptied meanwhile leaves the list.
void tst_JunkCleanerTrash::listedTrashIsMeasuredAgainAfterAClean_data()
{
    QTest::addColumn<QStringList>("junk");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("emptiedMeanwhile");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<QStringList>("trashAfter"); // names, sorted; empty: no Trash category
    QTest::addColumn<QString>("shownAfter");

    const QStringList withTrash{"userCaches/a.cache:100", "userLogs/x.log:10", "trash/old.txt:5000"};
    QTest::newRow("what moved joins it") << withTrash << QStringList{"a.cache", "x.log"} << false << true
                                         << QStringList{"a.cache", "old.txt", "x.log"} << "trash";
    QTest::newRow("emptied meanwhile, it leaves the list")
        << withTrash << QStringList{"a.cache"} << true << true << QStringList{} << "userLogs";
    QTest::newRow("nothing moved, nothing measured")
        << QStringList{"userCaches/kept.cache:100", "trash/old.txt:5000"} << QStringList{"kept.cache"} << false << false
        << QStringList{"old.txt"} << "trash";
    // Most likely in the Trash now too, put there by the program that moved it.
    QTest::newRow("what was already gone, measured")
        << QStringList{"userCaches/gone.cache:100", "trash/old.txt:5000"} << QStringList{"gone.cache"} << false << true
        << QStringList{"old.txt"} << "trash";
    QTest::newRow("no Trash listed, none added")
        << QStringList{"userCaches/a.cache:100", "userLogs/x.log:10"} << QStringList{"a.cache"} << false << false
        << QStringList{} << "userLogs";
}

void tst_JunkCleanerTrash::listedTrashIsMeasuredAgainAfterAClean()
{
    QFETCH(QStringList, junk);
    QFETCH(QStringList, ticked);
    QFETCH(bool, emptiedMeanwhile);
    QFETCH(bool, measured);
    QFETCH(QStringList, trashAfter);
    QFETCH(QString, shownAfter);

    int asked = 0;
    JunkCleanerVM vm;
    vm.setTrashProvider([&] {
        ++asked;
        if (emptiedMeanwhile)
            return QtFuture::makeReadyFuture(JunkCategory("trash", "Trash", "trash.fill", {}));
        return JunkScanner::measureTrash();
    });
    scanReady(vm, makeJunk(junk));
    const bool trashListed = junk.last().startsWith("trash/");
    vm.setSelectedCategoryID(trashListed ? "trash" : vm.categories().first().id);
    tick(vm, ticked);
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << std::optional<int>(0);
    vm.clean();
    QTRY_VERIFY(!vm.isMoving());
    QCOMPARE(asked, measured ? 1 : 0);

    const auto trashNames = [&vm] {
        QStringList names;
        for (const JunkCategory &c : vm.categories())
            for (const JunkItem &i : c.items)
                if (c.id == "trash")
                    names << i.name();
        names.sort();
        return names;
    };
    QTRY_COMPARE(trashNames(), trashAfter);
    QCOMPARE(vm.selectedCategoryID().value_or(QString()), shownAfter);
    // Nothing of the Trash is ever ticked, however it was measured.
    for (const JunkCategory &c : vm.categories())
        if (c.id == "trash")
            QCOMPARE(vm.selectionState(c), State::none);
}

// A row of the Trash says why it has no check box: "Already in the Trash" stays whole on a row
// as narrow as the window's smallest size gives, and the path is shortened instead.
void tst_JunkCleanerTrash::trashNoteStaysWholeWhileThePathGivesWay_data()
{
    QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
    QTest::addColumn<int>("rowWidth");
    QTest::addColumn<bool>("pathWhole");
    QTest::addColumn<bool>("lineOfItsOwn"); // the note above the path rather than before it
    QTest::newRow("at the window's smallest size") << 0.0 << 340 << false << false;
    QTest::newRow("wide") << 0.0 << 1200 << true << false;
    // The note measured at a size whose letters fall between pixels.
    QTest::newRow("16 pt, narrow") << 16.0 << 600 << false << false;
    QTest::newRow("16 pt, wide") << 16.0 << 1600 << true << false;
    // Too narrow for the note beside the size: it takes a line of its own.
    QTest::newRow("16 pt, at the window's smallest size") << 16.0 << 300 << false << true;
}

void tst_JunkCleanerTrash::trashNoteStaysWholeWhileThePathGivesWay()
{
    QFETCH(qreal, desktopFont);
    QFETCH(int, rowWidth);
    QFETCH(bool, pathWhole);
    QFETCH(bool, lineOfItsOwn);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    const QString trashed = Platform::homeTrashFilesFolder() + "/quarterly-report-final.pdf";
    auto view =
        shownView({JunkCategory("trash", "Trash", "trash.fill", {JunkItem(QUrl::fromLocalFile(trashed), 5000)})});
    QVERIFY(view);
    QListView *items = view->itemPanel()->itemList();
    const QModelIndex row = items->model()->index(0, 0);
    QStyleOptionViewItem option;
    option.initFrom(items->viewport());
    option.rect = QRect(0, 0, rowWidth, items->itemDelegate()->sizeHint(option, row).height());
    PaintedText::RecordingDevice drawn(option.rect.size());
    QPainter painter(&drawn);
    items->itemDelegate()->paint(&painter, option, row);
    painter.end();

    const auto startingWith = [&](const QString &start) {
        for (const PaintedText::RecordingEngine::Run &run : drawn.runs())
            if (run.text.startsWith(start))
                return run;
        return PaintedText::RecordingEngine::Run();
    };
    const PaintedText::RecordingEngine::Run note = startingWith("Already");
    QCOMPARE(note.text, lineOfItsOwn ? QString("Already in the Trash") : QString("Already in the Trash \u00B7 "));
    const PaintedText::RecordingEngine::Run path = startingWith(trashed.left(4));
    QVERIFY2(!path.text.isEmpty(), "no path drawn");
    if (lineOfItsOwn)
        QVERIFY(path.origin.y() > note.origin.y() && note.origin.x() + note.width <= rowWidth);
    else
        QVERIFY(path.origin.x() > note.origin.x());
    if (pathWhole)
        QCOMPARE(path.text, trashed);
    else
        QVERIFY2(path.text.contains(u'\u2026') && path.text.endsWith(".pdf"), qPrintable(path.text));
}

// What a clean moved lies in the Trash now: the Trash's row counts it.
void tst_JunkCleanerTrash::trashRowCountsWhatACleanMoved()
{
    QVERIFY(FixtureTree::build(m_home.path(), {"Library/Logs/install.log:300", "Library/Logs/update.log:200"}));
    QVERIFY(FixtureTree::build(Platform::homeTrashFilesFolder(), {"old.txt:5000"}));
    auto view = std::make_unique<JunkCleanerView>(new JunkCleanerVM(m_app->state()));
    view->resize(900, 600);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    JunkCleanerVM *vm = view->viewModel();
    QTRY_VERIFY_WITH_TIMEOUT(!vm->isScanning() && vm->categories().size() == 2, 10000);
    QAbstractItemModel *rows = view->categoryList()->model();
    const auto trashCount = [rows] {
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->index(r, 0).data(JunkCategoryListModel::IdRole).toString() == "trash")
                return rows->index(r, 0).data(JunkCategoryListModel::ItemCountRole).toLongLong();
        return qint64(-1);
    };
    QCOMPARE(trashCount(), qint64(1));

    button(view.get(), "selectionToggle")->click();
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << std::optional<int>(0);
    button(view.get(), "moveToTrash")->click();
    QTRY_VERIFY(!vm->isMoving());
    QCOMPARE(activityLog().first()["itemCount"].toInteger(), 2);
    QTRY_COMPARE(trashCount(), qint64(3));
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(labelText(view.get(), "selectionText"), QString("Nothing selected"));
}

QTEST_MAIN(tst_JunkCleanerTrash)
#include "tst_JunkCleanerTrash.moc"
