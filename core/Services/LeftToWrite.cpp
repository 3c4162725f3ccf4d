/*
 * Clamps each system figure to the run's own unstored bytes and keeps the lowest figure seen.
 */
#include "Services/LeftToWrite.h"

#include <algorithm>

LeftToWrite::LeftToWrite(qint64 written, qint64 storedForSure)
    : m_ownAtMost(std::max<qint64>(0, written - std::max<qint64>(0, storedForSure)))
{
}

qint64 LeftToWrite::after(qint64 notYetStored)
{
    // A negative figure leaves the last one, or -1, unchanged.
    if (notYetStored < 0)
        return m_lowest;
    const qint64 now = std::min(notYetStored, m_ownAtMost);
    m_lowest = m_lowest < 0 ? now : std::min(m_lowest, now);
    return m_lowest;
}
