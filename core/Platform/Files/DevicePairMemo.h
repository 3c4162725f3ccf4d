#pragma once

#include <QMutex>

#include <utility>
#include <vector>

#include <sys/types.h>

namespace Platform {

// The pairs of devices between which a way of moving a file's data (shared blocks, the kernel's
// copy) was refused for every file alike: two file systems it cannot join, or one that lacks it.
// Asking again for each file of a run would cost a failed system call each time for nothing.
// Shared by every thread, as the copies of one run may be; forgotten only when the program ends,
// or by a test.
class DevicePairMemo
{
public:
    // Whether `errorNumber`, a refusal of one file between two devices, is the pair's and so
    // holds for every file between them; other refusals (EINVAL, EPERM, …) may be the file's own.
    static bool refusesEveryFile(int errorNumber);

    bool holds(dev_t from, dev_t to) const;
    // Keeps the pair when `errorNumber` refuses every file between the two; else nothing.
    void rememberRefusal(dev_t from, dev_t to, int errorNumber);
    void forget();

private:
    mutable QMutex m_mutex;
    std::vector<std::pair<dev_t, dev_t>> m_pairs;
};

}
