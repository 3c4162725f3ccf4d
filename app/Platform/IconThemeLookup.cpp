#include "Platform/IconThemeLookup.h"

#include "Platform/Files/RegularFile.h"
#include "Platform/IconThemeIndex.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace AppPlatform::IconThemeLookup {

namespace {

QStringList iconBaseDirs()
{
    QStringList dirs = QIcon::themeSearchPaths();
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &d : dataDirs)
        dirs << d + QStringLiteral("/icons");
    dirs << QStringLiteral("/usr/share/icons") << QStringLiteral("/usr/local/share/icons");
    dirs.removeDuplicates();
    return dirs;
}

// One icon theme as the lookup sees it: the copies of its folder on the search path whose index
// could be read, what the first of them lists, and the search folders that hold a copy refused.
struct ThemeIndex
{
    QStringList roots; // every usable copy of the theme's folder on the search path
    QList<IconThemeIndex::Folder> folders;
    QStringList parents;
    QStringList refusedBases; // search folders whose copy of the theme was refused
};

const ThemeIndex &themeIndex(const QString &theme)
{
    static QHash<QString, ThemeIndex> indexes;
    if (const auto found = indexes.constFind(theme); found != indexes.constEnd())
        return *found;
    ThemeIndex index;
    if (IconThemeIndex::isThemeName(theme)) {
        bool listed = false;
        for (const QString &base : iconBaseDirs()) {
            const QString root = base + QLatin1Char('/') + theme;
            if (!QFileInfo(root).isDir())
                continue;
            const IconThemeIndex read = IconThemeIndex::read(root + QStringLiteral("/index.theme"));
            if (read.status == IconThemeIndex::Status::refused) {
                index.refusedBases << base;
                continue;
            }
            if (!listed && read.status == IconThemeIndex::Status::read) {
                index.folders = read.folders;
                index.parents = read.parents;
                listed = true;
            }
            index.roots << root;
        }
    }
    return *indexes.insert(theme, index);
}

// However deep a theme's parents go and however many it names, the chain a name is looked up in
// stays short: real themes inherit one or two others.
constexpr int kMaxChainDepth = 12;
constexpr int kMaxChainLength = 24;

struct Chain
{
    QStringList themes;
    bool cut = false;     // a theme had parents beyond the bounds
    bool refused = false; // a copy of a theme in it was refused
    QStringList refusedBases;
};

// The theme and the themes it inherits, each once (a theme met again, as in a cycle, is not
// followed again), depth first in the order they are named; made once per theme.
const Chain &chainFrom(const QString &theme)
{
    static QHash<QString, Chain> chains;
    if (const auto found = chains.constFind(theme); found != chains.constEnd())
        return *found;
    Chain chain;
    const std::function<void(const QString &, int)> add = [&](const QString &name, int depth) {
        if (name.isEmpty() || chain.themes.contains(name) || name == QLatin1String("hicolor"))
            return;
        if (depth >= kMaxChainDepth || chain.themes.size() >= kMaxChainLength) {
            chain.cut = true;
            return;
        }
        chain.themes << name;
        const ThemeIndex &index = themeIndex(name);
        if (!index.refusedBases.isEmpty()) {
            chain.refused = true;
            chain.refusedBases << index.refusedBases;
        }
        for (const QString &parent : index.parents)
            add(parent, depth + 1);
    };
    add(theme, 0);
    return *chains.insert(theme, chain);
}

// The themes a name is looked up in, in order: the desktop's, the ones it inherits, the
// fallback (Adwaita, which the set-up installs), and hicolor last, as every theme inherits it.
// Made once for each desktop theme.
QStringList themeChain()
{
    static QHash<QString, QStringList> made;
    const QString key = QIcon::themeName() + QLatin1Char('\n') + QIcon::fallbackThemeName();
    if (const auto found = made.constFind(key); found != made.constEnd())
        return *found;
    QStringList chain;
    for (const QString &start : {QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("Adwaita")})
        for (const QString &theme : chainFrom(start).themes)
            if (!chain.contains(theme))
                chain << theme;
    chain << QStringLiteral("hicolor");
    return *made.insert(key, chain);
}

// Whether a folder of a theme lies inside the theme's folder once every link on the way is
// followed; asked once per folder, before anything in it is looked at.
bool folderInsideTheme(const QString &root, const QString &folder)
{
    static QHash<QString, bool> answers;
    const QString key = root + QLatin1Char('\n') + folder;
    if (const auto found = answers.constFind(key); found != answers.constEnd())
        return *found;
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realFolder = QFileInfo(root + QLatin1Char('/') + folder).canonicalFilePath();
    const bool inside = !realRoot.isEmpty() && !realFolder.isEmpty()
                        && (realFolder == realRoot || realFolder.startsWith(realRoot + QLatin1Char('/')));
    return *answers.insert(key, inside);
}

// Whether an image of a theme is a regular file, or a link to one, inside the theme's folder.
bool imageInsideTheme(const QString &root, const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (S_ISREG(st.st_mode))
        return true;
    if (!S_ISLNK(st.st_mode))
        return false;
    const QFileInfo target(path);
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString real = target.canonicalFilePath();
    return target.isFile() && !realRoot.isEmpty() && real.startsWith(realRoot + QLatin1Char('/'));
}

}

// The images of the named icon, found by name when first asked and kept. The first theme of
// the chain that has the icon gives its sizes; later themes add only larger ones, and only while
// the icon lacks a large size, so a large symbol stays large under a theme that draws it small
// only. Nothing is read or decoded here.
const QList<SizedFile> &iconFiles(const QString &name)
{
    static QHash<QString, QList<SizedFile>> found;
    const QStringList chain = themeChain();
    const QString key = chain.join(QLatin1Char('\n')) + QLatin1Char('\t') + name;
    if (const auto it = found.constFind(key); it != found.constEnd())
        return *it;
    QStringList fileNames;
    // The monochrome icons of some themes carry a ".symbolic.png" suffix that Qt's own theme
    // lookup does not try.
    if (name.endsWith(QLatin1String("-symbolic")))
        fileNames << name + QStringLiteral(".symbolic.png");
    fileNames << name + QStringLiteral(".png");
    QList<SizedFile> files;
    int largest = 0;
    for (const QString &theme : chain) {
        if (largest >= kLargeSymbolPixels)
            break;
        const ThemeIndex &index = themeIndex(theme);
        QString context; // once found, an icon keeps to its context folder in the other sizes
        int themeLargest = largest;
        for (const IconThemeIndex::Folder &folder : index.folders) {
            if (folder.pixels <= largest || (!context.isEmpty() && folder.context != context))
                continue;
            if (std::any_of(files.cbegin(), files.cend(),
                            [&](const SizedFile &f) { return f.pixels == folder.pixels; }))
                continue;
            bool hit = false;
            for (const QString &root : index.roots) {
                if (!folderInsideTheme(root, folder.path))
                    continue;
                for (const QString &fileName : std::as_const(fileNames)) {
                    const QString path = root + QLatin1Char('/') + folder.path + QLatin1Char('/') + fileName;
                    if (imageInsideTheme(root, path)) {
                        files.append({folder.pixels, path});
                        themeLargest = qMax(themeLargest, folder.pixels);
                        hit = true;
                        break;
                    }
                }
                if (hit)
                    break;
            }
            if (hit && context.isEmpty())
                context = folder.context;
        }
        largest = themeLargest;
    }
    std::sort(files.begin(), files.end(), [](const SizedFile &a, const SizedFile &b) { return a.pixels < b.pixels; });
    return *found.insert(key, files);
}

// The file that draws best at the given number of pixels: the smallest that is at least as
// large (drawn scaled down), else the largest there is.
QString bestFile(const QList<SizedFile> &files, int pixels)
{
    for (const SizedFile &f : files)
        if (f.pixels >= pixels)
            return f.path;
    return files.isEmpty() ? QString() : files.constLast().path;
}

// An image of a theme, read whole within a bound (a theme's largest images are a few hundred
// kilobytes) and decoded only when its size is one an icon can have.
QImage boundedImage(const QString &path)
{
    const Platform::Result<QByteArray> bytes = Platform::readRegularFile(path, 4 * 1024 * 1024);
    if (!bytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 1024 || size.height() > 1024)
        return QImage();
    return reader.read();
}

// One image file as an icon, read when first drawn and kept.
QIcon fileIcon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    if (const auto it = icons.constFind(path); it != icons.constEnd())
        return *it;
    QIcon icon;
    const QImage image = boundedImage(path);
    if (!image.isNull())
        icon.addPixmap(QPixmap::fromImage(image));
    return *icons.insert(path, icon);
}

void ensureIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // Qt reads the desktop's theme on its own (for the standard icons of dialogs and files),
    // without bounds: a theme this lookup refuses, or whose chain it cuts short, is never handed
    // to Qt, and neither is a search folder that holds a refused copy of a theme Qt would read.
    if (!themeAccepted(QIcon::themeName()))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (!themeAccepted(QIcon::fallbackThemeName()))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    QStringList refusedBases;
    for (const QString &start : {QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")})
        refusedBases << chainFrom(start).refusedBases << themeIndex(start).refusedBases;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &d : iconBaseDirs())
        if (!paths.contains(d) && QFileInfo(d).isDir())
            paths << d;
    for (const QString &refused : std::as_const(refusedBases))
        paths.removeAll(refused);
    QIcon::setThemeSearchPaths(paths);
}

bool themeAccepted(const QString &theme)
{
    if (!IconThemeIndex::isThemeName(theme))
        return false;
    const Chain &chain = chainFrom(theme);
    return !chain.cut && !chain.refused;
}

QStringList themeChainOf(const QString &theme)
{
    return chainFrom(theme).themes;
}

QIcon namedThemeIcon(const QString &name)
{
    ensureIconTheme();
    static QHash<QString, QIcon> icons;
    if (const auto it = icons.constFind(name); it != icons.constEnd())
        return *it;
    // Qt's own lookup where it finds something it can draw, so the icon looks as it always did;
    // the lookup by name where the desktop's theme has it only as a vector image and is its own
    // fallback, which would leave Qt with nothing. Where the desktop's theme draws it small only,
    // the larger sizes come from the themes further on (Adwaita), as for the symbols: a heading
    // that shows the icon large never shows a small image blown up.
    const QIcon themed = QIcon::fromTheme(name);
    const QList<QSize> sizes = themed.isNull() ? QList<QSize>() : themed.availableSizes();
    int largest = 0;
    for (const QSize &size : sizes)
        largest = std::max(largest, std::min(size.width(), size.height()));
    if (largest >= kLargeSymbolPixels)
        return *icons.insert(name, themed);
    QIcon icon;
    for (const QSize &size : sizes)
        icon.addPixmap(themed.pixmap(size));
    for (const SizedFile &f : iconFiles(name)) {
        if (f.pixels <= largest)
            continue;
        const QImage image = boundedImage(f.path);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return *icons.insert(name, icon);
}

}
