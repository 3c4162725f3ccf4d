/*
 * Clears root's two file-permission overrides from the calling thread's effective capabilities and
 * puts the saved set back on destruction. For a user other than root it changes nothing and is
 * active at once.
 */
#include "PermissionsEnforced.h"

#include <initializer_list>

#include <sys/syscall.h>
#include <unistd.h>

namespace {
__user_cap_header_struct header()
{
    // Version 3 uses two data words, and pid 0 means the calling thread.
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}
}

PermissionsEnforced::PermissionsEnforced()
{
    if (::geteuid() != 0) {
        m_active = true;
        return;
    }
    // Capabilities belong to one thread; threads started later take the starter's set.
    __user_cap_header_struct h = header();
    if (::syscall(SYS_capget, &h, m_saved) != 0)
        return;
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        reduced[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    h = header();
    m_changed = ::syscall(SYS_capset, &h, reduced) == 0;
    m_active = m_changed;
}

PermissionsEnforced::~PermissionsEnforced()
{
    if (!m_changed)
        return;
    __user_cap_header_struct h = header();
    ::syscall(SYS_capset, &h, m_saved);
}
