#pragma once

#include "Platform/Files/FileDescriptor.h"

#include <QByteArray>
#include <QtGlobal>

namespace Platform {

// The copy an earlier backup left of one source, looked at file by file while the source itself
// is walked: what each file's earlier copy holds of the drive, which the file's new copy gives
// back when it takes the earlier one's place. Folders are opened below the copy's root one name
// at a time, never through a link, so nothing outside the copy is looked at. Not shared between
// threads: each walker keeps its own, which remembers the folder it looked in last, since the
// files of one folder come together.
class EarlierCopy
{
public:
    // The copy open at `rootFd` (duplicated; the caller keeps its own), or none at all (-1).
    explicit EarlierCopy(int rootFd);
    EarlierCopy(const EarlierCopy &) = delete;
    EarlierCopy &operator=(const EarlierCopy &) = delete;
    EarlierCopy(EarlierCopy &&) = default;

    // The bytes the earlier copy of `folder`/`name` takes ("a/b", empty for the root's own
    // entries): its size, or less where the file has holes. 0 when there is no earlier copy of
    // it that is a regular file, or when that file has other names too (replacing one name
    // then gives nothing back).
    qint64 reusableBytes(const QByteArray &folder, const QByteArray &name);

private:
    void open(const QByteArray &folder);

    FileDescriptor m_root;
    QByteArray m_folder; // the folder m_folderFd stands for
    FileDescriptor m_folderFd;
    bool m_haveFolder = false;
};

}
