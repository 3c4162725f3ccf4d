#include "Platform/Files/FileDataCopy.h"

#include "Platform/Files/DevicePairMemo.h"
#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Files/LinuxCalls.h"

#include <QtGlobal>

#include <cerrno>
#include <memory>

#include <unistd.h>

#ifdef __APPLE__
#include <copyfile.h>
#endif

namespace Platform {

Result<> sourceFailed(CopyFailure &failure, int errorNumber)
{
    failure = CopyFailure{CopyFailure::Side::source};
    return Result<>::failed(errorNumber);
}

Result<> targetFailed(CopyFailure &failure, int errorNumber)
{
    return targetFailed(failure, Result<>::failed(errorNumber));
}

Result<> targetFailed(CopyFailure &failure, const Result<> &step)
{
    failure = CopyFailure{CopyFailure::Side::target};
    return step;
}

namespace {

// The two devices a copy goes between.
struct Devices
{
    dev_t from;
    dev_t to;
};

Result<> sourceChanged(CopyFailure &failure)
{
    failure = CopyFailure{CopyFailure::Side::source, true};
    return Result<>::failed(EAGAIN, QStringLiteral("The file changed size while it was being copied"));
}

// [from, to) of one file into the same place of another through a user buffer, for file
// systems where the kernel cannot copy between the two; to < 0: until the source ends. A source
// that ends before `to` has shrunk since its size was taken.
Result<> copyRangeByLoop(int in, int out, off_t from, off_t to, CopyFailure &failure)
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
            return sourceFailed(failure, errno);
        }
        if (n == 0)
            return to < 0 ? Result<>() : sourceChanged(failure);
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, buffer.get() + done, size_t(n - done), at + done);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return targetFailed(failure, errno);
            }
            done += w;
        }
        at += n;
    }
    return {};
}

// [from, to) of one file into the same place of another through the kernel, without a user
// buffer; to < 0: until the source ends. Elsewhere, and where the kernel cannot copy between
// the two, through a user buffer.
Result<> copyRange(int in, int out, off_t from, off_t to, Devices devices, CopyFailure &failure)
{
#if SORVANE_LINUX_CALLS
    if (kernelCopyRefusals().holds(devices.from, devices.to))
        return copyRangeByLoop(in, out, from, to, failure);
    off_t inAt = from;
    off_t outAt = from;
    while (to < 0 || inAt < to) {
        const size_t want = to < 0 ? size_t(1) << 30 : size_t(to - inAt);
        const ssize_t n = SystemCall::copyRange(in, &inAt, out, &outAt, want);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            kernelCopyRefusals().rememberRefusal(devices.from, devices.to, errno);
        // The kernel's 0 is no proof that the source ended: some file systems stop their copy
        // early, or copy nothing at all, and say 0 all the same. Where the kernel cannot copy
        // between the two (EXDEV, ENOSYS, EINVAL, …), and where its copy failed without saying
        // which of the two did, the rest goes through a buffer too, which meets the same failure
        // on its own side (or none, when it has passed) and finds where the source really ends.
        return copyRangeByLoop(in, out, inAt, to, failure);
    }
    return {};
#else
    Q_UNUSED(devices);
    return copyRangeByLoop(in, out, from, to, failure);
#endif
}

// Only the parts of a sparse file that hold data are copied, each to the same place; what lies
// between stays a hole in the copy, as in the original.
Result<> copySparse(int in, int out, off_t size, Devices devices, CopyFailure &failure)
{
#ifndef SEEK_DATA
    // No way to ask where the holes are: the holes are written out as zeros.
    if (Result<> moved = copyRange(in, out, 0, size, devices, failure); !moved)
        return moved;
#else
    off_t at = 0;
    while (at < size) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole up to the end (or the file shrank, as the end tells)
            if (at == 0 && (errno == EINVAL || errno == EOPNOTSUPP))
                return copyRange(in, out, 0, size, devices, failure); // this file system cannot tell the holes
            return sourceFailed(failure, errno);
        }
        if (data >= size)
            break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return sourceFailed(failure, errno);
        hole = qMin(hole, size);
        if (Result<> moved = copyRange(in, out, data, hole, devices, failure); !moved)
            return moved;
        at = hole;
    }
#endif
    // The full length, with a hole after the last data.
    return ::ftruncate(out, size) == 0 ? Result<>() : targetFailed(failure, errno);
}

Result<> moveData(int in, int out, const struct stat &st, Devices devices, CopyFailure &failure)
{
    const off_t size = st.st_size;
#if SORVANE_LINUX_CALLS
    // Shared blocks: instant, and the holes stay holes.
    if (size > 0 && !cloneRefusals().holds(devices.from, devices.to)) {
        if (SystemCall::clone(out, in) == 0)
            return {};
        cloneRefusals().rememberRefusal(devices.from, devices.to, errno);
    }
#endif
    // Fewer blocks than the size needs: the file has holes (only then is it worth asking where).
    if (size > 0 && off_t(st.st_blocks) * 512 < size)
        return copySparse(in, out, size, devices, failure);
#ifdef __APPLE__
    // The system's own copy of a whole file between two descriptors, both at their start.
    if (size > 0 && ::fcopyfile(in, out, nullptr, COPYFILE_DATA) == 0)
        return {};
    if (size > 0 && ::ftruncate(out, 0) != 0)
        return targetFailed(failure, errno);
#endif
    // The copy holds the file as long as it was when opened; a file that claims no size may
    // still have contents, read to its end.
    return copyRange(in, out, 0, size > 0 ? size : -1, devices, failure);
}

}

DevicePairMemo &cloneRefusals()
{
    static DevicePairMemo refusals;
    return refusals;
}

DevicePairMemo &kernelCopyRefusals()
{
    static DevicePairMemo refusals;
    return refusals;
}

void forgetCopyRefusals()
{
    cloneRefusals().forget();
    kernelCopyRefusals().forget();
}

Result<> copyFileData(int in, int out, const struct stat &st, dev_t targetDevice, CopyFailure *failure)
{
    CopyFailure unasked;
    CopyFailure &failed = failure ? *failure : unasked;
    if (Result<> moved = moveData(in, out, st, Devices{st.st_dev, targetDevice}, failed); !moved)
        return moved;
    // A copy is the file only when the file kept its size throughout (one that grew was copied
    // as far as it reached when opened), and when the copy is as long: no way of moving the
    // data may leave a short copy that passes for the file.
    struct stat now;
    if (::fstat(in, &now) != 0)
        return sourceFailed(failed, errno);
    if (now.st_size != st.st_size)
        return sourceChanged(failed);
    if (st.st_size == 0)
        return {}; // a file that claims no size is copied to wherever it ends
    struct stat copy;
    if (::fstat(out, &copy) != 0)
        return targetFailed(failed, errno);
    if (copy.st_size == st.st_size)
        return {};
    // The copy did not take the whole of a file that stayed as it was.
    return targetFailed(failed, EIO);
}

}
