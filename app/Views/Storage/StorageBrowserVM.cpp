#include "Views/Storage/StorageBrowserVM.h"

#include "Components/DialogProvider.h"
#include "Components/FileBrowser.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/ByteSum.h"
#include "State/AppState.h"
#include "State/Navigator.h"
#include "State/TrashAction.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Each kind of walk has a small pool of its own: a walk superseded while it waits is cancelled
// before it starts, the walks never crowd out the pool the deep-size walk spreads over, and a new
// walk finds room beside superseded ones that are still running to their end.
QThreadPool &pool(int which)
{
    // Owned by the application, so the walks end with it; made again for a later one.
    static QPointer<QThreadPool> pools[2];
    if (!pools[which]) {
        pools[which] = new QThreadPool(QCoreApplication::instance());
        pools[which]->setMaxThreadCount(4);
    }
    return *pools[which];
}

QFuture<QList<FolderSizeNode>> measureInBackground(const QUrl &folder)
{
    return QtConcurrent::run(&pool(0), [folder](QPromise<QList<FolderSizeNode>> &promise) {
        if (!promise.isCanceled())
            promise.addResult(FolderSizeService::scanLevel(folder));
    });
}

QFuture<QList<LargeFileItem>> findLargestInBackground(const QUrl &root)
{
    return QtConcurrent::run(&pool(1), [root](QPromise<QList<LargeFileItem>> &promise) {
        if (!promise.isCanceled())
            promise.addResult(LargestFilesScanner::scan(root, StorageBrowserVM::kLargestLimit));
    });
}

QString pathOf(const QUrl &url)
{
    return Platform::withoutTrailingSlashes(url.toLocalFile());
}

bool isAtOrBelow(const QString &path, const QString &top)
{
    return path == top || path.startsWith(top == u"/" ? top : top + u'/');
}

}

QString StorageBrowserVM::rawValue(ViewMode mode)
{
    switch (mode) {
    case ViewMode::list:
        return QStringLiteral("List");
    case ViewMode::treemap:
        return QStringLiteral("Treemap");
    case ViewMode::largest:
        return QStringLiteral("Largest Files");
    }
    return QString();
}

QString StorageBrowserVM::rawValue(SortOrder order)
{
    return order == SortOrder::name ? QStringLiteral("Name") : QStringLiteral("Size");
}

std::optional<StorageBrowserVM::ViewMode> StorageBrowserVM::viewModeFromRawValue(QStringView text)
{
    for (ViewMode mode : allViewModes())
        if (rawValue(mode) == text)
            return mode;
    return std::nullopt;
}

std::optional<StorageBrowserVM::SortOrder> StorageBrowserVM::sortOrderFromRawValue(QStringView text)
{
    for (SortOrder order : allSortOrders())
        if (rawValue(order) == text)
            return order;
    return std::nullopt;
}

StorageBrowserVM::StorageBrowserVM(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_levelProvider(measureInBackground)
    , m_largestProvider(findLargestInBackground)
{
}

StorageBrowserVM::~StorageBrowserVM()
{
    // A screen that is left takes its walks along: what has not started never starts.
    m_levelWork.cancel();
    m_largestWork.cancel();
}

void StorageBrowserVM::setLevelProvider(LevelProvider provider)
{
    m_levelProvider = provider ? std::move(provider) : LevelProvider(measureInBackground);
}

void StorageBrowserVM::setLargestProvider(LargestProvider provider)
{
    m_largestProvider = provider ? std::move(provider) : LargestProvider(findLargestInBackground);
}

std::optional<QUrl> StorageBrowserVM::currentURL() const
{
    if (m_stack.isEmpty())
        return std::nullopt;
    return m_stack.last().url;
}

QList<FolderSizeNode> StorageBrowserVM::currentNodes() const
{
    return m_stack.isEmpty() ? QList<FolderSizeNode>() : m_stack.last().nodes;
}

QList<FolderSizeNode> StorageBrowserVM::sortedNodes() const
{
    QList<FolderSizeNode> nodes = currentNodes();
    if (m_sortOrder == SortOrder::name) {
        // The platform's own comparison of names, letter by letter: file10 comes before file2.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(nodes.begin(), nodes.end(), [&](const FolderSizeNode &a, const FolderSizeNode &b) {
            return collator.compare(a.name, b.name) < 0;
        });
    }
    return nodes;
}

qint64 StorageBrowserVM::currentTotal() const
{
    return ByteSum::ofSizes(currentNodes(), &FolderSizeNode::totalBytes);
}

void StorageBrowserVM::navigate(const QUrl &folder)
{
    m_realRoot = QFileInfo(pathOf(folder)).canonicalFilePath();
    setStack({});
    setViewMode(ViewMode::list);
    supersedeLargest();
    setLargestFiles({});
    measure({}, folder);
}

bool StorageBrowserVM::drillIn(const FolderSizeNode &node)
{
    if (!node.isDirectory || m_stack.isEmpty())
        return false;
    const QList<FolderSizeNode> &children = m_stack.last().nodes;
    const bool isChild = std::any_of(children.begin(), children.end(),
                                     [&](const FolderSizeNode &child) { return child.url == node.url; });
    if (!isChild)
        return false;
    supersedeLargest();
    setLargestFiles({});
    measure(m_stack, node.url);
    return true;
}

void StorageBrowserVM::back()
{
    goToLevel(int(m_stack.size()) - 2);
}

void StorageBrowserVM::goToLevel(int index)
{
    if (index < 0 || index >= m_stack.size() - 1)
        return;
    // A step up ends whatever was being measured: its result belongs to a folder no longer shown.
    supersedeMeasuring();
    setScanning(false);
    setStack(m_stack.mid(0, index + 1));
    if (m_viewMode == ViewMode::largest)
        loadLargestFiles();
}

void StorageBrowserVM::setSortOrder(SortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    emit sortOrderChanged();
    emit changed();
}

void StorageBrowserVM::setViewMode(ViewMode mode)
{
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    emit viewModeChanged();
    emit changed();
    if (mode == ViewMode::largest)
        loadLargestFiles();
}

void StorageBrowserVM::loadLargestFiles()
{
    const std::optional<QUrl> folder = currentURL();
    if (!folder)
        return;
    supersedeLargest();
    setLargestFiles({});
    setLoadingLargest(true);
    m_largestWork = m_largestProvider(*folder);
    m_largest.deliver(this, m_largestWork, [this, folder = *folder](const QList<LargeFileItem> &files) {
        // Only the folder it was found in shows the list.
        if (currentURL() == folder)
            setLargestFiles(files);
        setLoadingLargest(false);
    });
}

void StorageBrowserVM::refillLargestFiles()
{
    const std::optional<QUrl> folder = currentURL();
    if (!folder)
        return;
    m_largest.dropPending();
    m_largestWork.cancel();
    m_largestWork = m_largestProvider(*folder);
    m_largest.deliver(this, m_largestWork, [this, folder = *folder](const QList<LargeFileItem> &files) {
        if (currentURL() == folder)
            setLargestFiles(files);
    });
}

void StorageBrowserVM::pickFolder()
{
    AppPlatform::OpenPanelRequest request;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.message = tr("Choose a folder to inspect.");
    request.prompt = tr("Browse");
    if (const std::optional<QUrl> folder = AppPlatform::DialogProvider::current().chooseOne(request, nullptr))
        navigate(*folder);
}

bool StorageBrowserVM::organiseCurrentFolder(const QUrl &folder)
{
    return m_state.navigator()->openWithFolder(Screen::organizer, folder);
}

void StorageBrowserVM::addToBackup(const QUrl &folder)
{
    m_state.addCustomSource(folder);
}

void StorageBrowserVM::reveal(const QUrl &item, QWidget *from)
{
    FileBrowser::revealItem(pathOf(item), from);
}

void StorageBrowserVM::trash(const FolderSizeNode &node, QWidget *parent)
{
    if (m_isMoving)
        return;
    setPendingDelete(node);
    TrashAction::Request request;
    request.title = tr("Move \"%1\" to Trash?").arg(Platform::visibleText(node.name));
    request.message = tr("This cannot be undone from here. You can recover it from the Trash.");
    const QString path = pathOf(node.url);
    // The row names a place below the chosen folder as it was when chosen: the move walks there
    // from the root folder without following a link, so a folder swapped for a link since —
    // the chosen one included — leads nowhere else.
    const QString root = m_stack.isEmpty() ? QString() : pathOf(m_stack.first().url);
    TrashAction::Item item{path, node.totalBytes, node.id.toString(QUuid::WithoutBraces), false, root};
    if (!m_realRoot.isEmpty() && isAtOrBelow(path, root) && path != root) {
        item.path = Platform::joinedPath(m_realRoot, path.mid(root == u'/' ? 1 : root.size() + 1));
        item.within = QStringLiteral("/");
    }
    request.choices = {{tr("Move to Trash"), {item}}};
    request.kept = [this] { return m_state.keptFolders(); };
    request.pickedByUser = true;
    const QFuture<TrashAction::Result> moves = TrashAction::run(request, parent);
    setPendingDelete(std::nullopt);
    if (!moves.isValid())
        return;
    setMoving(true);
    m_moves.deliver(
        this, moves,
        [this, node, path](const TrashAction::Result &result) {
            setMoving(false);
            takeTrashed(node, path, result);
        },
        [this] { setMoving(false); });
}

void StorageBrowserVM::takeTrashed(const FolderSizeNode &node, const QString &path, const TrashAction::Result &result)
{
    for (const TrashAction::Failure &failure : result.notMoved)
        emit trashFailed(node.name, failure.reason);
    if (!result.gone.isEmpty())
        emit alreadyGone(node.name);
    // What another program moved first leaves the lists just as what moved.
    if (!result.moved.isEmpty() || !result.gone.isEmpty()) {
        QList<LargeFileItem> files = m_largestFiles;
        files.removeIf([&](const LargeFileItem &file) { return isAtOrBelow(pathOf(file.url), path); });
        if (files.size() != m_largestFiles.size()) {
            setLargestFiles(files);
            // The files that come next move up into the places freed: the list is looked for
            // again, and what is left of it stays in view until the new one is found.
            if (m_viewMode == ViewMode::largest)
                refillLargestFiles();
        }
    }
    if (m_stack.isEmpty())
        return;
    measure(m_stack.mid(0, m_stack.size() - 1), m_stack.last().url);
}

// The level measured is appended to `base` once measured, unless a newer step came first.
void StorageBrowserVM::measure(const QList<StorageLevel> &base, const QUrl &folder)
{
    supersedeMeasuring();
    setScanning(true);
    m_levelWork = m_levelProvider(folder);
    m_levels.deliver(this, m_levelWork, [this, base, folder](const QList<FolderSizeNode> &nodes) {
        QList<StorageLevel> stack = base;
        stack.append({folder, nodes});
        setStack(stack);
        setScanning(false);
    });
}

void StorageBrowserVM::supersedeMeasuring()
{
    m_levels.dropPending();
    m_levelWork.cancel();
}

void StorageBrowserVM::supersedeLargest()
{
    m_largest.dropPending();
    m_largestWork.cancel();
    setLoadingLargest(false);
}

void StorageBrowserVM::setStack(const QList<StorageLevel> &stack)
{
    if (stack.isEmpty() && m_stack.isEmpty())
        return;
    m_stack = stack;
    emit stackChanged();
    emit changed();
}

void StorageBrowserVM::setScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
    emit changed();
}

void StorageBrowserVM::setLoadingLargest(bool loading)
{
    if (m_isLoadingLargest == loading)
        return;
    m_isLoadingLargest = loading;
    emit isLoadingLargestChanged();
    emit changed();
}

void StorageBrowserVM::setMoving(bool moving)
{
    if (m_isMoving == moving)
        return;
    m_isMoving = moving;
    emit isMovingChanged();
    emit changed();
}

void StorageBrowserVM::setLargestFiles(const QList<LargeFileItem> &files)
{
    if (files.isEmpty() && m_largestFiles.isEmpty())
        return;
    m_largestFiles = files;
    emit largestFilesChanged();
    emit changed();
}

void StorageBrowserVM::setPendingDelete(const std::optional<FolderSizeNode> &node)
{
    m_pendingDelete = node;
    emit pendingDeleteChanged();
    emit changed();
}
