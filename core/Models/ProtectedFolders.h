#pragma once

#include "Models/Models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Which folders a configuration backs up, and whether a folder is among them: one rule for both
// programs, so that neither lets the same files be copied twice under two names.
namespace ProtectedFolders {

// The custom folders as stored (switched on or off), then one enabled source below the home
// folder per enabled recommended name, in stored order, each with a fresh id. A stored name that
// is empty, "." or "..", or holds a "/", is skipped: it could lead a backup to the home folder
// itself or outside it. Duplicates stay; nothing is looked up on disk.
QList<BackupSource> sources(const AppConfiguration &configuration);

// The folders a move to the Trash must leave where they are, as a configuration names them:
// every enabled recommended folder, then every custom folder as stored (switched on or off: the
// switch may go on again at any time), and the destination. The home folder is always kept
// besides them.
struct Kept
{
    QStringList backedUp;
    QString destination;
    friend bool operator==(const Kept &, const Kept &) = default;
};
Kept keptFolders(const AppConfiguration &configuration);

// The folder below the home folder that a recommended folder's name stands for.
QUrl recommendedFolderUrl(const QString &name);

// The entry of `sources` that already backs up the folder at `url`.
struct Match
{
    QUrl url;                // the entry's folder, as the configuration has it
    QString recommendedName; // the recommended folder's name; empty for a custom folder
};

// The first entry that names the same folder as `url`: the same path once cleaned (a final
// slash, "."), or, when both exist, the same folder on disk (device and inode), so a link to it
// or another mount of it counts as that folder. A folder inside one that is backed up is not.
std::optional<Match> alreadyBackedUp(const AppConfiguration &configuration, const QUrl &url);

}
