#include "Views/Clean/AppDetailVM.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/KeptFolders.h"
#include "Services/ActivityStore.h"
#include "Platform/PathText.h"
#include "Services/AppLeftoversScanner.h"
#include "Services/iTunesLookupService.h"
#include "State/TrashAction.h"
#include "Views/Clean/AppRemovalGuard.h"

#include <QDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

namespace {

// One line for a leftover that stays, with the reason the Trash gave (which names it already)
// or the reason it is kept; the names in it as one line shows them, since the lines are listed
// one below the other.
QString stayedLine(const QString &path, const QString &reason)
{
    if (reason.startsWith(QStringLiteral("Cannot move")))
        return Platform::visibleText(reason);
    return Platform::visibleText(AppDetailVM::tr("\"%1\" stays where it is: %2").arg(path, reason));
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
        total += leftover.sizeBytes;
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
    setRemovalError(QString());
    const QString notMoved = tr("Could not move \"%1\" to the Trash.").arg(Platform::visibleText(m_app.name()));
    const TrashAction::Kept kept = m_keptFolders ? m_keptFolders() : TrashAction::Kept();
    const Platform::KeptFolders keep(kept.backedUp, kept.destination);
    const QString bundlePath = QDir::cleanPath(m_app.url().toLocalFile());
    if (!AppRemovalGuard::bundleMayMove(bundlePath, keep)) {
        setRemovalError(notMoved);
        return;
    }

    // The leftovers follow the bundle only once it has moved. A scan still running has found
    // nothing yet that could be offered, so the bundle then goes alone.
    const TrashAction::Item bundle{bundlePath, 0, QStringLiteral("bundle"), true,
                                   AppRemovalGuard::bundleBase(bundlePath)};
    QList<TrashAction::Item> withLeftovers{bundle};
    QStringList staying; // leftovers listed that will not go, told before the user answers
    if (!m_isLoadingLeftovers) {
        QList<AppInfo> others = m_installedApps ? m_installedApps() : QList<AppInfo>();
        others.removeIf([&](const AppInfo &other) {
            return other.id() == m_app.id() || QDir::cleanPath(other.url().toLocalFile()) == bundlePath;
        });
        for (const AppLeftover &leftover : std::as_const(m_leftovers)) {
            const QString path = leftover.url.toLocalFile();
            // What another installed application would claim stays with it: a second copy of
            // this one (the same identifier, in any letter case) still uses every file of it.
            const auto owner = std::find_if(others.cbegin(), others.cend(), [&](const AppInfo &other) {
                return AppLeftoversScanner::wouldClaim(path, other.bundleID(), other.name());
            });
            if (owner != others.cend()) {
                const QString where = QDir::cleanPath(owner->url().toLocalFile());
                staying << stayedLine(path, owner->bundleID().compare(m_app.bundleID(), Qt::CaseInsensitive) == 0
                                                ? tr("another copy of this application (%1) stays installed at "
                                                     "\"%2\" and uses it")
                                                      .arg(owner->bundleID(), where)
                                                : tr("\"%1\", which stays installed at \"%2\", uses it")
                                                      .arg(owner->name(), where));
                continue;
            }
            if (AppRemovalGuard::leftoverMayMove(path, keep)) {
                withLeftovers.append({path, leftover.sizeBytes, leftover.id.toString(QUuid::WithoutBraces), false,
                                      AppRemovalGuard::leftoverBase(path)});
                continue;
            }
            const QString reason = keep.reasonToKeep(path);
            if (!reason.isEmpty())
                staying << stayedLine(path, reason);
        }
    }

    TrashAction::Request request;
    request.title = confirmationTitle();
    // The question names what will go with the bundle: the leftovers that stay are told apart,
    // and where every one of them stays, nothing is said to go.
    qint64 goingBytes = 0;
    for (qsizetype i = 1; i < withLeftovers.size(); ++i)
        goingBytes += withLeftovers.at(i).bytes;
    QStringList message;
    if (withLeftovers.size() > 1)
        message << goingAlongText(goingBytes);
    else if (staying.isEmpty())
        message << confirmationMessage();
    if (!staying.isEmpty())
        message << staying.join(u'\n');
    request.message = message.join(QStringLiteral("\n\n"));
    request.choices = {{moveAllButton(), withLeftovers}, {moveAppOnlyButton(), {bundle}}};
    request.kind = ActivityEntry::Kind::appRemove;
    // What these folders are is learnt again once the user has answered, for each move.
    request.kept = m_keptFolders ? m_keptFolders() : TrashAction::Kept();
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

    const TrashAction::Result result = TrashAction::run(request, parent);
    if (!result.confirmed())
        return;
    const bool bundleMoved = !result.moved.isEmpty() && result.moved.first().key == bundle.key;
    if (!bundleMoved) {
        // The move's own reason follows: a folder swapped for a link says so here.
        QString reason;
        for (const TrashAction::Failure &failure : result.notMoved) {
            if (failure.item.key == bundle.key)
                reason = failure.reason;
        }
        setRemovalError(reason.isEmpty() ? notMoved : notMoved + u'\n' + Platform::visibleText(reason));
        return;
    }
    m_recordNote = result.recorded ? QString() : ActivityStore::failureNote(result.recordError);
    m_leftoversThatStayed = result.choice == 0 ? staying : QStringList();
    for (const TrashAction::Failure &failure : result.notMoved)
        m_leftoversThatStayed << stayedLine(failure.item.path, failure.reason);
    emit removed(m_app);
}

void AppDetailVM::setRemovalError(const QString &text)
{
    if (text == m_removalError)
        return;
    m_removalError = text;
    emit removalErrorChanged();
}
