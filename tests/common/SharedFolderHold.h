#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Another program's share of a folder that several writers hold (Platform::FolderLock), kept
// while the value lives: a writer that tidies the folder only when it has it to itself then
// leaves it as it is. An empty folder path holds nothing.
class SharedFolderHold
{
public:
    explicit SharedFolderHold(const QString &folder)
    {
        if (folder.isEmpty())
            return;
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_SH) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SharedFolderHold()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SharedFolderHold(const SharedFolderHold &) = delete;
    SharedFolderHold &operator=(const SharedFolderHold &) = delete;

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
