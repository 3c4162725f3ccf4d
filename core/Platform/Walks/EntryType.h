#pragma once

namespace Platform {

// What an entry of a folder is, as a listing or a walk tells it: a file is a regular file, a
// symbolic link is itself, never what it leads to, and other is a device, a socket or a pipe.
// Unknown where the listing records nothing (the caller then examines the entry itself, without
// following a link), and where that look could not be had: the entry vanished or could not be
// examined.
enum class EntryType : unsigned char { unknown, file, folder, link, other };

}
