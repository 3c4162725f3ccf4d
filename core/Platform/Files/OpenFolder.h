#pragma once

#include "Platform/Files/FileDescriptor.h"

#include <QString>

#include <sys/types.h>

namespace Platform {

// An open folder to work relative to — list it, make or open a subfolder, move an item in or
// out — so that nothing done through it can be steered elsewhere by a symbolic link. Closed
// when it goes out of scope.
//
// The rule, in one place: the folder itself is never reached through a symbolic link (a link
// there, like a missing folder or a file, leaves it closed). Given `within` — a folder above
// `folder`, spelled the same way — none of the folders between the two may be a link either,
// so a location found by walking down from a trusted folder (the home folder, say) lies below
// it for real; `within` itself and the folders above it are the caller's to trust and are
// followed. A path that climbs with ".." below `within`, or does not lie below it, is refused.
// A trailing slash changes nothing.
class OpenFolder
{
public:
    OpenFolder() = default;
    explicit OpenFolder(const QString &folder, const QString &within = QString());

    bool isOpen() const { return m_fd.isOpen(); }
    // The descriptor, for the *at() calls of the platform layer; -1 when not open.
    int descriptor() const { return m_fd.get(); }
    // Why it is not open (an errno value; ELOOP when a symbolic link stood in the way); 0 when open.
    int error() const { return m_error; }

    // The subfolder `name` (one path component) of this folder, made first (with `mode`, as the
    // umask leaves it) when `create` is set and nothing of that name exists. Never a symbolic
    // link, by the rule above.
    OpenFolder subfolder(const QString &name, bool create = false, mode_t mode = 0777) const;
    // The subfolder `name` only to pass through or to work in by name (move an item out of it):
    // it need not be readable, and it is never a symbolic link, by the rule above.
    OpenFolder passage(const QString &name) const;
    // The folder this one lies in, as the disk knows it rather than as a path names it, opened
    // to pass through.
    OpenFolder parent() const;
    // Whether anything at all, a dangling symbolic link included, is named `name` here.
    bool holds(const QString &name) const;
    // Whether nothing at all is named `name` here, as the system tells it (ENOENT): false also
    // when that cannot be told (the folder not open, another error).
    bool lacks(const QString &name) const;

    // The folder at `path` as its caller trusts it, opened to pass through: a link there is
    // followed, since whoever named the place chose where it leads.
    static OpenFolder trusted(const QString &path);
    // The flags a folder is opened with only to pass through (it need not be readable), never
    // following a link: for a walk that opens ".." itself.
    static int passageFlags();

private:
    OpenFolder child(const QString &name, int flags, bool create, mode_t mode = 0777) const;

    FileDescriptor m_fd;
    int m_error = 0;
};

}
