/*
 * Adds two byte counts, pinning an overflowing sum at the 64-bit end its sign points to.
 */
#include "Platform/Walks/ByteSum.h"

#include <limits>

namespace ByteSum {

qint64 add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

}
