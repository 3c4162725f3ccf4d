/*
 * Maps symbol names to freedesktop icon names through one static table, finds the theme's image
 * files for them through IconThemeLookup, and renders a pixmap at the requested size and pixel
 * ratio. Monochrome "-symbolic" images are tinted with the caller's colour, while full-colour
 * images are left as they are. Three names (minus.circle, minus.circle.fill and
 * questionmark.circle) are always painted by hand, and a symbol with no usable file gets a drawn
 * ring and dot. icon() builds a QIcon from pixmaps at ratios 1 and 2 in normal and dimmed disabled
 * states, and SymbolView calls pixmap() again on each paint event.
 */
#include "Platform/SymbolIcons.h"

#include "Platform/IconThemeLookup.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace AppPlatform {
namespace Symbols {

namespace {

// Symbol name -> freedesktop icon name (the monochrome "-symbolic" variant is preferred).
const QHash<QString, QString> &table()
{
    // Built once on the first call as a function-local static. Lookups need an exact key match,
    // and several symbols share one icon name, such as the three trash variants mapping to
    // "user-trash".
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

// SourceIn keeps the source's alpha and replaces every colour with the fill, so only the icon's
// shape survives. A full-colour icon would lose its colours here, which is why pixmap() tints only
// monochrome files.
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
    // The size is multiplied by the ratio to get physical pixels, and the ratio is recorded so
    // painting still uses device-independent units. For example, size 16 at ratio 2 gives 32x32
    // pixels that are drawn on as 16x16.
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
    // Worked for size 16: pen is 1.6, inset is 1.6 + 1.28 = 2.88, the ring spans 10.24, and the
    // dot is 3.52 wide and centred.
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
    // Half the stroke is added to the inset so the ring's outer edge stays inside the square. For
    // size 24, the stroke is 2 and the inset is 1.44 + 1 = 2.44.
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
    // Qt arc angles count counter-clockwise from three o'clock. The arc starts at 165°, left of
    // the hook centre and just above it, then sweeps 225° clockwise to -60°, low on the right,
    // before the line drops to the stem's end.
    mark.arcMoveTo(QRectF(hook.x() - r, hook.y() - r, 2 * r, 2 * r), 165);
    mark.arcTo(QRectF(hook.x() - r, hook.y() - r, 2 * r, 2 * r), 165, -225);
    mark.lineTo(size * 0.5, size * 0.6);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const qreal dot = stroke * 1.3;
    // The dot sits below the stem's end at 0.6, centred at 73% of the height, with a diameter of
    // 1.3 strokes.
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
    // A filled disc has no outline, so no half-stroke is added to its inset.
    const qreal inset = size * 0.06 + (filled ? 0 : stroke / 2);
    const QRectF disc(inset, inset, size - 2 * inset, size - 2 * inset);
    // The bar is centred: 0.28 + 0.44 + 0.28 of the width, 1.2 strokes tall. A corner radius of
    // half its height gives it round ends.
    const QRectF bar(size * 0.28, (size - stroke * 1.2) / 2, size * 0.44, stroke * 1.2);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(disc);
        // Clear erases the pixels under the bar, so the bar is a transparent hole in the disc
        // rather than a shape painted over it.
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

QString themeIconName(const QString &symbol)
{
    // Reads only the table. The "-symbolic" name is returned whether or not the installed theme
    // has that icon.
    const auto it = table().constFind(symbol);
    return it == table().constEnd() ? QString() : it.value() + QStringLiteral("-symbolic");
}

QStringList knownSymbols()
{
    // QHash keys come in no fixed order, so they are sorted to give callers a stable list.
    QStringList names = table().keys();
    names.sort();
    return names;
}

// The images that draw a symbol; monochrome tells whether they take a tint.
static const QList<IconThemeLookup::SizedFile> &symbolFiles(const QString &symbol, bool *monochrome)
{
    IconThemeLookup::ensureIconTheme();
    *monochrome = true;
    // A static empty list, so the reference returned for an unknown symbol stays valid after
    // return. The monochrome flag stays true in that case, which callers ignore because the list
    // is empty.
    static const QList<IconThemeLookup::SizedFile> none;
    const auto it = table().constFind(symbol);
    if (it == table().constEnd())
        return none;
    // The symbolic variant is tried first. Only when it has no files is the plain name used, with
    // monochrome cleared so that its colours are kept.
    const QList<IconThemeLookup::SizedFile> &symbolic =
        IconThemeLookup::iconFiles(it.value() + QStringLiteral("-symbolic"));
    if (!symbolic.isEmpty())
        return symbolic;
    *monochrome = false;
    return IconThemeLookup::iconFiles(it.value());
}

// Looks only at the theme, so the hand-drawn cases in pixmap() are judged by their table entry
// like any other symbol.
bool hasThemeIcon(const QString &symbol)
{
    bool mono = false;
    return !symbolFiles(symbol, &mono).isEmpty();
}

QPixmap pixmap(const QString &symbol, int size, const QColor &color, qreal dpr)
{
    // Checked before any theme lookup, so these symbols never use theme files, even when the theme
    // has them.
    if (symbol == QLatin1String("minus.circle") || symbol == QLatin1String("minus.circle.fill"))
        return drawnCircledMinus(size, color, dpr, symbol.endsWith(QLatin1String(".fill")));
    if (symbol == QLatin1String("questionmark.circle"))
        return drawnCircledQuestionMark(size, color, dpr);
    bool mono = true;
    const QList<IconThemeLookup::SizedFile> &files = symbolFiles(symbol, &mono);
    // Both an unknown symbol and a mapped icon with no file under either name end here.
    if (files.isEmpty())
        return drawnFallback(size, color, dpr);
    // Only the one image that suits the size is read. Symbolic icons are drawn for a 16-pixel
    // grid; asking for the exact size keeps them crisp.
    QPixmap pm =
        IconThemeLookup::fileIcon(IconThemeLookup::bestFile(files, qCeil(size * dpr))).pixmap(QSize(size, size), dpr);
    // A file that cannot be read into a pixmap also gets the drawn ring. The file was chosen for
    // the physical size, so size 16 at ratio 1.5 asks bestFile for qCeil(24) = 24.
    if (pm.isNull())
        return drawnFallback(size, color, dpr);
    return mono ? tinted(pm, color) : pm;
}

QIcon icon(const QString &symbol, const QColor &color, int size, int trailingGap)
{
    // Widens the canvas by trailingGap on the right only, because the symbol is drawn at the
    // origin and the height stays size. For example, size 16, gap 6 and ratio 2 give 44x32 pixels.
    // A gap of zero or less returns the pixmap unchanged.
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
    // Each ratio is rendered on its own, so the icon holds a sharp pixmap for 1x and for 2x
    // screens in both modes.
    for (qreal dpr : {1.0, 2.0}) {
        out.addPixmap(padded(pixmap(symbol, size, color, dpr), dpr), QIcon::Normal);
        QColor dim = color;
        // Disabled scales the colour's own alpha, so a colour at 0.86 becomes 0.344.
        dim.setAlphaF(color.alphaF() * 0.4);
        out.addPixmap(padded(pixmap(symbol, size, dim, dpr), dpr), QIcon::Disabled);
    }
    return out;
}

}

SymbolView::SymbolView(const QString &symbolName, int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbolName)
    , m_size(size)
    , m_color(color)
{
    // The fixed policy holds the widget to the square from sizeHint(). Mouse events pass through
    // to whatever lies beneath.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbolName(const QString &name)
{
    m_symbol = name;
    // Nothing is cached, so scheduling a repaint is enough for the new symbol to be drawn.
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
    // Rendered on every paint at the widget's current pixel ratio, so a move to another screen is
    // drawn sharp at that screen's ratio.
    const QPixmap pm = Symbols::pixmap(m_symbol, m_size, m_color, devicePixelRatioF());
    const QSize logical = pm.deviceIndependentSize().toSize();
    // Centred by logical size: a 24-wide widget showing a 16-pixel symbol draws it 4 pixels in.
    p.drawPixmap(QPoint((width() - logical.width()) / 2, (height() - logical.height()) / 2), pm);
}

}
