/*
 * Keeps, under a mutex, the device pairs whose refusal holds for every file, so callers can skip
 * the attempt.
 */
#include "Platform/Files/DevicePairMemo.h"

#include <QMutexLocker>

#include <algorithm>
#include <cerrno>

namespace Platform {

bool DevicePairMemo::refusesEveryFile(int errorNumber)
{
    // ENOTTY: an ioctl the file system does not know at all.
    return errorNumber == EXDEV || errorNumber == EOPNOTSUPP || errorNumber == ENOTSUP || errorNumber == ENOSYS
           || errorNumber == ENOTTY;
}

bool DevicePairMemo::holds(dev_t from, dev_t to) const
{
    const QMutexLocker lock(&m_mutex);
    return std::find(m_pairs.cbegin(), m_pairs.cend(), std::pair(from, to)) != m_pairs.cend();
}

void DevicePairMemo::rememberRefusal(dev_t from, dev_t to, int errorNumber)
{
    if (!refusesEveryFile(errorNumber))
        return;
    const QMutexLocker lock(&m_mutex);
    // Checked under the lock, so two threads recording the same pair keep it once.
    if (std::find(m_pairs.cbegin(), m_pairs.cend(), std::pair(from, to)) == m_pairs.cend())
        m_pairs.emplace_back(from, to);
}

void DevicePairMemo::forget()
{
    const QMutexLocker lock(&m_mutex);
    m_pairs.clear();
}

}
