#include "Platform/Files/SymbolicLinks.h"

#include "Platform/Files/MoveItem.h"
#include "Platform/Files/TemporaryName.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

Result<QByteArray> linkTextAt(int dirFd, const char *name)
{
    QByteArray text(256, Qt::Uninitialized);
    while (true) {
        const ssize_t n = ::readlinkat(dirFd, name, text.data(), size_t(text.size()));
        if (n < 0)
            return Result<QByteArray>::failed(errno);
        if (n < text.size()) {
            text.truncate(n);
            return text;
        }
        text.resize(text.size() * 2); // longer than the room given: again with more
    }
}

Result<QByteArray> removeLinkAt(int dirFd, const char *name)
{
    int why = 0;
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Result<QByteArray>::failed(errno);
    if (!S_ISLNK(st.st_mode))
        return Result<QByteArray>::failed(EINVAL);
    // Moved aside first, to a name only this call knows: what is removed is then surely the
    // entry that was looked at, never a file that took the link's place meanwhile.
    const QByteArray aside = temporaryName();
    if (const Result<> moved = renameWithoutReplacing(dirFd, name, dirFd, aside.constData()); !moved)
        return Result<QByteArray>::failedAs(moved);
    if (::fstatat(dirFd, aside.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        const Result<QByteArray> text = linkTextAt(dirFd, aside.constData());
        if (::unlinkat(dirFd, aside.constData(), 0) == 0)
            return text ? *text : QByteArray();
        why = errno;
    } else {
        why = EEXIST;
    }
    // Not a link after all, or it would not go: back where it was. Where that fails too, the
    // entry stays under the name aside, whole; the failure told is why it was not removed.
    (void)renameWithoutReplacing(dirFd, aside.constData(), dirFd, name);
    return Result<QByteArray>::failed(why);
}

}
