#pragma once

#include "Models/Models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The built-in folders offered for protection, in the one place both programs read them from:
// the window lists them with their descriptions and symbols, the tool accepts their names and
// turns the names the configuration stores back into folders below the home folder.
namespace RecommendedFolderCatalogue {

struct Entry
{
    QString name;         // what the configuration stores for a switched-on offer
    QString relativePath; // below the home folder
    QString description;
    QString icon; // system symbol name
    bool enabledByDefault = false;
    // A library package rather than a folder of the user's own files: switched on and off only
    // where its size can be told (the window), never from the terminal's checklist.
    bool isPackage = false;
};

// The seven offers in their order: Desktop, Documents, Pictures (on by default), Downloads,
// Movies, Music and Photos Library.
const QList<Entry> &entries();

// The offers as records with fresh ids, each switched as by default.
QList<RecommendedFolder> builtInFolders();

// Every offer's name, in order.
QStringList names();
// The names switched on by default, in order.
QStringList defaultNames();

// The offer of that exact name (case-sensitive), if any.
std::optional<Entry> entry(const QString &name);

// The path below the home folder that a stored name stands for: the offer's own path, or the
// name itself for a name the catalogue does not know (a folder named by an older version).
QString relativePathFor(const QString &name);

}
