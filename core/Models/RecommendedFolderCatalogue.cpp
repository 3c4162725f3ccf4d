/*
 * Holds the seven built-in offers in one static list, built on the first call and only read
 * afterwards. Every other function walks that list in order, so the order of the list is the order
 * callers get. Lookups are linear scans, which is enough for seven entries.
 */
#include "Models/RecommendedFolderCatalogue.h"

namespace RecommendedFolderCatalogue {

const QList<Entry> &entries()
{
    // A function-local static: C++ initialises it once, even with concurrent first callers, and it
    // is returned by reference so callers do not rebuild it.
    static const QList<Entry> catalogue = {
        {QStringLiteral("Desktop"), QStringLiteral("Desktop"), QStringLiteral("Files saved directly to your desktop."),
         QStringLiteral("menubar.rectangle"), true, false},
        {QStringLiteral("Documents"), QStringLiteral("Documents"),
         QStringLiteral("Your personal documents, PDFs, spreadsheets, and more."), QStringLiteral("doc.fill"), true,
         false},
        {QStringLiteral("Pictures"), QStringLiteral("Pictures"),
         QStringLiteral("Images, screenshots, and photo exports."), QStringLiteral("photo.fill"), true, false},
        {QStringLiteral("Downloads"), QStringLiteral("Downloads"),
         QStringLiteral("Items downloaded from the web or received via AirDrop."),
         QStringLiteral("arrow.down.circle.fill"), false, false},
        {QStringLiteral("Movies"), QStringLiteral("Movies"), QStringLiteral("Video files and projects."),
         QStringLiteral("film.fill"), false, false},
        {QStringLiteral("Music"), QStringLiteral("Music"), QStringLiteral("Music files and media projects."),
         QStringLiteral("music.note"), false, false},
        {QStringLiteral("Photos Library"), QStringLiteral("Pictures/Photos Library.photoslibrary"),
         QStringLiteral("Your Photos library package. Can be large."), QStringLiteral("photo.stack.fill"), false, true},
    };
    return catalogue;
}

QList<RecommendedFolder> builtInFolders()
{
    QList<RecommendedFolder> folders;
    // Each offer is switched as its enabledByDefault says, not as any configuration has it.
    for (const Entry &e : entries())
        folders.append(RecommendedFolder(e.name, e.relativePath, e.description, e.icon, e.enabledByDefault));
    return folders;
}

QStringList names()
{
    QStringList out;
    for (const Entry &e : entries())
        out.append(e.name);
    return out;
}

QStringList defaultNames()
{
    QStringList out;
    for (const Entry &e : entries())
        if (e.enabledByDefault)
            out.append(e.name);
    return out;
}

std::optional<Entry> entry(const QString &name)
{
    for (const Entry &e : entries())
        if (e.name == name)
            return e;
    return std::nullopt;
}

QString relativePathFor(const QString &name)
{
    const std::optional<Entry> known = entry(name);
    // An unknown name falls through unchanged, so "Projects" stays "Projects", while "Photos
    // Library" becomes "Pictures/Photos Library.photoslibrary".
    return known ? known->relativePath : name;
}

}
