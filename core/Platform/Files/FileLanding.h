#pragma once

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Text/Result.h"

#include <QByteArray>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace Platform {

// How a finished file takes its name: over whatever stands there (a link there is replaced
// itself, never written through), or only where nothing at all does.
enum class Naming { replacing, withoutReplacing };

// Where a file is written in a folder before it takes its name, so that the name always holds
// either what stood there or the whole new file, also when the process is killed midway: an
// unnamed file in that folder where the system offers one, linked to its name once complete,
// else a hidden temporary file (temporaryName()) renamed onto it. In a folder that no one else
// knows of yet, the file may be written under its name at once (openNamed()). Nothing is ever
// written through a name. Whatever did not take its name is closed and removed when the landing
// goes.
class FileLanding
{
public:
    // A landing in the folder open as `dirFd`, which must stay open as long as the landing.
    explicit FileLanding(int dirFd) : m_dirFd(dirFd) { }
    ~FileLanding();
    FileLanding(const FileLanding &) = delete;
    FileLanding &operator=(const FileLanding &) = delete;

    // Makes the file to write, with `mode` less the umask.
    Result<> open(mode_t mode);
    // Makes the file to write under its own `name` at once, with `mode` less the umask: only in
    // a folder made under a name no one else knows (see ConfinedTree), which takes its own name
    // once all it holds is whole, so that no one sees the file before. EEXIST: something stands
    // there after all, as where two names are one to the file system.
    Result<> openNamed(const char *name, mode_t mode);
    // Takes as the landing a file already made under the temporary name `temporary` in the
    // folder (a clone), open as `fd`.
    void adopt(FileDescriptor fd, const QByteArray &temporary);
    // The file to write; -1 before open().
    int fd() const { return m_fd.get(); }
    // What the file to write was made as (its device, and its mode with the umask applied);
    // unknown where the system would not tell.
    const std::optional<struct stat> &made() const { return m_made; }
    // The same folder open as `dirFd`, a descriptor that outlives the one the landing was made
    // with: a landing named later, by another thread, must not depend on the maker's.
    void rehome(int dirFd) { m_dirFd = dirFd; }

    // Closes the finished file (some file systems report a lost write only then) and gives it
    // `name` (the one it was made with, for a file made named); when that fails, the name is untouched
    // (EEXIST: taken, where it must not be replaced). A file that gets a name still unheld is linked to it before the
    // close, which is then still checked: when it fails, the name is freed again. When a symbolic link stood at a name
    // that is replaced, *replacedLink receives what it pointed to.
    Result<> place(const char *name, Naming naming, std::optional<QByteArray> *replacedLink = nullptr);

private:
    void noteMade();

    int m_dirFd;
    FileDescriptor m_fd;
    std::optional<struct stat> m_made;
    bool m_unnamed = false;
    QByteArray m_temporary; // the named temporary, while one exists on the disk
    QByteArray m_named;     // the file made under its own name, until it is whole
};

}
