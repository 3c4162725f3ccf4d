#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Text whose digits all take the width of the widest one, whatever the font: sizes in a column of
// rows keep their digits under one another, and a size that changes as it is measured does not
// shake. Everything that is not a digit keeps its own width.
class MonospacedDigits
{
public:
    MonospacedDigits() = delete;

    static int width(const QFont &font, const QString &text);
    // Draws `text` in `rect` with `font` and the painter's pen, placed by `alignment` (left,
    // right or centred; vertically centred).
    static void draw(QPainter *painter, const QRect &rect, Qt::Alignment alignment, const QFont &font,
                     const QString &text);
};
