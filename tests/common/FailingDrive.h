#pragma once

#include "Platform/Files/FileIdentity.h"
#include "Platform/Files/FileSystemCalls.h"

#include <QString>

#include <atomic>
#include <memory>

// A drive that fails part way through a run: the first `allowed` files written below `folder`
// take their names as usual (linked or renamed to them, or made under them), and every later one
// fails to, with `errorNumber` (EROFS: it turned
// read-only; ENOSPC: it filled up; EIO: it is failing). Writes anywhere else (the configuration,
// the activity log) are untouched. Put in place with ScopedFileSystemCalls(drive.calls()).
class FailingDrive
{
public:
    FailingDrive(const QString &folder, int allowed, int errorNumber);

    const Platform::FileSystemCalls &calls() const { return m_calls; }
    // Names given below the folder so far, and names refused.
    int named() const { return m_state->named.load(); }
    int refused() const { return m_state->refused.load(); }

private:
    struct State
    {
        Platform::FileIdentity folder = {};
        int allowed = 0;
        int errorNumber = 0;
        std::atomic<int> named{0};
        std::atomic<int> refused{0};
    };
    std::shared_ptr<State> m_state;
    Platform::FileSystemCalls m_calls;
};
