/*
 * Keeps the organiser screen's state apart from any widget: the folder, the proposals found in it,
 * the chosen categories and files, and whether a scan or a move is running. scan() empties the
 * lists, hands the folder to the proposer and, through m_scans, shows the latest result in
 * showResult(). execute() copies the proposals and the chosen files into a job on WindowMoves and,
 * through m_moves, takes the outcome back in takeMoved(). Each private setter emits its own signal
 * and then changed(), which a view can redraw on. While m_isMoving is set, scans, ticks and new
 * moves are refused.
 */
#include "Views/Organise/OrganizerVM.h"

#include "Components/DialogProvider.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/ByteSum.h"
#include "State/ActivityRecorder.h"
#include "State/AppState.h"
#include "State/WindowMoves.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {
// Runs the service's proposal on Qt's global thread pool; the folder is captured by value, so the
// job keeps its own copy of the URL.
QFuture<QList<OrganizeProposal>> proposeInBackground(const QUrl &folder)
{
    return QtConcurrent::run([folder] { return OrganizerService::propose(folder); });
}

// Collects every category's id; with fileIDs() it makes up the full selection that
// selectEverything() applies.
QSet<QUuid> proposalIDs(const QList<OrganizeProposal> &proposals)
{
    QSet<QUuid> ids;
    for (const OrganizeProposal &p : proposals)
        ids.insert(p.id);
    return ids;
}

// Collects the ids of the files of every proposal, across categories; as they go into a set, a
// repeated id counts once.
QSet<QUuid> fileIDs(const QList<OrganizeProposal> &proposals)
{
    QSet<QUuid> ids;
    for (const OrganizeProposal &p : proposals)
        for (const FileProposal &f : p.files)
            ids.insert(f.id);
    return ids;
}

// Returns a pointer into the given list, or null when no proposal has the id; the pointer is good
// only until that list changes.
const OrganizeProposal *find(const QList<OrganizeProposal> &proposals, const QUuid &id)
{
    for (const OrganizeProposal &p : proposals)
        if (p.id == id)
            return &p;
    return nullptr;
}
}

// The view lists the quick-target rows in this order.
QList<OrganizerVM::QuickTarget> OrganizerVM::allQuickTargets()
{
    return {QuickTarget::desktop, QuickTarget::downloads};
}

QString OrganizerVM::rawValue(QuickTarget target)
{
    switch (target) {
    case QuickTarget::desktop:
        return QStringLiteral("Desktop");
    case QuickTarget::downloads:
        return QStringLiteral("Downloads");
    }
    // Reached only for a value outside the enum's two members.
    return QString();
}

// Matches the text exactly, case included: "Desktop" gives desktop, while "desktop" gives nullopt.
std::optional<OrganizerVM::QuickTarget> OrganizerVM::quickTargetFromRawValue(QStringView text)
{
    for (QuickTarget target : allQuickTargets())
        if (text == rawValue(target))
            return target;
    return std::nullopt;
}

QUrl OrganizerVM::folderOf(QuickTarget target)
{
    return QUrl::fromLocalFile(Platform::homeDirectory() + u'/' + rawValue(target));
}

// Starts with the default proposer and mover; setProposer() and setMover() replace them later.
OrganizerVM::OrganizerVM(QObject *parent)
    : QObject(parent)
    , m_proposer(proposeInBackground)
    , m_mover(&OrganizerService::execute)
{
}

OrganizerVM::OrganizerVM(AppState &state, QObject *parent) : OrganizerVM(parent)
{
    // The navigator hands over only a real local folder, and only while this screen is shown.
    connect(state.navigator(), &Navigator::folderHandedOver, this, [this](Screen screen, const QUrl &folder) {
        if (screen != Screen::organizer || !Navigator::handableFolder(folder))
            return;
        // A handed-over folder is scanned as a custom one, so no quick target stays highlighted.
        setActiveTarget(std::nullopt);
        scan(folder);
    });
}

void OrganizerVM::setProposer(Proposer proposer)
{
    // An empty function would throw std::bad_function_call once scan() called it, so an empty one
    // brings back the default.
    m_proposer = proposer ? std::move(proposer) : Proposer(proposeInBackground);
}

void OrganizerVM::setMover(Mover mover)
{
    m_mover = mover ? std::move(mover) : Mover(&OrganizerService::execute);
}

void OrganizerVM::setSelectedProposalID(const std::optional<QUuid> &id)
{
    // An id that is not in the current list becomes none, so the selection never points at an
    // unlisted proposal; a stale id left over from an earlier scan, for instance, gives nullopt.
    const std::optional<QUuid> next = id && find(m_proposals, *id) ? id : std::nullopt;
    if (next == m_selectedProposalID)
        return;
    m_selectedProposalID = next;
    emit selectedProposalIDChanged();
    emit changed();
}

void OrganizerVM::setShowConfirm(bool show)
{
    if (show == m_showConfirm)
        return;
    m_showConfirm = show;
    emit showConfirmChanged();
    emit changed();
}

void OrganizerVM::setActiveTarget(std::optional<QuickTarget> target)
{
    if (target == m_activeTarget)
        return;
    m_activeTarget = target;
    emit activeTargetChanged();
    emit changed();
}

void OrganizerVM::setProposals(const QList<OrganizeProposal> &proposals)
{
    // Unlike the other setters, this one has no equality check and emits even when the list is
    // unchanged.
    m_proposals = proposals;
    emit proposalsChanged();
    emit changed();
}

void OrganizerVM::setSelectedCategories(const QSet<QUuid> &ids)
{
    if (ids == m_selectedCategories)
        return;
    m_selectedCategories = ids;
    emit selectedCategoriesChanged();
    emit changed();
}

void OrganizerVM::setSelectedFiles(const QSet<QUuid> &ids)
{
    if (ids == m_selectedFiles)
        return;
    m_selectedFiles = ids;
    emit selectedFilesChanged();
    emit changed();
}

void OrganizerVM::setScanning(bool scanning)
{
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
    emit changed();
}

qint64 OrganizerVM::selectedBytes() const
{
    // Walks the listed proposals rather than the chosen set, so an id that is chosen but no longer
    // listed adds nothing; each size goes through ByteSum::add.
    qint64 total = 0;
    for (const OrganizeProposal &p : m_proposals)
        for (const FileProposal &f : p.files)
            if (m_selectedFiles.contains(f.id))
                total = ByteSum::add(total, f.sizeBytes);
    return total;
}

QString OrganizerVM::selectedSizeFormatted() const
{
    return Platform::formatByteCount(selectedBytes());
}

std::optional<OrganizeProposal> OrganizerVM::shownProposal() const
{
    if (!m_selectedProposalID)
        return std::nullopt;
    if (const OrganizeProposal *p = find(m_proposals, *m_selectedProposalID))
        return *p;
    return std::nullopt;
}

void OrganizerVM::scan(QuickTarget target)
{
    if (m_isMoving)
        return;
    // The highlight changes only when no move runs; scan(QUrl) would refuse anyway, but by then
    // the highlight would already have moved.
    setActiveTarget(target);
    scan(folderOf(target));
}

void OrganizerVM::pickCustomFolder(QWidget *parent)
{
    if (m_isMoving)
        return;
    AppPlatform::OpenPanelRequest request;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.prompt = QStringLiteral("Choose");
    request.message = QStringLiteral("Select a folder to organise.");
    // nullopt means the panel was cancelled; the lists and the highlight stay as they were.
    const std::optional<QUrl> folder = AppPlatform::DialogProvider::current().chooseOne(request, parent);
    if (!folder)
        return;
    setActiveTarget(std::nullopt);
    scan(*folder);
}

void OrganizerVM::scan(const QUrl &folder)
{
    // The files being moved stay listed until the move has told what became of them.
    if (m_isMoving)
        return;
    // Only a different folder announces a change; a rescan of the same folder still empties and
    // reloads everything below.
    if (m_targetFolder != folder) {
        m_targetFolder = folder;
        emit targetFolderChanged();
        emit changed();
    }
    // Scanning is set before the lists are emptied, so a view redrawn on each changed() shows the
    // spinner rather than the "already organised" state in between.
    setScanning(true);
    setProposals({});
    setSelectedCategories({});
    setSelectedFiles({});
    // Everything is emptied before the new result arrives, so no tick or choice from the old
    // folder carries over.
    setSelectedProposalID(std::nullopt);
    // A newer scan makes this one stale: its result is dropped and it does not end the
    // scanning state of the newer one.
    m_scans.deliver(this, m_proposer(folder),
                    [this](const QList<OrganizeProposal> &proposals) { showResult(proposals); });
}

void OrganizerVM::showResult(const QList<OrganizeProposal> &proposals)
{
    // Proposals go in first, because setSelectedProposalID() checks the id against m_proposals;
    // selecting before this line would drop the first id.
    setProposals(proposals);
    // A fresh result starts with every category and every file chosen.
    selectEverything();
    setSelectedProposalID(proposals.isEmpty() ? std::nullopt : std::optional(proposals.first().id));
    // Scanning ends last, so when the view leaves the spinner, the list is already filled and
    // selected.
    setScanning(false);
}

void OrganizerVM::selectEverything()
{
    setSelectedCategories(proposalIDs(m_proposals));
    setSelectedFiles(fileIDs(m_proposals));
}

void OrganizerVM::toggleCategory(const QUuid &proposalID)
{
    const OrganizeProposal *proposal = find(m_proposals, proposalID);
    if (!proposal || m_isMoving)
        return;
    // Works on copies and sets both at the end, so each set's signal fires only once.
    QSet<QUuid> categories = m_selectedCategories;
    QSet<QUuid> files = m_selectedFiles;
    // A ticked category unticks along with all its files, and an unticked one ticks along with all
    // of them; a category with 2 of its 3 files chosen is unticked, so it becomes fully chosen.
    const bool ticked = categories.contains(proposalID);
    if (ticked)
        categories.remove(proposalID);
    else
        categories.insert(proposalID);
    for (const FileProposal &f : proposal->files) {
        if (ticked)
            files.remove(f.id);
        else
            files.insert(f.id);
    }
    setSelectedCategories(categories);
    setSelectedFiles(files);
}

void OrganizerVM::toggleSelectAll()
{
    if (m_isMoving)
        return;
    // Compares counts only: when every category is ticked, everything is cleared, and otherwise
    // everything is chosen. With no proposals both sizes are 0, so the press clears sets that are
    // already empty.
    if (m_selectedCategories.size() == m_proposals.size()) {
        setSelectedCategories({});
        setSelectedFiles({});
        return;
    }
    selectEverything();
}

void OrganizerVM::setFile(const QUuid &fileID, bool selected, const QUuid &proposalID)
{
    if (m_isMoving)
        return;
    QSet<QUuid> files = m_selectedFiles;
    // Unchoosing any file unticks its category, so a category stays ticked only while all of its
    // files are chosen.
    if (!selected) {
        files.remove(fileID);
        setSelectedFiles(files);
        QSet<QUuid> categories = m_selectedCategories;
        categories.remove(proposalID);
        setSelectedCategories(categories);
        return;
    }
    files.insert(fileID);
    setSelectedFiles(files);
    const OrganizeProposal *proposal = find(m_proposals, proposalID);
    // For an unknown category the file is still chosen, but no category is ticked.
    if (!proposal)
        return;
    // The category ticks only once its last unchosen file is chosen; choosing 2 of 3 files leaves
    // it unticked.
    for (const FileProposal &f : proposal->files)
        if (!files.contains(f.id))
            return;
    QSet<QUuid> categories = m_selectedCategories;
    categories.insert(proposalID);
    setSelectedCategories(categories);
}

bool OrganizerVM::execute()
{
    if (m_isMoving)
        return false;
    setMoving(true);
    // The mover works on copies, and asks for the entry itself: it is written also when this
    // screen is gone by the time the files have moved.
    const QString in = m_targetFolder ? Platform::lastPathComponent(m_targetFolder->toLocalFile()) : QString();
    const QFuture<Outcome> moves = WindowMoves::shared().start([mover = m_mover, proposals = m_proposals,
                                                                selected = m_selectedFiles,
                                                                in](const WindowMoves::StopAsked &stopAsked) {
        const OrganizerService::ExecuteResult result = mover(proposals, selected, stopAsked);
        Outcome outcome;
        // These count ids, so moved and gone are file counts; moved and gone ids together form
        // left, which takeMoved() removes from the lists.
        outcome.moved = result.movedIds.size();
        outcome.movedBytes = result.movedBytes;
        outcome.errors = result.errors;
        outcome.gone = result.goneIds.size();
        outcome.left = result.movedIds + result.goneIds;
        // A run that moved nothing writes no activity entry, and recording stays a default
        // QFuture, which the view checks with isValid().
        if (outcome.moved > 0) {
            // Gives, for example, "1 file sorted into subfolders in Downloads" or "3 files sorted
            // into subfolders".
            QString detail = QStringLiteral("%1 file%2 sorted into subfolders")
                                 .arg(outcome.moved)
                                 .arg(outcome.moved == 1 ? QString() : QStringLiteral("s"));
            if (!in.isEmpty())
                detail += QStringLiteral(" in ") + in;
            outcome.recording = ActivityRecorder::post(ActivityEntry::Kind::organise, QStringLiteral("Files organised"),
                                                       detail, outcome.movedBytes, outcome.moved);
        }
        return outcome;
    });
    // The first callback takes a finished outcome; the second only clears the moving state, with
    // no list change and no executed().
    m_moves.deliver(
        this, moves,
        [this](const Outcome &outcome) {
            // The lists change before moving ends and before executed() is emitted, so whoever
            // handles the outcome sees the lists already trimmed.
            takeMoved(outcome);
            setMoving(false);
            emit executed(outcome);
        },
        [this] { setMoving(false); });
    return true;
}

void OrganizerVM::takeMoved(const Outcome &outcome)
{
    // Only what really moved counts in the log, and leaves the lists with what is no longer
    // there: a file whose move failed is still where it was, so it stays listed (and chosen)
    // for another try.
    QList<OrganizeProposal> remaining;
    for (const OrganizeProposal &p : std::as_const(m_proposals)) {
        QList<FileProposal> files;
        for (const FileProposal &f : p.files) {
            if (!outcome.left.contains(f.id))
                files.append(f);
        }
        // A category whose files have all left is dropped rather than kept empty; a surviving
        // category keeps its id and category, so the selection can still find it.
        if (!files.isEmpty())
            remaining.append(OrganizeProposal(p.id, p.category, files));
    }
    setProposals(remaining);
    // Every remaining file is chosen again, including those whose move failed.
    selectEverything();
    // The shown category stays shown while it still has files; otherwise the first remaining
    // category is shown, or none if the list is empty.
    if (m_selectedProposalID && !find(m_proposals, *m_selectedProposalID))
        setSelectedProposalID(m_proposals.isEmpty() ? std::nullopt : std::optional(m_proposals.first().id));
}

void OrganizerVM::setMoving(bool moving)
{
    if (moving == m_isMoving)
        return;
    m_isMoving = moving;
    emit isMovingChanged();
    emit changed();
}
