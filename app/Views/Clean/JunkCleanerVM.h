#pragma once

#include "Services/JunkScanner.h"
#include "State/LatestRequest.h"
#include "State/TrashAction.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class QWidget;

// What the junk cleaner shows and does, without a widget: the categories of the last scan, the
// category shown on the right, the ticked items across all categories, and the move of the
// ticked items to the Trash. The scan runs off the main thread; of two scans that overlap only
// the newer one's result is applied, and only it ends the scanning state.
//
// Items that already lie in the Trash (the "Trash" category, or anything inside the Trash's
// files folder) are listed but can never be ticked, so they are never moved again and never
// count in what a move would free — the same rule as the command line's clean.
class JunkCleanerVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<JunkCategory> categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(std::optional<QString> selectedCategoryID READ selectedCategoryID WRITE setSelectedCategoryID NOTIFY
                   selectedCategoryIDChanged)
    Q_PROPERTY(QSet<QUuid> selectedItemIDs READ selectedItemIDs NOTIFY selectedItemIDsChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool showCleanConfirm READ showCleanConfirm NOTIFY showCleanConfirmChanged)
    Q_PROPERTY(bool isMoving READ isMoving NOTIFY isMovingChanged)
    Q_PROPERTY(qint64 totalSelectedBytes READ totalSelectedBytes NOTIFY selectedItemIDsChanged)
    Q_PROPERTY(int notMovedCount READ notMovedCount NOTIFY notMovedCountChanged)
    Q_PROPERTY(int goneCount READ goneCount NOTIFY goneCountChanged)
    Q_PROPERTY(QString recordNote READ recordNote NOTIFY recordNoteChanged)

public:
    enum class SelectionState { none, partial, all };
    Q_ENUM(SelectionState)

    // Finds the junk; the default is the junk scanner on the global thread pool.
    using Provider = std::function<QFuture<QList<JunkCategory>>()>;
    // Measures the Trash again once a move has added to it; the default is the junk scanner's.
    using TrashProvider = std::function<QFuture<JunkCategory>()>;

    explicit JunkCleanerVM(QObject *parent = nullptr);
    // The screen's own: moves leave alone what the state keeps.
    explicit JunkCleanerVM(AppState &state, QObject *parent = nullptr);

    const QList<JunkCategory> &categories() const { return m_categories; }
    const std::optional<QString> &selectedCategoryID() const { return m_selectedCategoryID; }
    const QSet<QUuid> &selectedItemIDs() const { return m_selectedItemIDs; }
    bool isScanning() const { return m_isScanning; }
    bool showCleanConfirm() const { return m_showCleanConfirm; }
    // From the answer until the outcome of the move to the Trash is taken in: no other move
    // starts meanwhile.
    bool isMoving() const { return m_isMoving; }
    // How many ticked items the last move to the Trash could not move (they stay listed and
    // ticked); 0 after a scan.
    int notMovedCount() const { return m_notMovedCount; }
    // Why each of them could not be moved, in the order they were tried.
    const QStringList &notMovedReasons() const { return m_notMovedReasons; }
    // How many ticked items the last move found no longer where they were listed (another
    // program moved them first): they left the list like the moved ones; 0 after a scan.
    int goneCount() const { return m_goneCount; }
    // The note that the last move's activity entry could not be written, set once its write has
    // ended (a scan begun meanwhile does not hide it); empty when it was written, nothing moved
    // or it is still waiting, and after a scan.
    const QString &recordNote() const { return m_recordNote; }

    // The bytes of the listed items that are ticked.
    qint64 totalSelectedBytes() const;
    // The category whose id is selectedCategoryID, when it is listed.
    const JunkCategory *selectedCategory() const;
    // Whether the listed item may be ticked: false for one already in the Trash.
    bool canTick(const QUuid &itemID) const { return m_tickable.contains(itemID); }
    // Whether the category holds an item that may be ticked.
    bool hasTickable(const JunkCategory &category) const;

    // Replace the scanning and the Trash's measuring (tests); an empty provider restores the
    // default.
    void setProvider(Provider provider);
    void setTrashProvider(TrashProvider provider);
    // What a move must leave alone besides the home folder, asked at the move of each item;
    // none by default.
    void setKeptFolders(std::function<TrashAction::Kept()> kept) { m_keptFolders = std::move(kept); }

    void setSelectedCategoryID(const std::optional<QString> &id);

    // Starts a scan: the selection and the shown category are cleared at once, the previous
    // categories stay until the result arrives.
    void scan();

    SelectionState selectionState(const JunkCategory &category) const;
    // True when every item of the category that may be ticked is ticked (also when none may).
    bool allSelected(const JunkCategory &category) const;
    // The ticks stand as they were while a move runs: what it moves was chosen when it began.
    // Unticks the category's items when all are ticked, else ticks them all.
    void toggleAll(const JunkCategory &category);
    void selectAll();
    void deselectAll();
    void setSelected(const QUuid &itemID, bool selected);

    // Asks (through the dialog provider, "Cancel" the default), moves the ticked items to the
    // Trash, records what moved in the activity log, and drops the moved items, their ticks and
    // the categories they emptied; a listed Trash category is measured again, since what moved
    // is in it now. Items that could not be moved stay listed and ticked; items no longer there
    // leave the list as well, counted apart (goneCount), and nothing else moves. The
    // scan looked in the home folder: each move starts there and follows no link below it, and
    // leaves alone what is, holds or lies inside a kept folder.
    // `parent` is the window the question belongs to. The moves run off the main thread
    // (isMoving meanwhile); the lists and counts change once they have ended. Does nothing
    // while a move runs.
    void clean(QWidget *parent = nullptr);

signals:
    void changed();
    void categoriesChanged();
    void selectedCategoryIDChanged();
    void selectedItemIDsChanged();
    void isScanningChanged();
    void showCleanConfirmChanged();
    void isMovingChanged();
    void notMovedCountChanged();
    void goneCountChanged();
    void recordNoteChanged();

private:
    void apply(const QList<JunkCategory> &categories);
    void setCategories(const QList<JunkCategory> &categories);
    void setSelection(const QSet<QUuid> &ids);
    void setScanning(bool scanning);
    void setShowCleanConfirm(bool shown);
    void setMoving(bool moving);
    // What the moves did, once they have ended.
    void takeMoved(const TrashAction::Result &result);
    void setNotMovedCount(int count);
    void setGoneCount(int count);
    void setRecordNote(const QString &note);
    void dropMoved(const QSet<QUuid> &moved);
    void takeTrash(const JunkCategory &trash);
    void showFirstIfGone();

    Provider m_provider;
    TrashProvider m_trashProvider;
    QStringList m_notMovedReasons;
    std::function<TrashAction::Kept()> m_keptFolders;
    LatestRequest m_scans;
    LatestRequest m_trashMeasures;
    LatestRequest m_moves;
    LatestRequest m_records; // the last move's activity entry, written on the store writer
    QList<JunkCategory> m_categories;
    std::optional<QString> m_selectedCategoryID;
    QSet<QUuid> m_selectedItemIDs;
    QSet<QUuid> m_tickable; // the listed items that are not already in the Trash
    bool m_isScanning = false;
    bool m_showCleanConfirm = false;
    bool m_isMoving = false;
    int m_notMovedCount = 0;
    int m_goneCount = 0;
    QString m_recordNote;
};
