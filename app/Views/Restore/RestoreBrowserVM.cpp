/*
 * Holds the restore browser's state and fills it from a chosen folder, read through a replaceable
 * provider, by default SnapshotFolder::read on a pool thread. The delivered contents become the
 * root, latest copy and snapshot list, with isLoading set around the read.
 */
#include "Views/Restore/RestoreBrowserVM.h"

#include "Components/DialogProvider.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {
QFuture<SnapshotFolder::Contents> readInBackground(const QUrl &root)
{
    return QtConcurrent::run([root] { return SnapshotFolder::read(root); });
}
}

RestoreBrowserVM::RestoreBrowserVM(QObject *parent) : QObject(parent), m_provider(readInBackground) { }

void RestoreBrowserVM::setProvider(Provider provider)
{
    // Calling an empty std::function throws, so an empty provider falls back to the pool reader.
    m_provider = provider ? std::move(provider) : Provider(readInBackground);
}

void RestoreBrowserVM::pickBackupFolder()
{
    AppPlatform::OpenPanelRequest request;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.prompt = QStringLiteral("Open");
    request.message = QStringLiteral("Navigate to your Sorvane/DeviceName folder on your backup drive.");
    if (const std::optional<QUrl> root = AppPlatform::DialogProvider::current().chooseOne(request, nullptr))
        loadSnapshots(*root);
}

void RestoreBrowserVM::loadSnapshots(const QUrl &root)
{
    setLoading(true);
    m_reads.deliver(this, m_provider(root), [this, root](const SnapshotFolder::Contents &contents) {
        show(root, contents);
        setLoading(false);
    });
}

void RestoreBrowserVM::show(const QUrl &root, const SnapshotFolder::Contents &contents)
{
    QList<BackupSnapshot> snapshots;
    for (const SnapshotFolder::Found &found : contents.snapshots)
        snapshots.append(BackupSnapshot(found.date, found.folderURL));
    // All three fields are set before any signal goes out, since a handler of the first one, such
    // as the view's showRoot, reads the snapshots and latest copy too and must find the new ones.
    m_chosenBackupRoot = root;
    m_latestURL = contents.latestURL;
    m_snapshots = snapshots;
    emit chosenBackupRootChanged();
    emit latestURLChanged();
    emit snapshotsChanged();
    emit changed();
}

void RestoreBrowserVM::setLoading(bool loading)
{
    // Equal values emit nothing, so a second read started while one runs reports no new loading
    // change.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
    emit changed();
}
