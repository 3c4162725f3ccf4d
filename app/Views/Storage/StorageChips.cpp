#include "Views/Storage/StorageChips.h"

#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"

#include <QPushButton>

using Theme::Color;
using Theme::TextStyle;

namespace StorageChips {

namespace {

QString hexColor(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

}

// A chip of the shortcut bar or a segment of the mode picker: tinted with the accent colour
// while it stands for what is shown.
void style(QPushButton *chip, bool highlighted)
{
    const QColor fill = highlighted ? Theme::color(Color::accent, 0.15) : Theme::color(Color::secondaryLabel, 0.08);
    const QColor text = highlighted ? Theme::color(Color::accent) : Theme::color(Color::label);
    chip->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid transparent;"
                       " border-radius: 8px; padding: 4px 8px; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:focus { border-color: %4; }"
                       "QPushButton:disabled { color: %5; }")
            .arg(hexColor(fill), hexColor(text),
                 hexColor(Theme::withOpacity(
                     highlighted ? Theme::color(Color::accent) : Theme::color(Color::secondaryLabel), 0.2)),
                 hexColor(Theme::color(Color::focusRing)), hexColor(Theme::color(Color::disabledLabel))));
    const QString symbol = chip->property("chipSymbol").toString();
    if (!symbol.isEmpty()) {
        chip->setIcon(AppPlatform::Symbols::icon(symbol, text, 12, 4));
        chip->setIconSize(QSize(16, 12));
    }
    chip->setProperty("highlighted", highlighted);
}

// One segment of the view picker: the segments share one rounded outline, the chosen one filled
// with the accent colour.
void styleSegment(QAbstractButton *segment, bool chosen)
{
    const int position = segment->property("segmentPosition").toInt();
    const QString left = position < 0 ? QStringLiteral("6px") : QStringLiteral("0px");
    const QString right = position > 0 ? QStringLiteral("6px") : QStringLiteral("0px");
    const QColor fill = chosen ? Theme::color(Color::accent) : Theme::color(Color::secondaryLabel, 0.08);
    const QColor text = chosen ? Theme::color(Color::labelOnAccent) : Theme::color(Color::label);
    const QColor line = Theme::color(Color::secondaryLabel, 0.25);
    // The segment with the keys is ringed all round, in the mark that stands out from its fill
    // (the chosen one is filled with the accent colour); the ring takes a pixel of the padding,
    // so the label stays where it is.
    const bool sharesLeftEdge = position >= 0;
    const QColor mark = Theme::color(chosen ? Color::focusRingOnAccent : Color::focusRing);
    segment->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; %4"
                       " border-top-left-radius: %5; border-bottom-left-radius: %5;"
                       " border-top-right-radius: %6; border-bottom-right-radius: %6; padding: 4px 6px; }"
                       "QPushButton:hover { background: %7; }"
                       "QPushButton:focus { border: 2px solid %8; padding: 3px 5px 3px %9px; }")
            .arg(hexColor(fill), hexColor(text), hexColor(line),
                 sharesLeftEdge ? QStringLiteral("border-left: none;") : QString(), left, right,
                 hexColor(chosen ? Theme::color(Color::accent) : Theme::color(Color::secondaryLabel, 0.2)),
                 hexColor(mark))
            .arg(sharesLeftEdge ? 4 : 5));
}

QPushButton *chip(const QString &text, const QString &symbol)
{
    auto *b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    b->setFont(Theme::font(TextStyle::caption, QFont::Medium));
    b->setProperty("chipSymbol", symbol);
    style(b, false);
    return b;
}

}
