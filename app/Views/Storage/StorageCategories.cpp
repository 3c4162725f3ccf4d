/*
 * Maps a file's extension or a folder's name to a breakdown category and tint, to a row symbol,
 * and maps a tint to a colour. Each mapping is a static table searched in order, where the first
 * match wins and a fixed fallback covers anything unlisted. typeBreakdown builds on extLabelColor
 * and lowerExtension to total a level's nodes per category. Tints stay symbolic until color
 * resolves them against the current theme.
 */
#include "Views/Storage/StorageCategories.h"

#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Platform/Walks/ByteSum.h"

#include <algorithm>

namespace {

// One breakdown category: its label, its tint and the exact extensions it claims.
struct CategoryRow
{
    const char *label;
    StorageCategories::Tint tint;
    QStringList extensions;
};

const QList<CategoryRow> &categoryTable()
{
    using T = StorageCategories::Tint;
    // Built on the first call and shared after that; the row order decides which category wins if
    // an extension were listed twice.
    static const QList<CategoryRow> table{
        {"Images", T::blue, {"jpg", "jpeg", "png", "heic", "gif", "webp", "tiff", "raw", "cr2"}},
        {"Video", T::purple, {"mp4", "mov", "avi", "mkv", "m4v"}},
        {"Audio", T::pink, {"mp3", "aac", "wav", "flac", "m4a", "aiff"}},
        {"Documents",
         T::green,
         {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pages", "key", "numbers", "txt", "md"}},
        {"Archives", T::orange, {"zip", "tar", "gz", "rar", "7z", "dmg", "pkg"}},
        {"Code", T::teal, {"swift", "py", "js", "ts", "go", "rb", "rs", "java", "cpp", "c", "h"}},
    };
    return table;
}

// Linear scan in table order with an exact, case-sensitive match: "JPG" finds no row and yields
// the fallback.
QString lookUp(const QList<QPair<QStringList, const char *>> &table, const QString &key, const char *fallback)
{
    for (const auto &row : table)
        if (row.first.contains(key))
            return QString::fromLatin1(row.second);
    return QString::fromLatin1(fallback);
}

}

// "jpeg" gives Images in blue; "" (no dot) or "JPG" gives Other, since nothing is lower-cased
// here.
StorageCategories::Category StorageCategories::extLabelColor(const QString &ext)
{
    for (const CategoryRow &row : categoryTable())
        if (row.extensions.contains(ext))
            return {QString::fromLatin1(row.label), row.tint};
    return {QStringLiteral("Other"), Tint::secondary};
}

QList<StorageCategories::Entry> StorageCategories::typeBreakdown(const QList<FolderSizeNode> &nodes)
{
    QList<Entry> entries;
    for (const FolderSizeNode &node : nodes) {
        // Directories skip the extension lookup, so a folder named "a.zip" counts under Folders.
        const Category category = node.isDirectory ? Category{QStringLiteral("Folders"), Tint::accent}
                                                   : extLabelColor(lowerExtension(node.name));
        // entries holds at most one entry per label, appended in the order its category is first
        // met.
        auto found =
            std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.label == category.label; });
        if (found == entries.end())
            entries.append({category.label, std::max<qint64>(node.totalBytes, 0), category.tint});
        else
            found->bytes = ByteSum::add(found->bytes, std::max<qint64>(node.totalBytes, 0));
    }
    // The sort is stable, so ties keep their first-met order: Video 500 met before Folders 500
    // stays ahead of it.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.bytes > b.bytes; });
    return entries;
}

QString StorageCategories::rowIconName(const FolderSizeNode &node)
{
    if (node.isDirectory) {
        static const QList<QPair<QStringList, const char *>> folders{
            {{"documents"}, "doc.fill"},
            {{"desktop"}, "menubar.rectangle"},
            {{"pictures"}, "photo.fill"},
            {{"downloads"}, "arrow.down.circle.fill"},
            {{"movies"}, "film.fill"},
            {{"music"}, "music.note"},
            {{"library"}, "books.vertical.fill"},
        };
        // The whole lower-cased name must match, so "Downloads" and "downloads" share a symbol but
        // "My Downloads" gets the plain folder.
        return lookUp(folders, node.name.toLower(), "folder.fill");
    }
    static const QList<QPair<QStringList, const char *>> files{
        {{"pdf"}, "doc.richtext.fill"},
        {{"jpg", "jpeg", "png", "gif", "heic", "webp"}, "photo.fill"},
        {{"mp4", "mov", "avi", "mkv"}, "film.fill"},
        {{"mp3", "m4a", "flac", "wav"}, "music.note"},
        {{"zip", "tar", "gz", "rar"}, "archivebox.fill"},
        {{"swift", "py", "js", "ts", "rb", "go", "rs"}, "chevron.left.forwardslash.chevron.right"},
    };
    // Files go by lower-cased extension, so "Report.PDF" matches "pdf".
    return lookUp(files, lowerExtension(node.name), "doc.fill");
}

QString StorageCategories::extIcon(const QString &ext)
{
    static const QList<QPair<QStringList, const char *>> table{
        {{"jpg", "jpeg", "png", "heic", "gif", "webp"}, "photo.fill"},
        {{"mp4", "mov", "avi", "mkv"}, "film.fill"},
        {{"mp3", "aac", "wav", "flac", "m4a"}, "music.note"},
        {{"pdf"}, "doc.richtext.fill"},
        {{"zip", "tar", "gz", "rar", "dmg", "pkg"}, "archivebox.fill"},
        {{"swift", "py", "js", "ts", "go"}, "chevron.left.forwardslash.chevron.right"},
    };
    // ext is compared as given; the caller must lower-case it first.
    return lookUp(table, ext, "doc.fill");
}

QString StorageCategories::lowerExtension(const QString &name)
{
    return Platform::pathExtension(name).toString().toLower();
}

QColor StorageCategories::color(Tint tint)
{
    // Each tint except pink and secondary maps to the theme role of the same name.
    switch (tint) {
    case Tint::accent:
        return Theme::color(Theme::Color::accent);
    case Tint::blue:
        return Theme::color(Theme::Color::blue);
    case Tint::purple:
        return Theme::color(Theme::Color::purple);
    // The system pink of the original design, which the shared palette has no role for.
    case Tint::pink:
        // The choice is made on every call, so only colours fetched while painting follow a switch
        // of appearance.
        return Theme::isDark() ? QColor(255, 55, 95) : QColor(255, 45, 85);
    case Tint::green:
        return Theme::color(Theme::Color::green);
    case Tint::orange:
        return Theme::color(Theme::Color::orange);
    case Tint::teal:
        return Theme::color(Theme::Color::teal);
    case Tint::secondary:
        break;
    }
    // Reached by secondary and by any value the switch does not return for.
    return Theme::color(Theme::Color::secondaryLabel);
}
