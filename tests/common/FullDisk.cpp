#include "FullDisk.h"

#include "Platform/FileSystemCalls.h"

#include <cerrno>

FullDisk::FullDisk(Kind kind)
{
    if (kind == Kind::smallDiskFilled)
        m_disk = std::make_unique<SmallDisk>();
}

FullDisk::~FullDisk()
{
    Platform::setFileSystemCallsForTesting({});
}

QString FullDisk::folder(const QString &elsewhere) const
{
    return m_disk ? m_disk->path() + QStringLiteral("/Sorvane") : elsewhere;
}

bool FullDisk::fill()
{
    if (m_disk)
        return m_disk->fill();
    Platform::FileSystemCalls calls;
    calls.write = [](int, const void *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    Platform::setFileSystemCallsForTesting(calls);
    return true;
}
