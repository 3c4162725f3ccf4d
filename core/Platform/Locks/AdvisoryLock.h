#pragma once

namespace Platform {

// The system's advisory lock (flock) on the open file or folder `fd`: `operation` as flock takes
// it, asked again when a signal interrupted the call. 0 when taken, -1 with errno otherwise
// (EWOULDBLOCK: another holds it; anything else: the file system keeps no such locks there).
// The lock belongs to the open file description, so two opens in one process exclude each other,
// and the system lets it go with the last descriptor, also when the process is killed.
int takeAdvisoryLock(int fd, int operation);

}
