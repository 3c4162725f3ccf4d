/*
 * Gathers the screens' shared look behind short calls: fonts, named theme colours, labels,
 * symbols, buttons, panels, headers, dividers and path texts, mostly forwarded to Ui, Theme and
 * AppPlatform helpers. Where a colour argument is an invalid QColor, the function uses its default
 * instead. Nothing is kept between calls. Builders return a new widget or layout for the caller to
 * place.
 */
#include "Views/Common/ScreenStyle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFrame>
#include <QTextLayout>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ScreenStyle {

QFont font(TextStyle style, int weight) { return Theme::font(style, weight); }

QFont systemFont(int pixelSize, int weight)
{
    // Starts from the application font, so the family follows it. The size is then set in pixels,
    // replacing any point size.
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    // The int is cast as is, so callers pass a QFont::Weight value such as QFont::Bold.
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QColor accent() { return Theme::color(Theme::Color::accent); }
QColor primary() { return Theme::color(Theme::Color::label); }
QColor secondary() { return Theme::color(Theme::Color::secondaryLabel); }
QColor controlBackground() { return Theme::color(Theme::Color::controlBackground); }
QColor green() { return Theme::color(Theme::Color::green); }
QColor blue() { return Theme::color(Theme::Color::blue); }
QColor orange() { return Theme::color(Theme::Color::orange); }
QColor red() { return Theme::color(Theme::Color::red); }
QColor purple() { return Theme::color(Theme::Color::purple); }
// Chosen by the current theme at each call rather than through Theme::color.
QColor teal() { return Theme::isDark() ? QColor(64, 200, 224) : QColor(48, 176, 199); }
QColor withAlpha(QColor color, double opacity) { return Theme::withOpacity(color, opacity); }

void setLabelColor(QLabel *label, const QColor &color)
{
    // An invalid colour, as QColor() default-constructs, means the primary label colour.
    Ui::setLabelColor(label, color.isValid() ? color : primary());
}

QLabel *label(const QString &text, TextStyle style, const QColor &color, int weight, QWidget *parent)
{
    // Created in the primary colour, then recoloured only when a valid colour is given.
    QLabel *l = Ui::label(text, style, weight, Theme::Color::label, parent);
    if (color.isValid())
        Ui::setLabelColor(l, color);
    return l;
}

QPixmap symbolPixmap(const QString &symbolName, int pixelSize, const QColor &tint)
{
    return AppPlatform::Symbols::pixmap(symbolName, pixelSize, tint);
}

AppPlatform::SymbolView *symbol(const QString &symbolName, int pixelSize, const QColor &tint, QWidget *parent)
{
    return new AppPlatform::SymbolView(symbolName, pixelSize, tint, parent);
}

QPushButton *button(const QString &title, ButtonKind kind, const QString &symbolName, QWidget *parent)
{
    switch (kind) {
    case ButtonKind::Bordered:
        return Ui::borderedButton(title, symbolName, false, parent);
    case ButtonKind::Prominent:
        return Ui::borderedButton(title, symbolName, true, parent);
    case ButtonKind::Plain:
        // Plain ignores the title: the button shows only the symbol, in the accent colour.
        return Ui::symbolButton(symbolName, accent(), 16, parent);
    case ButtonKind::Link: {
        QPushButton *b = Ui::linkButton(title, parent);
        // Link gets an icon only when a symbol is named, and keeps the name in the symbolName
        // property.
        if (!symbolName.isEmpty()) {
            b->setIcon(AppPlatform::Symbols::icon(symbolName, accent(), 14, 4));
            b->setIconSize(QSize(18, 14));
            b->setProperty("symbolName", symbolName);
        }
        return b;
    }
    }
    // Reached only by a value outside the four kinds, which gives callers null.
    return nullptr;
}

QPushButton *removeButton(int iconSize)
{
    const QString symbol = QStringLiteral("minus.circle.fill");
    QPushButton *b = button(QString(), ButtonKind::Plain, symbol);
    b->setObjectName(QStringLiteral("removeCustom"));
    // Built as a Plain button, then given a red, slightly faded icon at the requested size. The
    // fixed size leaves 4 px around it: 24 px for an iconSize of 16.
    b->setIcon(QIcon(symbolPixmap(symbol, iconSize, withAlpha(red(), 0.8))));
    b->setIconSize(QSize(iconSize, iconSize));
    b->setFixedSize(iconSize + 8, iconSize + 8);
    b->setToolTip(QCoreApplication::translate("ScreenStyle", "Remove"));
    return b;
}

Ui::RoundedPanel *panel(const QColor &fill, qreal radius, const QColor &outline)
{
    auto *p = new Ui::RoundedPanel;
    p->setFill(fill);
    p->setRadius(radius);
    // With an invalid outline colour the panel has no outline.
    if (outline.isValid())
        p->setOutline(outline, 1);
    return p;
}

void fitWrapped(QLabel *label, int maxWidth)
{
    label->setWordWrap(true);
    // The one-line advance plus 4, capped: a 120 px text with maxWidth 300 gets 124 px on one
    // line. A 500 px text gets 300 and wraps, and the minimum height becomes what the wrapped text
    // needs at that width.
    const int width = qMin(maxWidth, label->fontMetrics().horizontalAdvance(label->text()) + 4);
    label->setFixedWidth(width);
    label->setMinimumHeight(label->heightForWidth(width));
}

void clearLayoutLater(QLayout *layout)
{
    if (!layout)
        return;
    // The layout is emptied now, but its widgets are deleted only later. A widget whose own signal
    // led here is not destroyed under it, and hiding and unparenting takes it off screen at once.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout *l = item->layout()) {
            // Nested layouts are emptied the same way; the item below is that nested layout
            // itself, and deleting it frees it.
            clearLayoutLater(l);
        }
        delete item;
    }
}

QHBoxLayout *screenHeader(const QString &title, QLabel *subtitle, int lineSpacing, QPushButton *action,
                          Qt::Alignment actionAlignment)
{
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(lineSpacing);
    titles->addWidget(label(title, TextStyle::title2, QColor(), QFont::Bold));
    titles->addWidget(subtitle);
    // The titles column takes the stretch, so the action keeps its natural width at the right.
    header->addLayout(titles, 1);
    header->addWidget(action, 0, actionAlignment);
    return header;
}

QLabel *subtitle(const QString &text)
{
    auto *l = label(text, TextStyle::subheadline, secondary());
    l->setWordWrap(true);
    return l;
}

QWidget *divider(const QColor &color)
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, color.isValid() ? color : Theme::color(Theme::Color::separator));
    line->setPalette(p);
    return line;
}

LineLimitedLabel *pathText(const QString &path, TextStyle style, const QColor &color)
{
    // As many lines as any real path needs; the limit only guards the layout against a runaway.
    auto *l = new LineLimitedLabel(path, 64);
    l->setFont(ScreenStyle::font(style));
    ScreenStyle::setLabelColor(l, color);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The right-click menu lists exactly the actions added to the label, here only Copy Path.
    l->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(QCoreApplication::translate("ScreenStyle", "Copy Path"), l);
    copy->setObjectName(QStringLiteral("copyPath"));
    // Copies the path passed in, captured by value, not whatever text the label shows later.
    QObject::connect(copy, &QAction::triggered, l, [path] { QGuiApplication::clipboard()->setText(path); });
    l->addAction(copy);
    return l;
}

Ui::ElidedLabel *elidedPath(const QString &path)
{
    // Shortened in the middle so that both the root and the file name stay visible.
    return Ui::elidedLabel(path, TextStyle::caption, Qt::ElideMiddle, Theme::Color::secondaryLabel);
}

}
