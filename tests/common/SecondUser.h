#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// Another local user than the one running the tests, to own what a hostile neighbour would own.
// Giving a file to another user needs root, as on CI; find() is empty elsewhere, or where no
// such user exists, and the test skips.
class SecondUser
{
public:
    static std::optional<SecondUser> find();

    uid_t uid() const { return m_uid; }
    // Makes that user the owner of `path` itself (a link there is not followed).
    bool give(const QString &path) const;

private:
    SecondUser(uid_t uid, gid_t gid) : m_uid(uid), m_gid(gid) { }

    uid_t m_uid;
    gid_t m_gid;
};
