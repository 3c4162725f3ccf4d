#include "Views/Clean/AppDetailVM.h"

#include "Platform/Folders/KeptFolders.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/ByteSum.h"
#include "Services/ActivityStore.h"
#include "Services/AppLeftoversScanner.h"
#include "Services/StoredKeptFolders.h"
#include "Services/iTunesLookupService.h"
#include "State/TrashAction.h"
#include "Views/Clean/AppRemovalGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// One line for a leftover that stays, with the reason it is kept; the names in it as one line
// shows them, since the lines are listed one below the other. A move the Trash refused is told
// in the Trash's own sentence, which names the item already (stayedLine(failure)).
QString stayedLine(const QString &path, const QString &reason)
{
    return Platform::visibleText(AppDetailVM::tr("\"%1\" stays where it is: %2").arg(path, reason));
}

QString stayedLine(const TrashAction::Failure &failure)
{
    return Platform::visibleText(failure.reason);
}

QFuture<QList<AppLeftover>> scanLeftovers(const QString &bundleID, const QString &appName,
                                          const QStringList &installedBundleIDs)
{
    return QtConcurrent::run(QThreadPool::globalInstance(), &AppLeftoversScanner::scan, bundleID, appName,
                             installedBundleIDs);
}

}

AppDetailVM::AppDetailVM(const AppInfo &app, std::function<TrashAction::Kept()> keptFolders,
                         std::function<QList<AppInfo>()> installedApps, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_keptFolders(std::move(keptFolders))
    , m_installedApps(std::move(installedApps))
    , m_leftoversProvider(scanLeftovers)
    , m_storeProvider(&iTunesLookupService::lookup)
{
}

void AppDetailVM::setLeftoversProvider(LeftoversProvider provider)
{
    m_leftoversProvider = provider ? std::move(provider) : LeftoversProvider(scanLeftovers);
}

void AppDetailVM::setStoreProvider(StoreProvider provider)
{
    m_storeProvider = provider ? std::move(provider) : StoreProvider(&iTunesLookupService::lookup);
}

qint64 AppDetailVM::totalLeftoverBytes() const
{
    qint64 total = 0;
    for (const AppLeftover &leftover : m_leftovers)
        total = ByteSum::add(total, leftover.sizeBytes);
    return total;
}

void AppDetailVM::loadLeftovers()
{
    m_isLoadingLeftovers = true;
    emit leftoversChanged();
    // The list and the flag change together, and only for the newest scan of this application.
    QStringList installed;
    if (m_installedApps) {
        for (const AppInfo &other : m_installedApps())
            installed << other.bundleID();
    }
    m_leftoverScans.deliver(this, m_leftoversProvider(m_app.bundleID(), m_app.name(), installed),
                            [this, appId = m_app.id()](const QList<AppLeftover> &found) {
                                if (appId != m_app.id())
                                    return;
                                m_leftovers = found;
                                m_isLoadingLeftovers = false;
                                emit leftoversChanged();
                            });
}

void AppDetailVM::fetchDescription()
{
    m_isLoadingiTunes = true;
    emit storeChanged();
    m_storeLookups.deliver(this, m_storeProvider(m_app.name()), [this](const std::optional<iTunesAppInfo> &info) {
        m_itunesInfo = info;
        m_isLoadingiTunes = false;
        m_itunesLookedUp = true;
        emit storeChanged();
    });
}

QString AppDetailVM::confirmationTitle() const
{
    return tr("Remove \"%1\"?").arg(Platform::visibleText(m_app.name()));
}

QString AppDetailVM::confirmationMessage() const
{
    return goingAlongText(totalLeftoverBytes());
}

QString AppDetailVM::goingAlongText(qint64 bytes)
{
    return tr("Associated files (%1) will also be moved to Trash.").arg(Platform::formatByteCount(bytes));
}

QString AppDetailVM::moveAllButton()
{
    return tr("Move App + Files to Trash");
}

QString AppDetailVM::moveAppOnlyButton()
{
    return tr("Move App Only to Trash");
}

void AppDetailVM::requestRemoval(QWidget *parent)
{
    if (m_removing)
        return; // moving, or moved already and only its entry is still being written
    setRemovalError(QString());
    StoredKeptFolders kept;
    if (m_keptFolders)
        kept.alsoKeep(m_keptFolders);
    QString unknown;
    const Platform::KeptFolders *keep = kept.now(&unknown);
    if (!keep) {
        setRemovalError(notMovedText() + u'\n' + Platform::visibleText(unknown));
        return;
    }
    const QString bundlePath = QDir::cleanPath(m_app.url().toLocalFile());
    if (AppRemovalGuard::isGone(bundlePath)) {
        // Nothing left to ask about.
        leaveAsGone();
        return;
    }
    if (const QString why = AppRemovalGuard::whyBundleStays(bundlePath, *keep); !why.isEmpty()) {
        setRemovalError(notMovedText() + u'\n' + why);
        return;
    }
    const Removal removal = plannedRemoval(bundlePath, *keep);
    const QFuture<TrashAction::Result> moves = TrashAction::run(removalRequest(removal), parent);
    if (!moves.isValid())
        return;
    setRemoving(true);
    m_moves.deliver(
        this, moves, [this, removal](const TrashAction::Result &result) { finishRemoval(removal, result); },
        [this] { setRemoving(false); });
}

QString AppDetailVM::notMovedText() const
{
    return tr("Could not move \"%1\" to the Trash.").arg(Platform::visibleText(m_app.name()));
}

AppDetailVM::Removal AppDetailVM::plannedRemoval(const QString &bundlePath, const Platform::KeptFolders &keep) const
{
    Removal removal;
    // A bundle that is a folder now must still be one when it moves, or its leftovers stay.
    const QFileInfo bundleInfo(bundlePath);
    removal.bundle = {bundlePath,
                      0,
                      QStringLiteral("bundle"),
                      true,
                      AppRemovalGuard::bundleBase(bundlePath),
                      -1,
                      bundleInfo.isDir() && !bundleInfo.isSymLink()};
    removal.withLeftovers = {removal.bundle};
    // The leftovers follow the bundle only once it has moved. A scan still running has found
    // nothing yet that could be offered, so the bundle then goes alone.
    if (m_isLoadingLeftovers)
        return removal;
    const QList<AppInfo> installed = m_installedApps ? m_installedApps() : QList<AppInfo>();
    for (const AppLeftover &leftover : std::as_const(m_leftovers)) {
        const QString path = leftover.url.toLocalFile();
        if (AppRemovalGuard::isGone(path)) {
            ++removal.gone;
            continue;
        }
        // Told before the user answers: what another installed application, or the bundle a
        // link leads to, still uses.
        const QString notOurs = AppLeftoversScanner::reasonToStay(path, m_app, installed);
        if (!notOurs.isEmpty()) {
            removal.staying << stayedLine(path, notOurs);
            continue;
        }
        if (AppRemovalGuard::leftoverMayMove(path, keep)) {
            removal.withLeftovers.append({path, leftover.sizeBytes, leftover.id.toString(QUuid::WithoutBraces), false,
                                          AppRemovalGuard::leftoverBase(path)});
            continue;
        }
        const QString reason = keep.reasonToKeep(path);
        if (!reason.isEmpty())
            removal.staying << stayedLine(path, reason);
    }
    return removal;
}

TrashAction::Request AppDetailVM::removalRequest(const Removal &removal) const
{
    TrashAction::Request request;
    request.title = confirmationTitle();
    // The question names what will go with the bundle: the leftovers that stay are told apart,
    // and where every one of them stays, nothing is said to go.
    qint64 goingBytes = 0;
    for (qsizetype i = 1; i < removal.withLeftovers.size(); ++i)
        goingBytes = ByteSum::add(goingBytes, removal.withLeftovers.at(i).bytes);
    QStringList message;
    if (removal.withLeftovers.size() > 1)
        message << goingAlongText(goingBytes);
    else if (removal.staying.isEmpty())
        message << confirmationMessage();
    if (!removal.staying.isEmpty())
        message << removal.staying.join(u'\n');
    request.message = message.join(QStringLiteral("\n\n"));
    request.choices = {{moveAllButton(), removal.withLeftovers}, {moveAppOnlyButton(), {removal.bundle}}};
    request.kind = ActivityEntry::Kind::appRemove;
    // What these folders are is learnt again once the user has answered, for each move.
    request.kept = m_keptFolders;
    const QString name = m_app.name();
    request.note = [name](const TrashAction::Result &result) {
        TrashAction::Note note{tr("%1 removed").arg(name), tr("App bundle moved to Trash")};
        if (result.choice == 0) {
            const qsizetype leftovers = result.moved.size() - 1;
            note.detail = leftovers == 1 ? tr("App + 1 leftover file moved to Trash")
                                         : tr("App + %1 leftover files moved to Trash").arg(leftovers);
        }
        return note;
    };
    return request;
}

void AppDetailVM::finishRemoval(const Removal &removal, const TrashAction::Result &result)
{
    const QString bundleKey = removal.bundle.key;
    const bool bundleMoved = !result.moved.isEmpty() && result.moved.first().key == bundleKey;
    if (!result.gone.isEmpty() && result.gone.first().key == bundleKey) {
        leaveAsGone();
        return;
    }
    m_wasAlreadyGone = false;
    m_leftoversGone = result.choice == 0 ? removal.gone + int(result.gone.size()) : 0;
    if (!bundleMoved) {
        // The move's own reason follows: a folder swapped for a link says so here.
        QString reason;
        for (const TrashAction::Failure &failure : result.notMoved) {
            if (failure.item.key == bundleKey)
                reason = failure.reason;
        }
        setRemoving(false);
        setRemovalError(reason.isEmpty() ? notMovedText() : notMovedText() + u'\n' + Platform::visibleText(reason));
        return;
    }
    m_recordNote.clear();
    m_leftoversThatStayed = result.choice == 0 ? removal.staying : QStringList();
    for (const TrashAction::Failure &failure : result.notMoved)
        m_leftoversThatStayed << stayedLine(failure);
    // Only when the bundle's folder was something else at its move (a link put there).
    for (const TrashAction::Item &item : result.notTried) {
        m_leftoversThatStayed << stayedLine(item.path, tr("\"%1\" was no longer a folder when it was moved, so only "
                                                          "what stood in its place went to the Trash.")
                                                           .arg(Platform::visibleText(removal.bundle.path)));
    }
    // The entry is written on the store writer; the removal is told once that has ended, the
    // note with the rest, while the window goes on answering.
    if (!result.recording.isValid()) {
        setRemoving(false);
        emit removed(m_app);
        return;
    }
    m_records.deliver(this, result.recording, [this](const ActivityRecorder::Recorded &recorded) {
        setRemoving(false);
        m_recordNote = ActivityRecorder::note(recorded);
        emit removed(m_app);
    });
}

// The application was uninstalled by another program, or moved elsewhere where it may still be
// used: it leaves the list, and its leftovers stay, as they do whenever it did not move.
void AppDetailVM::leaveAsGone()
{
    setRemoving(false);
    m_wasAlreadyGone = true;
    m_leftoversGone = 0;
    m_recordNote.clear();
    m_leftoversThatStayed.clear();
    emit removed(m_app);
}

void AppDetailVM::setRemovalError(const QString &text)
{
    if (text == m_removalError)
        return;
    m_removalError = text;
    emit removalErrorChanged();
}

void AppDetailVM::setRemoving(bool removing)
{
    if (removing == m_removing)
        return;
    m_removing = removing;
    emit isRemovingChanged();
}
