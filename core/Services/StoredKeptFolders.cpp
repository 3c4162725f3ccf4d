#include "Services/StoredKeptFolders.h"

#include "Platform/Mounts/MountTable.h"
#include "Services/StoreFiles.h"

#include <QFileInfo>

namespace {

QString goneText(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("\"%1\" is no longer there: its folder \"%2\" is gone.").arg(path, folder);
    return QStringLiteral("\"%1\" is no longer there, though it was when the work began.").arg(path);
}

}

StoredKeptFolders::StoredKeptFolders(ChosenBy chosenBy, BackupConfigStore &store) : m_store(store), m_chosenBy(chosenBy)
{
    const QFileInfo file(m_store.configPath());
    m_fileWasThere = file.exists() || file.isSymLink();
}

bool StoredKeptFolders::readStored()
{
    const QString path = m_store.configPath();
    const std::optional<StoreFiles::FileStamp> stamp = StoreFiles::stampOf(path);
    // A file that failed to read and has no stamp of its own (a link leading nowhere) may be
    // gone or mended without any stamp telling: it is asked again.
    const bool knownFile = m_readOnce && stamp == m_stamp && (stamp || m_storedError.isEmpty());
    if (knownFile && (!stamp || !m_stamp->racy)) {
        // Unchanged since it was read.
    } else if (knownFile && !m_digest.isEmpty() && StoreFiles::digestOfFile(path) == m_digest) {
        // The same bytes; the new stamp may vouch for them by itself from now on.
        m_stamp = stamp;
        if (!stamp->racy)
            m_digest.clear();
    } else {
        BackupConfigStore::Settings settings;
        QString why;
        const BackupConfigStore::Reading reading = m_store.readSettings(&settings, &why);
        m_readOnce = true;
        m_digest.clear();
        m_storedError.clear();
        m_stamp = stamp;
        switch (reading) {
        case BackupConfigStore::Reading::read:
            m_stored = ProtectedFolders::keptFolders(settings.configuration);
            m_stamp = settings.stamp;
            m_digest = settings.digest;
            break;
        case BackupConfigStore::Reading::missing:
            // No file names nothing only where there was none to begin with: one that went
            // away (moved, or its folder moved) may name a folder the moves are coming to.
            if (m_fileWasThere)
                m_storedError = goneText(path);
            else
                m_stored = ProtectedFolders::Kept();
            break;
        case BackupConfigStore::Reading::undecodable:
            m_storedError = QStringLiteral("\"%1\" does not decode: %2").arg(path, why);
            break;
        case BackupConfigStore::Reading::refused:
        case BackupConfigStore::Reading::unreadable:
            m_storedError = why;
            break;
        }
        if (reading != BackupConfigStore::Reading::missing)
            m_fileWasThere = true;
    }
    return m_storedError.isEmpty();
}

const Platform::KeptFolders *StoredKeptFolders::now(QString *why)
{
    if (!readStored()) {
        if (why)
            *why = QStringLiteral("the configuration cannot be read, so which folders are backed up is not known: %1")
                       .arg(m_storedError);
        return nullptr;
    }
    QStringList backedUp = m_stored.backedUp;
    QStringList destinations{m_stored.destination};
    if (m_held) {
        const ProtectedFolders::Kept held = m_held();
        for (const QString &folder : held.backedUp) {
            if (!backedUp.contains(folder))
                backedUp << folder;
        }
        if (!destinations.contains(held.destination))
            destinations << held.destination;
    }
    // Learning looks at every folder above every kept one: done again only when it can differ.
    Named named{std::move(backedUp), std::move(destinations)};
    if (!m_keep || named != m_learnt || m_keep->mountGeneration() != Platform::MountTable::watched().generation) {
        m_keep.emplace(named.first, named.second, m_chosenBy);
        m_learnt = std::move(named);
    }
    return &*m_keep;
}
