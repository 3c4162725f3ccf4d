#include "Platform/SymbolIcons.h"

#include "Platform/RegularFile.h"
#include "Platform/IconThemeIndex.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QtMath>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace AppPlatform {
namespace Symbols {

namespace {

// Symbol name -> freedesktop icon name (the monochrome "-symbolic" variant is preferred).
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> t = {
        {"app", "application-x-executable"},
        {"app.badge.checkmark", "preferences-desktop-apps"},
        {"app.badge.minus", "list-remove"},
        {"app.fill", "application-x-executable"},
        {"archivebox.fill", "package-x-generic"},
        {"arrow.clockwise", "view-refresh"},
        {"arrow.clockwise.circle", "view-refresh"},
        {"arrow.clockwise.circle.fill", "view-refresh"},
        {"arrow.counterclockwise", "edit-undo"},
        {"arrow.down.app.fill", "folder-download"},
        {"arrow.down.circle.fill", "folder-download"},
        {"arrow.left.circle", "go-previous"},
        {"arrow.right", "go-next"},
        {"arrow.up.arrow.down", "view-sort-descending"},
        {"arrow.up.forward.square", "send-to"},
        {"arrow.up.left", "go-up"},
        {"books.vertical.fill", "accessories-dictionary"},
        {"calendar", "x-office-calendar"},
        {"chart.bar.doc.horizontal", "drive-multidisk"},
        {"chart.bar.fill", "x-office-spreadsheet"},
        {"checklist", "view-list-bullet"},
        {"checkmark", "object-select"},
        {"checkmark.circle", "emblem-ok"},
        {"checkmark.circle.fill", "emblem-ok"},
        {"checkmark.seal.fill", "emblem-default"},
        {"checkmark.shield.fill", "security-high"},
        {"chevron.left", "go-previous"},
        {"chevron.right", "go-next"},
        {"chevron.left.forwardslash.chevron.right", "text-editor"},
        {"clock.arrow.circlepath", "document-open-recent"},
        {"clock.badge.checkmark", "task-due"},
        {"clock.badge.questionmark", "task-past-due"},
        {"clock.fill", "alarm"},
        {"desktopcomputer", "computer"},
        {"doc.badge.arrow.up", "document-send"},
        {"doc.badge.checkmark", "x-office-document"},
        {"doc.badge.gearshape", "document-properties"},
        {"doc.fill", "folder-documents"},
        {"doc.richtext.fill", "x-office-document"},
        {"doc.text.fill", "text-x-generic"},
        {"doc.text.magnifyingglass", "x-office-document"},
        {"exclamationmark.circle", "emblem-important"},
        {"exclamationmark.circle.fill", "emblem-important"},
        {"exclamationmark.triangle.fill", "dialog-warning"},
        {"externaldrive.badge.exclamationmark", "drive-harddisk"},
        {"externaldrive.badge.plus", "drive-harddisk-usb"},
        {"externaldrive.badge.timemachine", "drive-removable-media"},
        {"externaldrive.fill", "drive-harddisk-usb"},
        {"film.fill", "folder-videos"},
        {"folder", "folder"},
        {"folder.fill", "folder"},
        {"folder.badge.gear", "folder-templates"},
        {"folder.badge.gearshape", "folder-templates"},
        {"folder.badge.magnifyingglass", "folder-saved-search"},
        {"folder.badge.plus", "folder-new"},
        {"gear", "emblem-system"},
        {"gearshape.2.fill", "preferences-system"},
        {"globe", "web-browser"},
        {"hammer.fill", "applications-engineering"},
        {"house.fill", "user-home"},
        {"info.circle.fill", "dialog-information"},
        {"internaldrive", "drive-harddisk"},
        {"internaldrive.fill", "drive-harddisk"},
        {"iphone.fill", "phone"},
        {"laptopcomputer", "computer"},
        {"line.3.horizontal.decrease.circle", "view-list"},
        {"magnifyingglass", "edit-find"},
        {"magnifyingglass.circle", "system-search"},
        {"magnifyingglass.circle.fill", "system-search"},
        {"menubar.rectangle", "user-desktop"},
        {"minus.circle", "list-remove"},
        {"minus.circle.fill", "list-remove"},
        {"music.note", "folder-music"},
        {"person.fill", "avatar-default"},
        {"photo.fill", "folder-pictures"},
        {"photo.stack.fill", "emblem-photos"},
        {"plus", "list-add"},
        {"plus.circle", "list-add"},
        {"plus.circle.fill", "list-add"},
        {"questionmark.circle", "dialog-question"},
        {"shield.fill", "security-high"},
        {"shippingbox.fill", "package-x-generic"},
        {"sidebar.left", "sidebar-show"},
        {"slider.horizontal.3", "preferences-other"},
        {"sparkles", "starred"},
        {"square.and.arrow.up", "document-send"},
        {"square.grid.2x2.fill", "view-grid"},
        {"star.fill", "starred"},
        {"stop.circle", "process-stop"},
        {"tag.fill", "bookmark-new"},
        {"terminal.fill", "utilities-terminal"},
        {"timer", "alarm"},
        {"trash", "user-trash"},
        {"trash.circle", "user-trash"},
        {"trash.fill", "user-trash"},
        {"trash.slash", "action-unavailable"},
        {"xmark", "window-close"},
        {"xmark.circle", "window-close"},
        {"xmark.circle.fill", "window-close"},
        {"xmark.octagon.fill", "process-stop"},
    };
    return t;
}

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
    bool cut = false;      // a theme had parents beyond the bounds
    bool refused = false;  // a copy of a theme in it was refused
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

// One image of an icon and the pixel size its folder is for.
struct SizedFile
{
    int pixels = 0;
    QString path;
};

// The largest symbols of the screens (the onboarding's logo, the empty states) are drawn at
// 64 pixels: an icon found at that size or larger needs nothing from the themes further on.
constexpr int kLargeSymbolPixels = 64;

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
            if (std::any_of(files.cbegin(), files.cend(), [&](const SizedFile &f) { return f.pixels == folder.pixels; }))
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
    QByteArray bytes;
    if (Platform::readRegularFile(path, 4 * 1024 * 1024, &bytes) != Platform::RegularFileOpening::opened)
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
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

QPixmap tinted(const QPixmap &source, const QColor &color)
{
    QPixmap out = source;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

// A transparent square of size x size device-independent pixels to draw a symbol on.
QPixmap blankSquare(int size, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap drawnFallback(int size, const QColor &color, qreal dpr)
{
    QPixmap pm = blankSquare(size, dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(1.5, size / 10.0);
    p.setPen(QPen(color, pen));
    p.setBrush(Qt::NoBrush);
    const qreal inset = pen + size * 0.08;
    p.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    const qreal dot = size * 0.22;
    p.drawEllipse(QRectF((size - dot) / 2, (size - dot) / 2, dot, dot));
    return pm;
}

// The theme's question icon is a black diamond, which reads as a character that could not be
// shown rather than as "not known": this one is a ring around a question mark, in the tint.
QPixmap drawnCircledQuestionMark(int size, const QColor &color, qreal dpr)
{
    QPixmap pm = blankSquare(size, dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(1.5, size / 12.0);
    const qreal inset = size * 0.06 + stroke / 2;
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    // The hook: an arc over the centre, turning down into a short stem, then the dot.
    const qreal r = size * 0.14;
    const QPointF hook(size * 0.5, size * 0.39);
    QPainterPath mark;
    mark.arcMoveTo(QRectF(hook.x() - r, hook.y() - r, 2 * r, 2 * r), 165);
    mark.arcTo(QRectF(hook.x() - r, hook.y() - r, 2 * r, 2 * r), 165, -225);
    mark.lineTo(size * 0.5, size * 0.6);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const qreal dot = stroke * 1.3;
    p.drawEllipse(QRectF(size * 0.5 - dot / 2, size * 0.73 - dot / 2, dot, dot));
    return pm;
}

// The theme has a circled form for most ".circle" symbols but only a bare bar for the minus:
// that one is drawn here, a ring around the bar, or a disc with the bar cut out of it.
QPixmap drawnCircledMinus(int size, const QColor &color, qreal dpr, bool filled)
{
    QPixmap pm = blankSquare(size, dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(1.5, size / 12.0);
    const qreal inset = size * 0.06 + (filled ? 0 : stroke / 2);
    const QRectF disc(inset, inset, size - 2 * inset, size - 2 * inset);
    const QRectF bar(size * 0.28, (size - stroke * 1.2) / 2, size * 0.44, stroke * 1.2);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(disc);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    } else {
        p.setPen(QPen(color, stroke));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    }
    return pm;
}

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

QString themeIconName(const QString &symbol)
{
    const auto it = table().constFind(symbol);
    return it == table().constEnd() ? QString() : it.value() + QStringLiteral("-symbolic");
}

QStringList knownSymbols()
{
    QStringList names = table().keys();
    names.sort();
    return names;
}

// The images that draw a symbol; monochrome tells whether they take a tint.
static const QList<SizedFile> &symbolFiles(const QString &symbol, bool *monochrome)
{
    ensureIconTheme();
    *monochrome = true;
    static const QList<SizedFile> none;
    const auto it = table().constFind(symbol);
    if (it == table().constEnd())
        return none;
    const QList<SizedFile> &symbolic = iconFiles(it.value() + QStringLiteral("-symbolic"));
    if (!symbolic.isEmpty())
        return symbolic;
    *monochrome = false;
    return iconFiles(it.value());
}

bool hasThemeIcon(const QString &symbol)
{
    bool mono = false;
    return !symbolFiles(symbol, &mono).isEmpty();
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

QPixmap pixmap(const QString &symbol, int size, const QColor &color, qreal dpr)
{
    if (symbol == QLatin1String("minus.circle") || symbol == QLatin1String("minus.circle.fill"))
        return drawnCircledMinus(size, color, dpr, symbol.endsWith(QLatin1String(".fill")));
    if (symbol == QLatin1String("questionmark.circle"))
        return drawnCircledQuestionMark(size, color, dpr);
    bool mono = true;
    const QList<SizedFile> &files = symbolFiles(symbol, &mono);
    if (files.isEmpty())
        return drawnFallback(size, color, dpr);
    // Only the one image that suits the size is read. Symbolic icons are drawn for a 16-pixel
    // grid; asking for the exact size keeps them crisp.
    QPixmap pm = fileIcon(bestFile(files, qCeil(size * dpr))).pixmap(QSize(size, size), dpr);
    if (pm.isNull())
        return drawnFallback(size, color, dpr);
    return mono ? tinted(pm, color) : pm;
}

QIcon icon(const QString &symbol, const QColor &color, int size, int trailingGap)
{
    auto padded = [size, trailingGap](const QPixmap &pm, qreal dpr) {
        if (trailingGap <= 0)
            return pm;
        QPixmap canvas(qRound((size + trailingGap) * dpr), qRound(size * dpr));
        canvas.setDevicePixelRatio(dpr);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.drawPixmap(0, 0, pm);
        return canvas;
    };
    QIcon out;
    for (qreal dpr : {1.0, 2.0}) {
        out.addPixmap(padded(pixmap(symbol, size, color, dpr), dpr), QIcon::Normal);
        QColor dim = color;
        dim.setAlphaF(color.alphaF() * 0.4);
        out.addPixmap(padded(pixmap(symbol, size, dim, dpr), dpr), QIcon::Disabled);
    }
    return out;
}

}

SymbolView::SymbolView(const QString &symbolName, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_symbol(symbolName), m_size(size), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbolName(const QString &name)
{
    m_symbol = name;
    update();
}

void SymbolView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    return {m_size, m_size};
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap pm = Symbols::pixmap(m_symbol, m_size, m_color, devicePixelRatioF());
    const QSize logical = pm.deviceIndependentSize().toSize();
    p.drawPixmap(QPoint((width() - logical.width()) / 2, (height() - logical.height()) / 2), pm);
}

}
