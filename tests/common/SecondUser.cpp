/*
 * Finds the "nobody" user for a test run as root and hands files to it with lchown.
 */
#include "SecondUser.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

std::optional<SecondUser> SecondUser::find()
{
    if (::geteuid() != 0)
        return std::nullopt;
    const struct passwd *entry = ::getpwnam("nobody");
    // This rejects a "nobody" that maps to root itself.
    if (!entry || entry->pw_uid == ::geteuid())
        return std::nullopt;
    return SecondUser(entry->pw_uid, entry->pw_gid);
}

bool SecondUser::give(const QString &path) const
{
    return ::lchown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0;
}
