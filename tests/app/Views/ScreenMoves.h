#pragma once

// The screens' moves, each on one item of its own whose name begins with "Held", made the way
// the user makes them (the question is answered by the test's dialog provider): for the tests
// that hold up what a move waits on — the drive, the activity log's lock — and watch the window
// meanwhile.

#include "AppBundle.h"
#include "Clean/AppFixtures.h"
#include "FixtureTree.h"
#include "Platform/Folders/Trash.h"
#include "Services/ActivityStore.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Organise/OrganizerVM.h"
#include "Views/Storage/StorageBrowserVM.h"

#include <QFileInfo>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace ScreenMoves {

// What a screen moves, and how it tells that it did.
struct Road
{
    std::function<bool()> ready;  // the screen shows what the move works on
    std::function<void()> act;    // the user's move, its question answered "yes"
    std::function<bool()> busy;   // the screen shows the move under way
    std::function<bool()> told;   // the screen tells the outcome, its entry written
    std::function<bool()> landed; // the item moved and, where the screen records it, the log says so
    std::shared_ptr<QObject> owner;
};

inline bool logHolds(const QString &title)
{
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    return log.size() == 1 && log.first().title == title;
}

inline Road junkCleaner(const TestHome &home)
{
    FixtureTree::build(home.path(), {"Library/Caches/com.example/Held blob:100"});
    const QString path = home.filePath("Library/Caches/com.example/Held blob");
    auto vm = std::make_shared<JunkCleanerVM>();
    vm->setProvider([path] {
        return QtFuture::makeReadyFuture(QList<JunkCategory>{
            JunkCategory("userCaches", "Caches", "doc.fill", {JunkItem(QUrl::fromLocalFile(path), 100)})});
    });
    vm->scan();
    Road road;
    road.ready = [vm] { return !vm->isScanning() && !vm->categories().isEmpty(); };
    road.act = [vm] {
        vm->selectAll();
        vm->clean();
    };
    road.busy = [vm] { return vm->property("isMoving").toBool(); };
    road.told = [vm] { return vm->recordNote().isEmpty() && vm->categories().isEmpty(); };
    road.landed = [path] { return !QFileInfo::exists(path) && logHolds("Junk files moved to Trash"); };
    road.owner = vm;
    return road;
}

inline Road appRemoval(const TestHome &home)
{
    const QString bundle = home.filePath("Applications/Held.app");
    makeBundle(bundle, {{"CFBundleIdentifier", "com.example.held"}, {"CFBundleName", "Held"}});
    const AppInfo app = AppFixtures::app("Held", 400, 3, std::nullopt, bundle, "com.example.held");
    auto vm =
        std::make_shared<AppDetailVM>(app, std::function<TrashAction::Kept()>(), [app] { return QList<AppInfo>{app}; });
    vm->loadLeftovers();
    auto removed = std::make_shared<bool>(false);
    QObject::connect(vm.get(), &AppDetailVM::removed, vm.get(), [removed] { *removed = true; });
    Road road;
    road.ready = [vm] { return !vm->isLoadingLeftovers(); };
    road.act = [vm] { vm->requestRemoval(); };
    road.busy = [vm] { return vm->property("isRemoving").toBool(); };
    road.told = [vm, removed] { return *removed && vm->recordNote().isEmpty(); };
    road.landed = [bundle] { return !QFileInfo::exists(bundle) && logHolds("Held removed"); };
    road.owner = vm;
    return road;
}

// Records nothing in the log: it has landed once the item is in the Trash.
inline Road storageBrowser(const TestHome &home, AppState &state)
{
    FixtureTree::build(home.path(), {"Movies/Held movie.MOV:300", "Movies/other.MOV:20"});
    auto vm = std::make_shared<StorageBrowserVM>(state);
    vm->navigate(QUrl::fromLocalFile(home.filePath("Movies")));
    const auto listed = [vm] {
        for (const FolderSizeNode &node : vm->currentNodes())
            if (node.name == "Held movie.MOV")
                return std::optional(node);
        return std::optional<FolderSizeNode>();
    };
    Road road;
    road.ready = [vm, listed] { return !vm->isScanning() && listed(); };
    road.act = [vm, listed] { vm->trash(*listed()); };
    road.busy = [vm] { return vm->property("isMoving").toBool(); };
    road.told = [vm, listed] { return !vm->isScanning() && !vm->currentNodes().isEmpty() && !listed(); };
    road.landed = [] { return QFileInfo::exists(Platform::homeTrashFilesFolder() + "/Held movie.MOV"); };
    road.owner = vm;
    return road;
}

inline Road organiser(const TestHome &home)
{
    FixtureTree::build(home.path(), {"Downloads/Held photo.png:10"});
    auto vm = std::make_shared<OrganizerVM>();
    vm->scan(OrganizerVM::QuickTarget::downloads);
    const QString moved = home.filePath("Downloads/Images/Held photo.png");
    Road road;
    road.ready = [vm] { return !vm->isScanning() && !vm->proposals().isEmpty(); };
    road.act = [vm] { vm->execute(); };
    road.busy = [vm] { return vm->property("isMoving").toBool(); };
    road.told = [vm] { return vm->proposals().isEmpty(); };
    road.landed = [moved] { return QFileInfo::exists(moved) && logHolds("Files organised"); };
    road.owner = vm;
    return road;
}

}
