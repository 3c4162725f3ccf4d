#include "../ViewTesting.h"
#include "AppBundle.h"
#include "Clean/AppFixtures.h"
#include "Components/DialogProvider.h"
#include "FixtureTree.h"
#include "Platform/System/ApplicationFolders.h"
#include "Services/ActivityStore.h"
#include "StoppedHolder.h"
#include "TestHome.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Organise/OrganizerVM.h"
#include "Views/Review/ActivityLogView.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Another program stopped while it holds the activity log's lock: whatever the window adds to
// the log, or the log's clearing, waits off the window's thread. The window goes on answering
// meanwhile, and the change lands, told as written, once the lock is free.
class tst_HeldLogLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theWindowAnswersWhileTheLogWaits_data();
    void theWindowAnswersWhileTheLogWaits();

private:
    TestHome m_home; // before the first use of the shared activity store
    QTemporaryDir m_system;
};

namespace {

// What a screen does to the log, and how it tells afterwards that it did.
struct Road
{
    std::function<bool()> ready;    // the screen shows what the action works on
    std::function<void()> act;      // the user's action, its question answered "yes"
    std::function<bool()> told;     // the screen tells the outcome, as written
    std::function<bool()> landed;   // the log holds the change
    std::shared_ptr<QObject> owner; // what the screen's state lives in
};

bool logHolds(const QString &title)
{
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    return log.size() == 1 && log.first().title == title;
}

Road junkCleaner(const TestHome &home)
{
    FixtureTree::build(home.path(), {"Library/Caches/com.example/blob:100"});
    auto vm = std::make_shared<JunkCleanerVM>();
    const QString path = home.filePath("Library/Caches/com.example/blob");
    vm->setProvider([path] {
        return QtFuture::makeReadyFuture(QList<JunkCategory>{
            JunkCategory("userCaches", "Caches", "doc.fill", {JunkItem(QUrl::fromLocalFile(path), 100)})});
    });
    vm->scan();
    Road road;
    road.ready = [vm] { return !vm->isScanning(); };
    road.act = [vm] {
        vm->selectAll();
        vm->clean();
    };
    road.told = [vm] { return vm->recordNote().isEmpty() && vm->categories().isEmpty(); };
    road.landed = [] { return logHolds("Junk files moved to Trash"); };
    road.owner = vm;
    return road;
}

Road appRemoval(const TestHome &home)
{
    const QString bundle = home.filePath("Applications/Example.app");
    makeBundle(bundle, {{"CFBundleIdentifier", "com.example.app"}, {"CFBundleName", "Example"}});
    const AppInfo app = AppFixtures::app("Example", 400, 3, std::nullopt, bundle, "com.example.app");
    auto vm =
        std::make_shared<AppDetailVM>(app, std::function<TrashAction::Kept()>(), [app] { return QList<AppInfo>{app}; });
    vm->loadLeftovers();
    auto removed = std::make_shared<bool>(false);
    QObject::connect(vm.get(), &AppDetailVM::removed, vm.get(), [removed] { *removed = true; });
    Road road;
    road.ready = [vm] { return !vm->isLoadingLeftovers(); };
    road.act = [vm] { vm->requestRemoval(); };
    road.told = [vm, removed] { return *removed && vm->recordNote().isEmpty(); };
    road.landed = [] { return logHolds("Example removed"); };
    road.owner = vm;
    return road;
}

Road organiser(const TestHome &home)
{
    FixtureTree::build(home.path(), {"Downloads/photo.png:10"});
    auto vm = std::make_shared<OrganizerVM>();
    vm->scan(OrganizerVM::QuickTarget::downloads);
    Road road;
    road.ready = [vm] { return !vm->isScanning() && !vm->proposals().isEmpty(); };
    road.act = [vm] { vm->execute(); };
    road.told = [vm] { return vm->proposals().isEmpty(); };
    road.landed = [] { return logHolds("Files organised"); };
    road.owner = vm;
    return road;
}

Road clearing()
{
    ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                 ActivityEntry::Kind::scan, "Scan", "", 0, 0));
    auto view = std::make_shared<ActivityLogView>();
    Road road;
    road.ready = [] { return true; };
    road.act = [view] { view->findChild<QPushButton *>("clear")->click(); };
    road.told = [view] {
        return ViewTesting::labelText(view.get(), "summaryLine") == QStringLiteral("No actions recorded")
               && !view->findChild<QMessageBox *>();
    };
    road.landed = [] { return ActivityStore::shared().load().isEmpty(); };
    road.owner = view;
    return road;
}

}

void tst_HeldLogLock::initTestCase()
{
    QVERIFY(m_home.isValid() && m_system.isValid());
    Platform::setSystemLibraryFolder(m_system.path());
}

void tst_HeldLogLock::theWindowAnswersWhileTheLogWaits_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("junk cleaner") << "junk cleaner";
    QTest::newRow("app removal") << "app removal";
    QTest::newRow("smart organizer") << "smart organizer";
    QTest::newRow("clearing the log") << "clearing the log";
}

void tst_HeldLogLock::theWindowAnswersWhileTheLogWaits()
{
    QFETCH(QString, screen);
    QFile::remove(ActivityStore::shared().filePath());
    const Road road = screen == "junk cleaner"      ? junkCleaner(m_home)
                      : screen == "app removal"     ? appRemoval(m_home)
                      : screen == "smart organizer" ? organiser(m_home)
                                                    : clearing();
    QTRY_VERIFY(road.ready());
    const QByteArray before = TestFiles::read(ActivityStore::shared().filePath());
    auto holder =
        std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile, ActivityStore::shared().filePath() + ".lock");
    QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));

    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    road.act();
    // Well within the lock's longest wait, after which the write would give up.
    bool fired = false;
    bool stillWaiting = false;
    QTimer::singleShot(10, this, [&] {
        fired = true;
        stillWaiting = TestFiles::read(ActivityStore::shared().filePath()) == before;
    });
    QTRY_VERIFY(fired);
    QVERIFY(stillWaiting);

    holder.reset();
    QTRY_VERIFY(road.landed());
    QTRY_VERIFY(road.told());
}

QTEST_MAIN(tst_HeldLogLock)
#include "tst_HeldLogLock.moc"
