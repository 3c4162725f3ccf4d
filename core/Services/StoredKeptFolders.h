#pragma once

#include "Models/ProtectedFolders.h"
#include "Platform/Folders/KeptFolders.h"
#include "Services/BackupConfigStore.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The one rule by which both programs learn, at every move to the Trash, which folders must
// stay: the home folder, and the folders that are backed up and the destination as config.json
// names them at that moment (ProtectedFolders::keptFolders) — so a folder protected while a
// question was open, or while a long clean was under way, in either program, stays. The file is
// read again only when it has changed (its stamp, and its contents while the stamp is too fresh
// to vouch for it), and the folders are learnt again only when what it names, or the mounts,
// have changed.
//
// While config.json is there but cannot be read (it does not decode, is not a regular file, is
// larger than any configuration, cannot be opened), which folders are backed up is not known,
// and nothing may move. So it is once the file is gone, or its folder, when it was there when
// the work began (this object was made) or at a read since: it may have been moved away with
// the very folder the moves are coming to. A file that was never there names nothing: only the
// home folder is kept, as on a first start.
class StoredKeptFolders
{
public:
    using ChosenBy = Platform::KeptFolders::ChosenBy;

    explicit StoredKeptFolders(ChosenBy chosenBy = ChosenBy::program,
                               BackupConfigStore &store = BackupConfigStore::shared());

    // Folders kept besides what the file names, asked at every move: the window's own, which a
    // save that failed (a full disk) may have left out of the file.
    void alsoKeep(std::function<ProtectedFolders::Kept()> held) { m_held = std::move(held); }

    // What a move must leave alone now; nothing while config.json cannot be read, with `why`
    // saying so (one sentence, naming the file and what is wrong with it).
    const Platform::KeptFolders *now(QString *why);

private:
    // Brings m_stored up to the file; false (with m_storedError) while it cannot be read.
    bool readStored();

    BackupConfigStore &m_store;
    ChosenBy m_chosenBy;
    std::function<ProtectedFolders::Kept()> m_held;

    bool m_readOnce = false;
    bool m_fileWasThere = false;                  // at the start, or at a read since
    std::optional<StoreFiles::FileStamp> m_stamp; // of the file last read; none when missing
    QByteArray m_digest;                          // of its bytes, while the stamp is racy
    ProtectedFolders::Kept m_stored;
    QString m_storedError;

    using Named = std::pair<QStringList, QStringList>; // backed up, destinations
    Named m_learnt;                                    // what m_keep was learnt from
    std::optional<Platform::KeptFolders> m_keep;
};
