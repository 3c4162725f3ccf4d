#include "Platform/Files/FileDataCopy.h"

#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Files/LinuxCalls.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

#if SORVANE_LINUX_CALLS
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#ifdef __APPLE__
#include <copyfile.h>
#endif

namespace Platform {

namespace {

// The pair of devices on which a reflink last failed: asking again for every file of a run
// costs a system call each time for nothing.
thread_local dev_t noCloneFrom = dev_t(-1);
thread_local dev_t noCloneTo = dev_t(-1);

// The pairs of devices between which the kernel refused to copy (two file systems it cannot copy
// between, or no such call): it refuses every file alike, and asking for each of a run's files
// costs a failed system call each. Shared by every thread, as the copies of one run may be.
struct KernelCopyRefusals
{
    QMutex mutex;
    std::vector<std::pair<dev_t, dev_t>> pairs;
};

KernelCopyRefusals &kernelCopyRefusals()
{
    static KernelCopyRefusals refusals;
    return refusals;
}

// The two devices a copy goes between.
struct Devices
{
    dev_t from;
    dev_t to;
};

// [from, to) of one file into the same place of another through a user buffer, for file
// systems where the kernel cannot copy between the two; to < 0: until the source ends.
bool copyRangeByLoop(int in, int out, off_t from, off_t to, bool *writeFailed)
{
    static constexpr size_t kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    off_t at = from;
    while (to < 0 || at < to) {
        const size_t want = to < 0 ? kChunk : size_t(qMin<off_t>(off_t(kChunk), to - at));
        const ssize_t n = ::pread(in, buffer.get(), want, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *writeFailed = false;
            return false;
        }
        if (n == 0)
            return true; // the source ended (it may have shrunk meanwhile)
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, buffer.get() + done, size_t(n - done), at + done);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                *writeFailed = true;
                return false;
            }
            done += w;
        }
        at += n;
    }
    return true;
}

// [from, to) of one file into the same place of another through the kernel, without a user
// buffer; to < 0: until the source ends. Elsewhere, and where the kernel cannot copy between
// the two, through a user buffer.
bool copyRange(int in, int out, off_t from, off_t to, Devices devices, bool *writeFailed)
{
#if SORVANE_LINUX_CALLS
    if (kernelCopyRefusedBefore(devices.from, devices.to))
        return copyRangeByLoop(in, out, from, to, writeFailed);
    off_t inAt = from;
    off_t outAt = from;
    while (to < 0 || inAt < to) {
        const size_t want = to < 0 ? size_t(1) << 30 : size_t(to - inAt);
        const ssize_t n = SystemCall::copyRange(in, &inAt, out, &outAt, want);
        if (n > 0)
            continue;
        if (n == 0)
            return true; // the source ended (it may have shrunk meanwhile)
        if (errno == EINTR)
            continue;
        // These say that the kernel copies nothing between these two file systems; other
        // refusals (EINVAL, …) may be this file's own.
        if (errno == EXDEV || errno == EOPNOTSUPP || errno == ENOSYS)
            rememberKernelCopyRefused(devices.from, devices.to);
        // Where the kernel cannot copy between the two (EXDEV, ENOSYS, EINVAL, …), and where its
        // copy failed without saying which of the two did, the rest goes through a buffer, which
        // meets the same failure on its own side (or none, when it has passed).
        return copyRangeByLoop(in, out, inAt, to, writeFailed);
    }
    return true;
#else
    Q_UNUSED(devices);
    return copyRangeByLoop(in, out, from, to, writeFailed);
#endif
}

// Only the parts of a sparse file that hold data are copied, each to the same place; what lies
// between stays a hole in the copy, as in the original.
bool copySparse(int in, int out, off_t size, Devices devices, bool *writeFailed)
{
#ifndef SEEK_DATA
    // No way to ask where the holes are: the holes are written out as zeros.
    if (!copyRange(in, out, 0, size, devices, writeFailed))
        return false;
#else
    off_t at = 0;
    while (at < size) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole up to the end
            if (at == 0 && (errno == EINVAL || errno == EOPNOTSUPP))
                return copyRange(in, out, 0, size, devices, writeFailed); // this file system cannot tell the holes
            *writeFailed = false;
            return false;
        }
        if (data >= size)
            break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) {
            *writeFailed = false;
            return false;
        }
        hole = qMin(hole, size);
        if (!copyRange(in, out, data, hole, devices, writeFailed))
            return false;
        at = hole;
    }
#endif
    // The full length, with a hole after the last data.
    *writeFailed = true;
    return ::ftruncate(out, size) == 0;
}

}

bool cloneFailedBefore(dev_t from, dev_t to)
{
    return noCloneFrom == from && noCloneTo == to;
}

void rememberCloneFailure(dev_t from, dev_t to)
{
    noCloneFrom = from;
    noCloneTo = to;
}

bool kernelCopyRefusedBefore(dev_t from, dev_t to)
{
    KernelCopyRefusals &refusals = kernelCopyRefusals();
    const QMutexLocker lock(&refusals.mutex);
    return std::find(refusals.pairs.cbegin(), refusals.pairs.cend(), std::pair(from, to)) != refusals.pairs.cend();
}

void rememberKernelCopyRefused(dev_t from, dev_t to)
{
    KernelCopyRefusals &refusals = kernelCopyRefusals();
    const QMutexLocker lock(&refusals.mutex);
    if (std::find(refusals.pairs.cbegin(), refusals.pairs.cend(), std::pair(from, to)) == refusals.pairs.cend())
        refusals.pairs.emplace_back(from, to);
}

void forgetKernelCopyRefusals()
{
    KernelCopyRefusals &refusals = kernelCopyRefusals();
    const QMutexLocker lock(&refusals.mutex);
    refusals.pairs.clear();
}

bool copyFileData(int in, int out, const struct stat &st, dev_t targetDevice, bool *writeFailed)
{
    const off_t size = st.st_size;
    const Devices devices{st.st_dev, targetDevice};
#if SORVANE_LINUX_CALLS && defined(FICLONE)
    // Shared blocks: instant, and the holes stay holes.
    if (size > 0 && !cloneFailedBefore(st.st_dev, targetDevice)) {
        if (::ioctl(out, FICLONE, in) == 0)
            return true;
        rememberCloneFailure(st.st_dev, targetDevice);
    }
#endif
    // Fewer blocks than the size needs: the file has holes (only then is it worth asking where).
    if (size > 0 && off_t(st.st_blocks) * 512 < size)
        return copySparse(in, out, size, devices, writeFailed);
#ifdef __APPLE__
    // The system's own copy of a whole file between two descriptors, both at their start.
    if (size > 0 && ::fcopyfile(in, out, nullptr, COPYFILE_DATA) == 0)
        return true;
    if (size > 0 && ::ftruncate(out, 0) != 0) {
        *writeFailed = true;
        return false;
    }
#endif
    // The copy holds the file as long as it was when opened; a file that claims no size may
    // still have contents, read to its end.
    return copyRange(in, out, 0, size > 0 ? size : -1, devices, writeFailed);
}

}
