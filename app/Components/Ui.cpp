/*
 * Gathers the free functions that make the application's common widgets: themed labels and elided
 * labels, buttons whose look comes from generated style sheets, symbol buttons, panels, dividers
 * and scrolling pages. The button stylers share private helpers that build frame, focus and
 * disabled rules, so each button keeps one outer size whether or not it shows the focus mark.
 * Other helpers keep room for a scroll bar in a column's margin, keep a list's current row in
 * view, empty layouts at once or on a later turn, and chain the tab order in the order the widgets
 * are laid out.
 */
#include "Components/Ui.h"

#include "Components/ElidedLabel.h"
#include "Components/PageFocusRing.h"
#include "Components/Panel.h"
#include "Components/ReflowRow.h"
#include "Platform/SymbolIcons.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Ui {

namespace {
// Pixels between a button's symbol and its text; setButtonSymbol makes the icon this much wider,
// so the gap is part of the icon.
constexpr int kButtonSymbolGap = 4;
// Between a heading's title and its action when the action stands under the title.
constexpr int kStackedHeaderGap = 12;

// Strings here are looked up under the "Ui" translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("Ui", text);
}

// As on the system's own buttons, a click does not take the keyboard focus: the focus mark
// shows where the keyboard is, not where the pointer was.
void takesFocusByKeyboard(QWidget *w)
{
    w->setFocusPolicy(Qt::TabFocus);
}

QString hex(const QColor &c)
{
    // Opaque colours are written as #rrggbb and any with transparency as #aarrggbb, so the alpha
    // reaches the style sheet.
    return c.alpha() == 255 ? c.name() : c.name(QColor::HexArgb);
}

// The frame of a button, by size: its corner radius and its padding, and the padding that
// keeps its size when the focus mark widens the border from one pixel to two.
struct Frame
{
    int radius;
    int vertical;
    int horizontal;
};

Frame frameOf(ButtonSize size, bool filled)
{
    // Large: radius 8, padding 8 by 16. Regular: radius 6, padding 5 vertically and 14 sideways
    // when filled, 12 when bordered.
    if (size == ButtonSize::large)
        return {8, 8, 16};
    return {6, 5, filled ? 14 : 12};
}

QString frameRules(const Frame &f)
{
    // A regular filled button's Frame {6, 5, 14} gives "border-radius: 6px; padding: 5px 14px;".
    return QStringLiteral("border-radius: %1px; padding: %2px %3px;").arg(f.radius).arg(f.vertical).arg(f.horizontal);
}

// The focus mark, and its absence where the keyboard was put on the button after a click
// (KeyboardLanding): there the button keeps its usual border until a key is pressed.
QString focusRules(const Frame &f, const QColor &mark, const QColor &border)
{
    // The 2-pixel focus border takes one pixel from each padding so the outer size stays put:
    // padding 5px 14px becomes 4px 13px. A button whose quietFocus property is true gets back the
    // 1-pixel border in its usual border colour and the full padding; that rule is the more
    // specific one, so it wins when both match.
    return QStringLiteral("QPushButton:focus { border: 2px solid %1; padding: %2px %3px; }"
                          "QPushButton[quietFocus=\"true\"]:focus { border: 1px solid %4; padding: %5px %6px; }")
        .arg(hex(mark))
        .arg(f.vertical - 1)
        .arg(f.horizontal - 1)
        .arg(hex(border))
        .arg(f.vertical)
        .arg(f.horizontal);
}

// The style sheet rule of a filled button that is disabled: white on a faded accent or on grey
// cannot be read, in either appearance.
QString disabledFilledRules()
{
    const QString fill = hex(Theme::color(Theme::Color::disabledFill));
    // The one disabled fill serves as background and border, so no frame line shows around a
    // disabled button.
    return QStringLiteral("QPushButton:disabled { background: %1; border-color: %1; color: %2; }")
        .arg(fill, hex(Theme::color(Theme::Color::disabledLabel)));
}

void styleFilled(QPushButton *b, const QColor &fill, const QString &symbol, ButtonSize size)
{
    // Every filled button has its text, and its symbol if it has one, in the labelOnAccent colour.
    const QColor text = Theme::color(Theme::Color::labelOnAccent);
    setButtonSymbol(b, symbol, text);
    const Frame f = frameOf(size, true);
    // The fill is lightened by a factor of 1.1 for hover and darkened by 1.2 for the border and
    // the pressed background; the disabled rule comes last and replaces both colours.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; %4 }"
                                    "QPushButton:hover { background: %5; }"
                                    "QPushButton:pressed { background: %3; }")
                         .arg(hex(fill), hex(text), hex(fill.darker(120)), frameRules(f), hex(fill.lighter(110)))
                     + focusRules(f, Theme::color(Theme::Color::focusRingOnAccent), fill.darker(120))
                     + disabledFilledRules());
}

void styleBordered(QPushButton *b, const QString &symbol, ButtonSize size, const QColor &text)
{
    setButtonSymbol(b, symbol, text);
    // Faded as far as the symbol fades: a disabled button must not read as one to press.
    QColor disabledText = text;
    // The disabled text keeps 40% of the text's own alpha: opaque text fades to 0.4, text already
    // at 0.5 to 0.2.
    disabledText.setAlphaF(text.alphaF() * 0.4);
    const Frame f = frameOf(size, false);
    // Pressed reuses the border colour as background; the disabled rule keeps the normal fill and
    // changes only the text colour.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; %4 }"
                                    "QPushButton:hover { background: %5; }"
                                    "QPushButton:pressed { background: %3; }"
                                    "QPushButton:disabled { background: %1; color: %6; }")
                         .arg(hex(Theme::color(Theme::Color::buttonFill)), text.name(QColor::HexArgb),
                              hex(Theme::color(Theme::Color::buttonBorder)), frameRules(f),
                              hex(Theme::color(Theme::Color::buttonHoverFill)), hex(disabledText))
                     + focusRules(f, Theme::color(Theme::Color::focusRing), Theme::color(Theme::Color::buttonBorder)));
}

void styleLink(QPushButton *b, const QString &symbol)
{
    b->setFlat(true);
    b->setFont(Theme::font(Theme::TextStyle::subheadline));
    b->setProperty("linkButton", true);
    const QColor accent = Theme::color(Theme::Color::accent);
    setButtonSymbol(b, symbol, accent);
    // The focus mark takes the room of an invisible border, so focus never moves the text.
    b->setStyleSheet(
        QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 4px; background: transparent;"
                       " color: %1; padding: 0 1px; }"
                       "QPushButton:hover { text-decoration: underline; }"
                       "QPushButton:pressed { color: %2; }"
                       "QPushButton:focus { border-color: %3; }"
                       "QPushButton[quietFocus=\"true\"]:focus { border-color: transparent; }")
            .arg(hex(accent), hex(accent.darker(130)), hex(Theme::color(Theme::Color::focusRing))));
}
}

QLabel *label(const QString &text, Theme::TextStyle style, Theme::Color color, int weight, QWidget *parent)
{
    auto *l = new QLabel(parent);
    // Plain-text format keeps a text with tags in it from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(Theme::font(style, weight));
    setLabelColor(l, color);
    return l;
}

QLabel *wrappingLabel(const QString &text, Theme::TextStyle style, Theme::Color color, int weight, QWidget *parent)
{
    QLabel *l = label(text, style, color, weight, parent);
    l->setWordWrap(true);
    return l;
}

void setLabelColor(QLabel *label, Theme::Color color)
{
    setLabelColor(label, Theme::color(color));
}

void setLabelColor(QLabel *label, const QColor &color)
{
    // Both the WindowText and Text roles take the colour, so the label shows it whichever of the
    // two its painting uses.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    label->setPalette(p);
}

QLabel *subtitle(const QString &text)
{
    QLabel *l = label(text, Theme::TextStyle::subheadline, Theme::Color::secondaryLabel);
    l->setWordWrap(true);
    return l;
}

namespace {
ElidedLabel *styled(ElidedLabel *l, Theme::TextStyle style, Theme::Color color, int weight)
{
    l->setFont(Theme::font(style, weight));
    setLabelColor(l, color);
    return l;
}
}

ElidedLabel *elidedLabel(const QString &text, Theme::TextStyle style, Qt::TextElideMode mode, Theme::Color color,
                         int weight, QWidget *parent)
{
    return styled(new ElidedLabel(text, mode, 1, parent), style, color, weight);
}

ElidedLabel *wrappedLabel(const QString &text, Theme::TextStyle style, int maxLines, Theme::Color color, int weight,
                          QWidget *parent)
{
    // Never fewer than two lines: asking for one or none still gives two.
    return styled(new ElidedLabel(text, Qt::ElideRight, qMax(2, maxLines), parent), style, color, weight);
}

ElidedLabel *pathLabel(const QString &path, Theme::TextStyle style, int maxLines, Theme::Color color, QWidget *parent)
{
    // A single line elides in the middle, keeping both the start of the path and its last part;
    // more lines elide at the end.
    const Qt::TextElideMode mode = maxLines > 1 ? Qt::ElideRight : Qt::ElideMiddle;
    ElidedLabel *l = styled(new ElidedLabel(path, mode, maxLines, parent), style, color, -1);
    // The path can be selected with the mouse, and the copy action is renamed for what it copies.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->copyAction()->setText(tr("Copy Path"));
    return l;
}

void fitWrapped(QLabel *label, int maxWidth)
{
    label->setWordWrap(true);
    // The width is the text's one-line width plus 4 pixels, capped at maxWidth: a 300-pixel text
    // with maxWidth 200 gets 200 and wraps, a 100-pixel one gets 104 and stays on one line.
    const int width = qMin(maxWidth, label->fontMetrics().horizontalAdvance(label->text()) + 4);
    label->setFixedWidth(width);
    // The minimum height is the wrapped height at that fixed width, so the layout cannot cut lines
    // off.
    label->setMinimumHeight(label->heightForWidth(width));
}

QString plainToolTip(const QString &text)
{
    // An empty text stays empty, so it still means no tooltip rather than an empty paragraph.
    if (text.isEmpty())
        return text;
    // A tip is never wider than about 120 characters, nor than the screen: longer lines are
    // broken between words where they can be, anywhere within a word (a path) where they cannot.
    const QFontMetrics metrics(QToolTip::font());
    // With an average character 7 pixels wide the limit starts at 840; on a screen 700 pixels wide
    // it becomes 652; it never drops below 70.
    int widest = metrics.averageCharWidth() * 120;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        widest = std::min(widest, screen->availableGeometry().width() - 48);
    widest = std::max(widest, metrics.averageCharWidth() * 10);
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        // A paragraph that already fits is kept whole, without a layout pass.
        if (metrics.horizontalAdvance(paragraph) <= widest) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, QToolTip::font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each line is laid out at the limit and its slice of the paragraph becomes a line of its
        // own.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widest);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    // The paragraph tag makes the tip rich text, where white-space:pre keeps the breaks made here;
    // escaping after the join keeps any < or & in the text literal.
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(u'\n').toHtmlEscaped() + QStringLiteral("</p>");
}

ReflowRow *screenHeader(const QString &title, QLabel *subtitle, int lineSpacing, QPushButton *action,
                        Qt::Alignment actionAlignment, int gap)
{
    // The title column and the action sit side by side with `gap` between them, and stand one
    // above the other 12 pixels apart when the row reflows.
    auto *header = new ReflowRow(gap, kStackedHeaderGap);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(lineSpacing);
    titles->addWidget(label(title, Theme::TextStyle::title2, Theme::Color::label, QFont::Bold));
    titles->addWidget(subtitle);
    // The titles take all the spare width, so the action keeps only its own size.
    header->addLayout(titles, 1);
    header->addWidget(action, 0, actionAlignment);
    return header;
}

Panel *panel(const QColor &fill, qreal radius, const QColor &outline, QWidget *parent)
{
    auto *p = new Panel(parent);
    p->setFill(fill);
    p->setRadius(radius);
    // An invalid outline colour means no outline; a valid one draws it one pixel wide.
    if (outline.isValid())
        p->setOutline(outline, 1);
    return p;
}

QWidget *divider(const QColor &color, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    // An invalid colour falls back to the separator colour, which the one-pixel line fills with
    // its Window role.
    p.setColor(QPalette::Window, color.isValid() ? color : Theme::color(Theme::Color::separator));
    line->setPalette(p);
    return line;
}

QPushButton *button(const QString &text, ButtonStyle style, const QString &symbol, ButtonSize size, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    takesFocusByKeyboard(b);
    // Every style starts from the body font at medium weight; the link style then replaces it with
    // the subheadline font.
    b->setFont(Theme::font(Theme::TextStyle::body, QFont::Medium));
    switch (style) {
    case ButtonStyle::bordered:
        styleBordered(b, symbol, size, Theme::color(Theme::Color::label));
        break;
    case ButtonStyle::borderedDestructive:
        styleBordered(b, symbol, size, Theme::color(Theme::Color::red));
        break;
    case ButtonStyle::prominent:
        styleFilled(b, Theme::color(Theme::Color::accent), symbol, size);
        break;
    case ButtonStyle::destructive:
        styleFilled(b, Theme::color(Theme::Color::red), symbol, size);
        break;
    case ButtonStyle::link:
        styleLink(b, symbol);
        break;
    }
    return b;
}

QPushButton *tintedButton(const QString &text, const QColor &fill, const QString &symbol, QWidget *parent)
{
    // The button is built as prominent for the shared setup, then restyled with the given fill;
    // setStyleSheet replaces the first sheet whole, and only the second call sets the symbol,
    // since the first is given none.
    QPushButton *b = button(text, ButtonStyle::prominent, QString(), ButtonSize::regular, parent);
    styleFilled(b, fill, symbol, ButtonSize::regular);
    return b;
}

QPushButton *symbolButton(const QString &symbol, int size, const QColor &color, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    takesFocusByKeyboard(b);
    b->setIcon(AppPlatform::Symbols::icon(symbol, color, size));
    b->setIconSize(QSize(size, size));
    // Each side gets 4 pixels around the icon for the 2-pixel transparent border the focus mark
    // uses: an 18-pixel symbol makes a 26-pixel square button.
    b->setFixedSize(size + 8, size + 8);
    b->setProperty("symbolName", symbol);
    // Hovering fills the button with the secondary label colour at 15% opacity.
    b->setStyleSheet(
        QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 5px; background: transparent; }"
                       "QPushButton:hover { background: %1; }"
                       "QPushButton:focus { border-color: %2; }"
                       "QPushButton[quietFocus=\"true\"]:focus { border-color: transparent; }")
            .arg(Theme::color(Theme::Color::secondaryLabel, 0.15).name(QColor::HexArgb),
                 hex(Theme::color(Theme::Color::focusRing))));
    return b;
}

void keepWidthForBoth(QPushButton *button, const QString &one, const QString &other)
{
    // The button is measured with each text, then the shown text is put back; the minimum width is
    // the larger of the two, so switching between them never changes the button's width.
    const QString shown = button->text();
    button->setText(one);
    int width = button->sizeHint().width();
    button->setText(other);
    width = qMax(width, button->sizeHint().width());
    button->setText(shown);
    button->setMinimumWidth(width);
}

void keepWidthForFigures(QLabel *label, const QStringList &texts)
{
    const QFontMetricsF metrics(label->font());
    // Finds the widest digit in the label's font; on a tie the lower digit stays.
    QChar widestDigit = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QChar(d);
    qreal width = 0;
    // Each text is taken by value, so turning its digits into the widest one leaves the caller's
    // list unchanged.
    for (QString text : texts) {
        for (QChar &c : text)
            if (c >= u'0' && c <= u'9')
                c = widestDigit;
        width = std::max(width, metrics.horizontalAdvance(text));
    }
    const QMargins margins = label->contentsMargins();
    // The label's margin counts on both sides, on top of its contents margins.
    label->setMinimumWidth(int(std::ceil(width)) + 2 * label->margin() + margins.left() + margins.right());
}

QPushButton *removeButton(int size, QWidget *parent)
{
    QPushButton *b =
        symbolButton(QStringLiteral("minus.circle.fill"), size, Theme::color(Theme::Color::red, 0.8), parent);
    b->setObjectName(QStringLiteral("removeCustom"));
    b->setToolTip(tr("Remove"));
    return b;
}

void setButtonSymbol(QPushButton *button, const QString &symbol, const QColor &color, int size)
{
    // Without a symbol the button is left as it is, including any icon it already has.
    if (symbol.isEmpty())
        return;
    button->setIcon(AppPlatform::Symbols::icon(symbol, color, size, kButtonSymbolGap));
    // The icon is drawn with the gap built in, so a 16-pixel symbol takes a 20 by 16 icon box.
    button->setIconSize(QSize(size + kButtonSymbolGap, size));
    button->setProperty("symbolName", symbol);
}

AppPlatform::SymbolView *symbol(const QString &symbol, int size, const QColor &color, QWidget *parent)
{
    return new AppPlatform::SymbolView(symbol, size, color, parent);
}

QVBoxLayout *scrollingColumn(QWidget *screen, int margin, int spacing, QScrollArea **scroll, ScrollBarRoom room)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(screen);
    // The content follows the scroll area's width, so only vertical scrolling is needed.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The focus ring is parented to the scroll area, which owns it from then on.
    new PageFocusRing(area);
    outer->addWidget(area);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    area->setWidget(content);
    // keepScrollBarRoom reads the column's margins once, at this call, and rewrites them whenever
    // the bar's range changes, so the margins must be set before this call and not changed after
    // it.
    keepScrollBarRoom(area, column, room);
    if (scroll)
        *scroll = area;
    return column;
}

QScrollArea *scrollingPage(QWidget *content)
{
    auto *page = new QScrollArea;
    page->setFrameShape(QFrame::NoFrame);
    // The page takes no focus itself; its viewport and content are left unfilled so the screen's
    // background shows through.
    page->setFocusPolicy(Qt::NoFocus);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setWidgetResizable(true);
    page->viewport()->setAutoFillBackground(false);
    page->setWidget(content);
    content->setAutoFillBackground(false);
    return page;
}

void keepScrollBarRoom(QScrollArea *scroll, QLayout *column, ScrollBarRoom room)
{
    QScrollBar *bar = scroll->verticalScrollBar();
    const QMargins margins = column->contentsMargins();
    const auto keep = [column, bar, margins, scroll, room] {
        const int extent = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
        QMargins now = margins;
        // The bar counts as shown when there is anything to scroll, that is, when its maximum is
        // above zero.
        const bool shown = bar->maximum() > 0;
        // With a margin of 24 and a bar 15 wide, besideMargin gives 39 with no bar and 24 with
        // one; inMargin gives 24 with no bar and 9 with one, never below zero.
        if (room == ScrollBarRoom::besideMargin && !shown)
            now.setRight(now.right() + extent);
        else if (room == ScrollBarRoom::inMargin && shown)
            now.setRight(qMax(0, now.right() - extent));
        column->setContentsMargins(now);
    };
    // The connection lives as long as the column; the first call sets the margins before any range
    // change.
    QObject::connect(bar, &QScrollBar::rangeChanged, column, keep);
    keep();
}

void keepCurrentRowInView(QAbstractItemView *list, QScrollArea *scroll)
{
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, list,
                     [list, scroll](const QModelIndex &current) {
                         // Only where the user moves: a list refilled while the screen shows
                         // leaves the page where it is.
                         if (!current.isValid() || !list->hasFocus() || !scroll->widget())
                             return;
                         // The row's centre is mapped into the scrolled content's coordinates,
                         // since ensureVisible works in those.
                         const QRect row = list->visualRect(current);
                         const QPoint centre = list->viewport()->mapTo(scroll->widget(), row.center());
                         // The vertical margin is three quarters of the row's height around its
                         // centre: a 40-pixel row needs 30 above and below, so the whole row and
                         // 10 pixels either side come into view.
                         scroll->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + row.height() / 4);
                     });
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    // Items are taken from the front until none is left; widgets are deleted now, and nested
    // layouts are emptied first, then deleted with their item, as are spacers.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *l = item->layout())
            clearLayout(l);
        delete item;
    }
}

namespace {

// Declared ahead because the widget and layout overloads call each other.
void collectTabStops(QLayout *layout, QList<QWidget *> &stops);

void collectTabStops(QWidget *widget, QList<QWidget *> &stops)
{
    // Hidden on purpose; one just made is hidden too until its layout shows it, a turn later.
    if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    // Any policy that includes the Tab bit (TabFocus or StrongFocus) makes the widget a stop; its
    // children are collected after it either way.
    if (widget->focusPolicy() & Qt::TabFocus)
        stops.append(widget);
    // A scroll area's stops are those of its content widget, and a ReflowRow's those of its parts
    // layout, rather than whatever their own layout holds.
    if (auto *area = qobject_cast<QScrollArea *>(widget)) {
        if (area->widget())
            collectTabStops(area->widget(), stops);
    } else if (auto *row = qobject_cast<ReflowRow *>(widget)) {
        collectTabStops(row->partsLayout(), stops);
    } else if (widget->layout()) {
        collectTabStops(widget->layout(), stops);
    }
}

void collectTabStops(QLayout *layout, QList<QWidget *> &stops)
{
    // Stops follow the layout's item order, descending into each nested layout and widget as it is
    // reached.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget())
            collectTabStops(item->widget(), stops);
        else if (item->layout())
            collectTabStops(item->layout(), stops);
    }
}

}

void chainTabOrder(const QList<QWidget *> &stops)
{
    // Each stop is set right after the one before it; with fewer than two stops nothing changes.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

void tabOrderAsLaidOut(QWidget *root)
{
    QList<QWidget *> stops;
    // Only widgets reached through the root's layout are stops, never the root itself; a root
    // without a layout gets no chain.
    if (root->layout())
        collectTabStops(root->layout(), stops);
    chainTabOrder(stops);
}

void clearLayoutLater(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // A widget is hidden and unparented at once, so it leaves the screen now, and
            // deleteLater holds its deletion until control returns to the event loop, so a widget
            // whose own signal led here is not deleted while that handler still runs.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout *l = item->layout()) {
            clearLayoutLater(l);
        }
        // Spacers and emptied nested layouts are deleted at once, since only widgets wait for the
        // event loop.
        delete item;
    }
}

}
