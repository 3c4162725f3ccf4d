/*
 * Measures and draws text in which each digit '0'–'9' takes a fixed cell as wide as the widest of
 * them. Both width and draw split the text into alternating runs of digits and non-digits. Digit
 * runs cost their length times the cell; other runs cost their own advance. Because draw advances
 * by those same amounts, the drawn text fills exactly the width that width reports.
 */
#include "Components/MonospacedDigits.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// If '1' is 5 px and '0' is 7 px in the font, every digit gets a 7 px cell.
int digitCell(const QFontMetrics &metrics)
{
    int widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    return widest;
}

// Only ASCII digits count, so separators such as '.' or ',' keep their own width.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Calls `run(start, length, isDigits)` for each stretch of digits and of other characters.
template <class Run>
void eachRun(const QString &text, Run run)
{
    // Given "12 MB", run is called with (0, 2, digits) and then (2, 3, other). Empty text yields
    // no calls.
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = isDigit(text.at(start));
        qsizetype end = start + 1;
        while (end < text.size() && isDigit(text.at(end)) == digits)
            ++end;
        run(start, end - start, digits);
        start = end;
    }
}

}

int MonospacedDigits::width(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    const int cell = digitCell(metrics);
    int total = 0;
    eachRun(text, [&](qsizetype start, qsizetype length, bool digits) {
        total += digits ? int(length) * cell : metrics.horizontalAdvance(text.mid(start, length));
    });
    return total;
}

void MonospacedDigits::draw(QPainter *painter, const QRect &rect, Qt::Alignment alignment, const QFont &font,
                            const QString &text)
{
    const QFontMetrics metrics(font);
    const int cell = digitCell(metrics);
    const int total = width(font, text);
    // QRect::right() is left + width - 1, hence the +1. With a rect at 0 that is 100 wide and text
    // 60 wide, right alignment starts at 40 and centring starts at 20.
    int x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() + 1 - total;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - total) / 2;
    painter->save();
    painter->setFont(font);
    eachRun(text, [&](qsizetype start, qsizetype length, bool digits) {
        if (digits) {
            for (qsizetype i = start; i < start + length; ++i) {
                // Each digit is centred in its cell, so a narrow '1' sits in the middle of its
                // cell rather than at the left.
                painter->drawText(QRect(x, rect.top(), cell, rect.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                                  QString(text.at(i)));
                x += cell;
            }
        } else {
            const QString part = text.mid(start, length);
            const int w = metrics.horizontalAdvance(part);
            painter->drawText(QRect(x, rect.top(), w, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, part);
            x += w;
        }
    });
    painter->restore();
}
