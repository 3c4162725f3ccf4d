#include "Views/Clean/JunkCleanerVM.h"

#include "Platform/Folders/Trash.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/ByteSum.h"
#include "Services/ActivityStore.h"
#include "Services/StoredKeptFolders.h"
#include "State/AppState.h"
#include "State/TrashAction.h"

#include <QHash>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// What the guard would keep frees nothing, so the scan learns it too: from config.json as it is
// then, and from what the window holds (`held`, learnt on its own thread) that may not be saved.
QFuture<QList<JunkCategory>> scanInBackground(const std::optional<TrashAction::Kept> &held)
{
    return QtConcurrent::run([held] {
        StoredKeptFolders kept;
        if (held)
            kept.alsoKeep([held] { return *held; });
        return JunkScanner::scanSync(Platform::homeDirectory(), kept.now(nullptr));
    });
}

const QString kTrashCategory = QStringLiteral("trash");

bool isInTrash(const JunkCategory &category, const JunkItem &item)
{
    return category.id == kTrashCategory || Platform::isInHomeTrash(item.path());
}

}

JunkCleanerVM::JunkCleanerVM(QObject *parent) : QObject(parent), m_trashProvider(&JunkScanner::measureTrash)
{
    setProvider({});
}

JunkCleanerVM::JunkCleanerVM(AppState &state, QObject *parent) : JunkCleanerVM(parent)
{
    setKeptFolders([&state] { return state.keptFolders(); });
}

void JunkCleanerVM::setProvider(Provider provider)
{
    if (provider) {
        m_provider = std::move(provider);
        return;
    }
    m_provider = [this] { return scanInBackground(m_keptFolders ? std::optional(m_keptFolders()) : std::nullopt); };
}

void JunkCleanerVM::setTrashProvider(TrashProvider provider)
{
    m_trashProvider = provider ? std::move(provider) : TrashProvider(&JunkScanner::measureTrash);
}

qint64 JunkCleanerVM::totalSelectedBytes() const
{
    if (m_selectedItemIDs.isEmpty())
        return 0;
    // A file that several selected items hold through hard links counts once, also when they
    // lie in several categories.
    qint64 total = 0;
    for (const QList<qint64> &sizes : JunkScanner::sizesCountedOnce(m_categories, m_selectedItemIDs))
        for (const qint64 size : sizes)
            total = ByteSum::add(total, size);
    return total;
}

const JunkCategory *JunkCleanerVM::selectedCategory() const
{
    if (!m_selectedCategoryID)
        return nullptr;
    for (const JunkCategory &category : m_categories)
        if (category.id == *m_selectedCategoryID)
            return &category;
    return nullptr;
}

bool JunkCleanerVM::hasTickable(const JunkCategory &category) const
{
    for (const JunkItem &item : category.items)
        if (m_tickable.contains(item.id))
            return true;
    return false;
}

void JunkCleanerVM::setSelectedCategoryID(const std::optional<QString> &id)
{
    if (m_selectedCategoryID == id)
        return;
    m_selectedCategoryID = id;
    emit selectedCategoryIDChanged();
    emit changed();
}

void JunkCleanerVM::scan()
{
    setScanning(true);
    setSelection({});
    setSelectedCategoryID(std::nullopt);
    m_trashMeasures.dropPending(); // the scan measures the Trash too
    m_scans.deliver(this, m_provider(), [this](const QList<JunkCategory> &categories) { apply(categories); });
}

void JunkCleanerVM::apply(const QList<JunkCategory> &categories)
{
    m_tickable.clear();
    for (const JunkCategory &category : categories)
        for (const JunkItem &item : category.items)
            if (!isInTrash(category, item))
                m_tickable.insert(item.id);
    setCategories(categories);
    // Every scan makes new item ids: a tick made while it ran names an item no longer listed,
    // and would otherwise be counted as selected while nothing listed is ticked.
    setSelection({});
    m_notMovedReasons.clear();
    setNotMovedCount(0);
    setGoneCount(0);
    setRecordNote(QString());
    setScanning(false);
    setSelectedCategoryID(m_categories.isEmpty() ? std::nullopt : std::optional<QString>(m_categories.first().id));
}

void JunkCleanerVM::setCategories(const QList<JunkCategory> &categories)
{
    m_categories = categories;
    emit categoriesChanged();
    emit changed();
}

JunkCleanerVM::SelectionState JunkCleanerVM::selectionState(const JunkCategory &category) const
{
    qsizetype tickable = 0;
    qsizetype ticked = 0;
    for (const JunkItem &item : category.items) {
        if (!m_tickable.contains(item.id))
            continue;
        ++tickable;
        if (m_selectedItemIDs.contains(item.id))
            ++ticked;
    }
    if (ticked == 0)
        return SelectionState::none;
    return ticked == tickable ? SelectionState::all : SelectionState::partial;
}

bool JunkCleanerVM::allSelected(const JunkCategory &category) const
{
    for (const JunkItem &item : category.items)
        if (m_tickable.contains(item.id) && !m_selectedItemIDs.contains(item.id))
            return false;
    return true;
}

void JunkCleanerVM::toggleAll(const JunkCategory &category)
{
    if (m_isMoving)
        return;
    if (!hasTickable(category))
        return;
    QSet<QUuid> next = m_selectedItemIDs;
    const bool untick = allSelected(category);
    for (const JunkItem &item : category.items) {
        if (!m_tickable.contains(item.id))
            continue;
        if (untick)
            next.remove(item.id);
        else
            next.insert(item.id);
    }
    setSelection(next);
}

void JunkCleanerVM::selectAll()
{
    if (m_isMoving)
        return;
    QSet<QUuid> next = m_selectedItemIDs;
    next.unite(m_tickable);
    setSelection(next);
}

void JunkCleanerVM::deselectAll()
{
    if (m_isMoving)
        return;
    setSelection({});
}

void JunkCleanerVM::setSelected(const QUuid &itemID, bool selected)
{
    if (m_isMoving || selected == m_selectedItemIDs.contains(itemID) || (selected && !m_tickable.contains(itemID)))
        return;
    QSet<QUuid> next = m_selectedItemIDs;
    if (selected)
        next.insert(itemID);
    else
        next.remove(itemID);
    setSelection(next);
}

void JunkCleanerVM::clean(QWidget *parent)
{
    if (m_isMoving)
        return;
    TrashAction::Choice choice{tr("Move to Trash"), {}};
    const QString home = Platform::homeDirectory();
    QHash<QString, QString> categoryOf; // item id -> category id
    qint64 bytes = 0;
    const QSet<QUuid> chosen = m_selectedItemIDs & m_tickable;
    // Each chosen item carries only what no chosen item before it holds too (hard links), in its
    // category or another, so that the bytes of what moves count each file once.
    const QList<QList<qint64>> counted = JunkScanner::sizesCountedOnce(m_categories, chosen);
    for (qsizetype c = 0; c < m_categories.size(); ++c) {
        const JunkCategory &category = m_categories.at(c);
        const QList<qint64> &sizes = counted.at(c);
        for (qsizetype i = 0; i < category.items.size(); ++i) {
            const JunkItem &item = category.items.at(i);
            if (!chosen.contains(item.id))
                continue;
            const QString key = item.id.toString(QUuid::WithoutBraces);
            choice.items.append({item.path(), sizes.at(i), key, false, home, item.sizeBytes});
            categoryOf.insert(key, category.id);
            bytes = ByteSum::add(bytes, sizes.at(i));
        }
    }
    if (choice.items.isEmpty())
        return;

    const qsizetype count = choice.items.size();
    TrashAction::Request request;
    request.title = count == 1 ? tr("Move 1 item to Trash?") : tr("Move %1 items to Trash?").arg(count);
    request.message = tr("Selected junk (%1) will be moved to Trash. Nothing is permanently deleted \u2014 you can "
                         "restore from Trash if needed.")
                          .arg(Platform::formatByteCount(bytes));
    request.choices = {choice};
    request.kind = ActivityEntry::Kind::clean;
    request.kept = m_keptFolders;
    request.note = [categoryOf](const TrashAction::Result &result) {
        QSet<QString> categories;
        for (const TrashAction::Item &item : result.moved)
            categories.insert(categoryOf.value(item.key));
        const qsizetype moved = result.moved.size();
        // "categories" stays plural whatever the count, as the log has always worded it.
        const QString detail = (moved == 1 ? tr("1 item across %1 categories").arg(categories.size())
                                           : tr("%1 items across %2 categories").arg(moved).arg(categories.size()));
        return TrashAction::Note{tr("Junk files moved to Trash"), detail};
    };

    setShowCleanConfirm(true);
    const QPointer<JunkCleanerVM> alive(this);
    const QFuture<TrashAction::Result> moves = TrashAction::run(request, parent);
    if (!alive)
        return;
    setShowCleanConfirm(false);
    if (!moves.isValid())
        return;
    setMoving(true);
    m_moves.deliver(
        this, moves,
        [this](const TrashAction::Result &result) {
            setMoving(false);
            takeMoved(result);
        },
        [this] { setMoving(false); });
}

void JunkCleanerVM::takeMoved(const TrashAction::Result &result)
{
    QSet<QUuid> moved;
    for (const TrashAction::Item &item : result.moved)
        moved.insert(QUuid::fromString(item.key));
    // What another program moved first is no longer junk here: it leaves the list as well.
    QSet<QUuid> gone;
    for (const TrashAction::Item &item : result.gone)
        gone.insert(QUuid::fromString(item.key));
    setGoneCount(int(gone.size()));
    // Each refusal names its item; the items left once what must stay could no longer be known
    // share one reason, told once in the tool's words.
    m_notMovedReasons.clear();
    for (const TrashAction::Failure &failure : result.notMoved) {
        if (failure.kind == TrashAction::Failure::Kind::refused)
            m_notMovedReasons << failure.reason;
    }
    if (!result.keptUnknown.isEmpty())
        m_notMovedReasons << (result.moved.isEmpty() ? tr("Nothing was moved: %1") : tr("Nothing more was moved: %1"))
                                 .arg(result.keptUnknown);
    if (m_notMovedCount == int(result.notMoved.size()) && m_notMovedCount > 0)
        emit notMovedCountChanged(); // the same count, maybe other reasons
    setNotMovedCount(int(result.notMoved.size()));
    // The entry is written on the store writer: the note comes once it is, or once it cannot be.
    setRecordNote(QString());
    if (result.recording.isValid())
        m_records.deliver(this, result.recording, [this](const ActivityRecorder::Recorded &recorded) {
            setRecordNote(ActivityRecorder::note(recorded));
        });
    if (moved.isEmpty() && gone.isEmpty())
        return;
    dropMoved(moved + gone);
    // What moved lies in the Trash now, and what was gone most likely too: a Trash category
    // listed with its old count would tell less than the Trash holds.
    const bool trashListed = std::any_of(m_categories.cbegin(), m_categories.cend(),
                                         [](const JunkCategory &category) { return category.id == kTrashCategory; });
    if (trashListed)
        m_trashMeasures.deliver(this, m_trashProvider(), [this](const JunkCategory &trash) { takeTrash(trash); });
}

void JunkCleanerVM::dropMoved(const QSet<QUuid> &moved)
{
    setSelection(m_selectedItemIDs - moved);
    QList<JunkCategory> remaining;
    for (const JunkCategory &category : std::as_const(m_categories)) {
        JunkCategory left = category.without(moved);
        if (!left.items.isEmpty())
            remaining.append(std::move(left));
    }
    m_tickable -= moved;
    setCategories(remaining);
    showFirstIfGone();
}

void JunkCleanerVM::takeTrash(const JunkCategory &trash)
{
    // Nothing in the Trash is ever ticked, so the ticks stay as they are.
    QList<JunkCategory> categories = m_categories;
    const auto at = std::find_if(categories.begin(), categories.end(),
                                 [](const JunkCategory &category) { return category.id == kTrashCategory; });
    if (at == categories.end())
        return;
    if (trash.items.isEmpty())
        categories.erase(at);
    else
        *at = trash;
    setCategories(categories);
    showFirstIfGone();
}

void JunkCleanerVM::showFirstIfGone()
{
    if (m_selectedCategoryID && !selectedCategory())
        setSelectedCategoryID(m_categories.isEmpty() ? std::nullopt : std::optional<QString>(m_categories.first().id));
}

void JunkCleanerVM::setSelection(const QSet<QUuid> &ids)
{
    if (m_selectedItemIDs == ids)
        return;
    m_selectedItemIDs = ids;
    emit selectedItemIDsChanged();
    emit changed();
}

void JunkCleanerVM::setScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
    emit changed();
}

void JunkCleanerVM::setShowCleanConfirm(bool shown)
{
    if (m_showCleanConfirm == shown)
        return;
    m_showCleanConfirm = shown;
    emit showCleanConfirmChanged();
    emit changed();
}

void JunkCleanerVM::setMoving(bool moving)
{
    if (m_isMoving == moving)
        return;
    m_isMoving = moving;
    emit isMovingChanged();
    emit changed();
}

void JunkCleanerVM::setRecordNote(const QString &note)
{
    if (m_recordNote == note)
        return;
    m_recordNote = note;
    emit recordNoteChanged();
    emit changed();
}

void JunkCleanerVM::setGoneCount(int count)
{
    if (m_goneCount == count)
        return;
    m_goneCount = count;
    emit goneCountChanged();
    emit changed();
}

void JunkCleanerVM::setNotMovedCount(int count)
{
    if (m_notMovedCount == count)
        return;
    m_notMovedCount = count;
    emit notMovedCountChanged();
    emit changed();
}
