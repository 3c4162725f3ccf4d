#pragma once

#include <QtGlobal>

#include <algorithm>
#include <functional>

// Byte counts added up without wrapping around: a sum beyond the 64-bit range stays at its
// end, so a total that is shown or divided by is at worst too small, never of the wrong sign.
namespace ByteSum {

// a + b; the largest 64-bit count where the true sum lies above it, the smallest where below.
qint64 add(qint64 a, qint64 b);

// The sum of the sizes `bytesOf` gives for the items (a member pointer will do), a size below
// 0 counting as none; the largest 64-bit count where the true sum lies above it.
template <typename Items, typename BytesOf>
qint64 ofSizes(const Items &items, BytesOf bytesOf)
{
    qint64 total = 0;
    for (const auto &item : items)
        total = add(total, std::max<qint64>(std::invoke(bytesOf, item), 0));
    return total;
}

}
