#pragma once

#include <linux/capability.h>

// While it lives, file permission bits hold for the thread that made it and for every thread
// that thread starts meanwhile — also when the tests run as root, who otherwise reads and
// enters any folder. Root keeps its other rights; only the two overrides of read, write and
// search permission are set aside, and they come back when the value goes.
class PermissionsEnforced
{
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced &) = delete;
    PermissionsEnforced &operator=(const PermissionsEnforced &) = delete;

    // False when the overrides could not be set aside: a folder without permissions is then
    // readable all the same, and the test should skip.
    bool isActive() const { return m_active; }

private:
    __user_cap_data_struct m_saved[2] = {};
    bool m_changed = false;
    bool m_active = false;
};
