#include "Components/DialogProvider.h"
#include "FixtureTree.h"
#include "HeldMove.h"
#include "MainWindow.h"
#include "Platform/Folders/Trash.h"
#include "ScopedFileSystemCalls.h"
#include "Services/ActivityStore.h"
#include "SorvaneApp.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Organise/OrganizerVM.h"

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Quitting while a screen moves items (the last window closed, or "Quit Sorvane") stops the
// moves between two items, never within one: the item in hand ends its move whole, the next is
// never begun, and the activity log counts exactly what moved. Each screen moves three items,
// "Held …" the second; the drive holds its move until the quit has been asked for.
class tst_QuittingWhileMoving : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void theItemInHandEndsWhole_data();
    void theItemInHandEndsWhole();

private:
    TestHome m_home; // before the first use of the shared stores
};

namespace {

// Three items a screen moves, in the order it moves them, where each lands, and how the user
// moves them.
struct Moves
{
    QStringList names;
    QStringList from;      // where each item is listed
    QStringList to;        // where a moved item lands
    qint64 movedBytes = 0; // of the first two
    std::function<void()> act;
    std::function<bool()> ready;
    std::shared_ptr<QObject> owner;
};

Moves junkCleaner(const TestHome &home)
{
    Moves moves;
    moves.names = {"first", "Held blob", "last"};
    QList<JunkItem> items;
    for (const QString &name : std::as_const(moves.names)) {
        FixtureTree::build(home.path(), {"Library/Caches/com.example/" + name + ":100"});
        moves.from << home.filePath("Library/Caches/com.example/" + name);
        moves.to << Platform::homeTrashFilesFolder() + u'/' + name;
        items << JunkItem(QUrl::fromLocalFile(moves.from.last()), 100);
    }
    moves.movedBytes = 200;
    auto vm = std::make_shared<JunkCleanerVM>();
    vm->setProvider([items] {
        return QtFuture::makeReadyFuture(QList<JunkCategory>{JunkCategory("userCaches", "Caches", "doc.fill", items)});
    });
    vm->scan();
    moves.ready = [vm] { return !vm->isScanning() && !vm->categories().isEmpty(); };
    moves.act = [vm] {
        vm->selectAll();
        vm->clean();
    };
    moves.owner = vm;
    return moves;
}

// The organiser moves the largest file of a kind first.
Moves organiser(const TestHome &home)
{
    Moves moves;
    moves.names = {"first.png", "Held photo.png", "last.png"};
    for (const QString &name : std::as_const(moves.names)) {
        moves.from << home.filePath("Downloads/" + name);
        moves.to << home.filePath("Downloads/Images/" + name);
    }
    FixtureTree::build(home.path(), {"Downloads/first.png:30", "Downloads/Held photo.png:20", "Downloads/last.png:10"});
    moves.movedBytes = 30 + 20;
    auto vm = std::make_shared<OrganizerVM>();
    vm->scan(OrganizerVM::QuickTarget::downloads);
    moves.ready = [vm] { return !vm->isScanning() && !vm->proposals().isEmpty(); };
    moves.act = [vm] { vm->execute(); };
    moves.owner = vm;
    return moves;
}

}

void tst_QuittingWhileMoving::init()
{
    QFile::remove(ActivityStore::shared().filePath());
    QDir(Platform::homeTrashFolder()).removeRecursively();
    for (const char *folder : {"Library", "Downloads"})
        QDir(m_home.filePath(folder)).removeRecursively();
}

void tst_QuittingWhileMoving::theItemInHandEndsWhole_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("quit"); // "close": the last window closed; "menu": Quit Sorvane
    for (const char *screen : {"junk cleaner", "organiser"})
        for (const char *quit : {"close", "menu"})
            QTest::addRow("%s, %s", screen, quit) << QString::fromLatin1(screen) << QString::fromLatin1(quit);
}

void tst_QuittingWhileMoving::theItemInHandEndsWhole()
{
    QFETCH(QString, screen);
    QFETCH(QString, quit);
    SorvaneApp app;
    app.state().setOnboardingCompleted(true);
    QPointer<MainWindow> window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    // Let go before the application goes, should the test end early.
    HeldMove held;
    const ScopedFileSystemCalls holding(held.calls());
    const Moves moves = screen == u"organiser" ? organiser(m_home) : junkCleaner(m_home);
    QTRY_VERIFY(moves.ready());
    moves.act();
    QTRY_VERIFY(held.holding());

    // The drive lets the move go once the application has taken the quit, which it does before
    // any receiver connected after it.
    if (quit == u"close")
        connect(qApp, &QGuiApplication::lastWindowClosed, &app, [&] { held.release(); });
    else
        connect(window, &MainWindow::quitRequested, &app, [&] { held.release(); });
    QTimer::singleShot(0, &app, [&] {
        if (quit == u"close") {
            window->close();
            return;
        }
        for (QAction *action : window->findChildren<QAction *>())
            if (action->text() == u"Quit Sorvane")
                action->trigger();
    });
    // Should the application never quit, the test ends rather than hangs.
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0); // returns once the application quits

    // The first two moved, the second whole; the third was never begun.
    QStringList begun;
    for (const QString &name : held.moved())
        if (moves.names.contains(name))
            begun << name;
    QCOMPARE(begun, moves.names.first(2));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(QFileInfo::exists(moves.to.at(i)), i < 2);
        QCOMPARE(QFileInfo::exists(moves.from.at(i)), i == 2);
    }
    if (screen == u"junk cleaner") {
        QStringList records = QDir(Platform::homeTrashFolder() + "/info").entryList(QDir::Files);
        records.sort();
        QCOMPARE(records, (QStringList{"Held blob.trashinfo", "first.trashinfo"}));
    }
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().itemCount, qint64(2));
    QCOMPARE(log.first().bytesAffected, moves.movedBytes);
}

QTEST_MAIN(tst_QuittingWhileMoving)
#include "tst_QuittingWhileMoving.moc"
