#pragma once

#include "Services/FolderSizeService.h"
#include "Services/LargestFilesScanner.h"
#include "State/LatestRequest.h"
#include "State/TrashAction.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <optional>

class AppState;
class QWidget;

// One folder of the walk with its measured children, largest first.
struct StorageLevel
{
    QUrl url;
    QList<FolderSizeNode> nodes;
};

// What the storage browser shows and does, without a widget: the folders walked from a chosen
// root downwards, each with its measured children, the way the level is shown, the largest files
// beneath the current folder and the actions on single items.
//
// Measuring a folder and finding its largest files run off the main thread, behind providers the
// tests replace. Every step that changes which folder is current — a new root, a step in, Back, a
// crumb, the measuring again after a move to the Trash — starts a new generation: only the newest
// measurement is applied and ends the measuring state, and the ones it supersedes are cancelled.
// So fast clicks never stack two levels that are not parent and child. A largest-files list is
// kept only for the folder it was found in.
class StorageBrowserVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isLoadingLargest READ isLoadingLargest NOTIFY isLoadingLargestChanged)
    Q_PROPERTY(bool isMoving READ isMoving NOTIFY isMovingChanged)
    Q_PROPERTY(ViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)

public:
    enum class ViewMode { list, treemap, largest };
    Q_ENUM(ViewMode)
    enum class SortOrder { size, name };
    Q_ENUM(SortOrder)

    static QList<ViewMode> allViewModes() { return {ViewMode::list, ViewMode::treemap, ViewMode::largest}; }
    static QList<SortOrder> allSortOrders() { return {SortOrder::size, SortOrder::name}; }
    static QString rawValue(ViewMode mode);   // "List", "Treemap", "Largest Files"
    static QString rawValue(SortOrder order); // "Size", "Name"
    static std::optional<ViewMode> viewModeFromRawValue(QStringView text);
    static std::optional<SortOrder> sortOrderFromRawValue(QStringView text);

    // The largest-files list holds at most this many files.
    static constexpr qsizetype kLargestLimit = 50;

    using LevelProvider = std::function<QFuture<QList<FolderSizeNode>>(const QUrl &folder)>;
    using LargestProvider = std::function<QFuture<QList<LargeFileItem>>(const QUrl &root)>;

    explicit StorageBrowserVM(AppState &state, QObject *parent = nullptr);
    ~StorageBrowserVM() override;

    // Replace the off-thread work (tests); an empty provider restores the default.
    void setLevelProvider(LevelProvider provider);
    void setLargestProvider(LargestProvider provider);

    const QList<StorageLevel> &stack() const { return m_stack; }
    std::optional<QUrl> currentURL() const;
    QList<FolderSizeNode> currentNodes() const;
    // currentNodes in the chosen order (by name: the platform's case-insensitive comparison,
    // character by character, so file10 comes before file2; equal names keep size order).
    QList<FolderSizeNode> sortedNodes() const;
    // The sum of the current level's sizes, never wrapping around.
    qint64 currentTotal() const;

    bool isScanning() const { return m_isScanning; }
    const std::optional<FolderSizeNode> &pendingDelete() const { return m_pendingDelete; }
    SortOrder sortOrder() const { return m_sortOrder; }
    ViewMode viewMode() const { return m_viewMode; }
    const QList<LargeFileItem> &largestFiles() const { return m_largestFiles; }
    bool isLoadingLargest() const { return m_isLoadingLargest; }
    // From the answer until the outcome of a move to the Trash is taken in.
    bool isMoving() const { return m_isMoving; }

    // A new root: the walk starts over at `folder`, in List mode.
    void navigate(const QUrl &folder);
    // Measures a folder of the current level and makes it the current one; false (and nothing
    // done) for a file or for anything that is not a child of the current level.
    bool drillIn(const FolderSizeNode &node);
    // Back to the level before the current one (never below the root).
    void back();
    // Keeps the levels up to and including `index` (never below the root).
    void goToLevel(int index);
    void setSortOrder(SortOrder order);
    // A change to Largest Files looks for the current folder's largest files afresh.
    void setViewMode(ViewMode mode);
    // Looks for the largest files beneath the current folder; nothing without one.
    void loadLargestFiles();
    // Lets the user choose a folder (through the dialog provider) and walks it.
    void pickFolder();
    // Opens the organiser on `folder`; false when it is no folder that may be handed over.
    bool organiseCurrentFolder(const QUrl &folder);
    // Adds a folder to the backup sources (once).
    void addToBackup(const QUrl &folder);
    // Shows the item in the desktop's file browser; when nothing can, a notice over `from`'s
    // window says so.
    void reveal(const QUrl &item, QWidget *from = nullptr);
    // Asks before the item is moved to the Trash (Cancel is the default), moves it and measures
    // the current folder again; the item leaves the largest-files list too (also when it was
    // no longer there), which in Largest Files mode is then looked for again so the next files
    // move up. `parent` is the window the
    // question belongs to. The move goes to the place the chosen folder was when it was chosen,
    // through no link, and leaves alone what is, holds or lies inside a folder that is backed up
    // or the destination. The move runs off the main thread (isMoving meanwhile); the lists
    // change and the folder is measured again once it has ended. Does nothing while a move runs.
    void trash(const FolderSizeNode &node, QWidget *parent = nullptr);

signals:
    void changed();
    void stackChanged();
    void isScanningChanged();
    void pendingDeleteChanged();
    void sortOrderChanged();
    void viewModeChanged();
    void largestFilesChanged();
    void isLoadingLargestChanged();
    void isMovingChanged();
    // A confirmed move that did not happen, with the platform's reason.
    void trashFailed(const QString &name, const QString &reason);
    // A confirmed move that found nothing where the item was listed: another program moved it
    // first. It leaves the lists like a moved item; nothing else moves.
    void alreadyGone(const QString &name);

private:
    void measure(const QList<StorageLevel> &base, const QUrl &folder);
    void supersedeMeasuring();
    void supersedeLargest();
    // Looks for the largest files again without emptying the list shown.
    void refillLargestFiles();
    void setStack(const QList<StorageLevel> &stack);
    void setScanning(bool scanning);
    void setLoadingLargest(bool loading);
    void setLargestFiles(const QList<LargeFileItem> &files);
    void setPendingDelete(const std::optional<FolderSizeNode> &node);
    void setMoving(bool moving);
    // What the move of `node` (at `path`) did, once it has ended.
    void takeTrashed(const FolderSizeNode &node, const QString &path, const TrashAction::Result &result);

    AppState &m_state;
    LevelProvider m_levelProvider;
    LargestProvider m_largestProvider;
    LatestRequest m_levels;
    LatestRequest m_largest;
    LatestRequest m_moves;
    QFuture<QList<FolderSizeNode>> m_levelWork;
    QFuture<QList<LargeFileItem>> m_largestWork;

    QList<StorageLevel> m_stack;
    // The chosen folder's real place, every link resolved, as it was when it was chosen.
    QString m_realRoot;
    bool m_isScanning = false;
    std::optional<FolderSizeNode> m_pendingDelete;
    SortOrder m_sortOrder = SortOrder::size;
    ViewMode m_viewMode = ViewMode::list;
    QList<LargeFileItem> m_largestFiles;
    bool m_isLoadingLargest = false;
    bool m_isMoving = false;
};
