/*
 * Turns signed byte counts into short decimal-unit texts, and lists the widest text each unit can
 * give. formatByteCount spells out counts under 1,000, then divides by 1,000 until the value fits
 * its unit, rounds to that unit's decimals and moves up one unit when rounding reaches 1,000.
 * trimmedNumber then drops trailing zeros, and longestByteCountTexts reads the same unit table.
 */
#include "Platform/Text/ByteCountFormatter.h"

#include <cmath>

namespace Platform {

namespace {
struct Unit
{
    const char *name;
    int decimals;
};
// Units in rising order, each 1,000 times the one before; the index into this table is the unit
// chosen, and the decimals set both the rounding and the widest text.
constexpr Unit kUnits[] = {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}};
constexpr int kUnitCount = int(sizeof(kUnits) / sizeof(kUnits[0]));

// Zeros are chopped only when there are decimals, so a whole number such as "1000" keeps its
// zeros; "1.50" becomes "1.5" and "2.00" becomes "2".
QString trimmedNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (decimals > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}
}

QStringList longestByteCountTexts()
{
    QStringList texts{QStringLiteral("Zero KB"), QStringLiteral("1 byte"), QStringLiteral("999 bytes")};
    for (const Unit &unit : kUnits) {
        // Three whole digits at most, since a value reaching 1,000 moves to the next unit; MB
        // gives "999.9 MB", GB "999.99 GB".
        QString number = QStringLiteral("999");
        if (unit.decimals > 0)
            number += u'.' + QString(unit.decimals, u'9');
        texts << number + u' ' + QLatin1String(unit.name);
    }
    return texts;
}

QString formatByteCount(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const bool negative = bytes < 0;
    // Work in unsigned so that the most negative count has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(bytes) : quint64(bytes);
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (magnitude == 1)
        return sign + QStringLiteral("1 byte");
    if (magnitude < 1000)
        return sign + QString::number(magnitude) + QStringLiteral(" bytes");

    int unit = 0;
    double scaled = double(magnitude) / 1000.0;
    // Stops at the last unit, so the index never runs past the table; qint64's largest count is
    // about 9.22 EB.
    while (unit + 1 < kUnitCount && scaled >= 1000.0) {
        scaled /= 1000.0;
        ++unit;
    }
    // A value that rounds up to 1,000 of its unit reads as 1 of the next one ("1 MB", not "1000 KB").
    const double factor = std::pow(10.0, kUnits[unit].decimals);
    double rounded = std::round(scaled * factor) / factor;
    if (rounded >= 1000.0 && unit + 1 < kUnitCount) {
        ++unit;
        // Recomputed from the unrounded value. For 999,950 bytes: 999.95 KB rounds to 1000, so the
        // unit becomes MB, and round(9.9995) / 10 gives 1, shown as "1 MB".
        rounded = std::round(scaled / 1000.0 * std::pow(10.0, kUnits[unit].decimals))
                  / std::pow(10.0, kUnits[unit].decimals);
    }
    return sign + trimmedNumber(rounded, kUnits[unit].decimals) + u' ' + QLatin1String(kUnits[unit].name);
}

}
