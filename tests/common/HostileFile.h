#pragma once

#include <QString>

// Things that stand where a program expects one of its own files, as a hostile user leaves them.
namespace HostileFile {
// Puts at `at` what `what` names: "pipe" (a named pipe), "link to /dev/zero", "link to a pipe",
// "folder", "file past the bound" (a sparse regular file one byte longer than `bound`), "dangling
// link", "loop of links" (a link that leads to itself), "link out" (to an existing file `target`),
// "cut short" (a JSON object that ends halfway), "unreadable" (a small regular file its owner may
// write but not read); anything else (and "file") is a small regular file. False on any failure.
bool place(const QString &what, const QString &at, qint64 bound = 0, const QString &target = QString());
bool makeLink(const QString &target, const QString &at);
bool makePipe(const QString &at);
}
