#pragma once

// How a write to one of the stores ended, for a caller that keeps what was not written and
// tries again where that can help. Nothing is written in any case but the first.
enum class StoreWriteOutcome {
    written, // or nothing needed writing
    // Another program kept the lock past the bound, or a signal ended the wait: the write can
    // be made once the lock is free.
    lockBusy,
    // The lock was removed or taken over before the file took its name: the write can be made
    // again.
    lockLost,
    // What stands at the lock's name is no lock file that can be used (a named pipe, another
    // user's file that cannot be read), or none can be made there: only the user can mend that.
    lockRefused,
    // The file itself could not be written (a full disk, a failing drive): the old one is whole.
    failed,
};
