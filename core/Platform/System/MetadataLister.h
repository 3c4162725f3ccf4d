#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The system's metadata lister, run as a child process to read an item's usage attributes.
// Its path and time limit are settings (tests point it at a fake lister); where the program
// does not exist the lister simply gives nothing.
namespace Platform {

// "/usr/bin/mdls" unless replaced.
QString metadataListerProgram();
// Replaces the program; an empty text restores the default.
void setMetadataListerProgram(const QString &program);

// How long one run may take before it is killed: 10 seconds unless replaced.
int metadataListerTimeoutMs();
// Replaces the time limit; 0 or less restores the default.
void setMetadataListerTimeoutMs(int milliseconds);

// Runs the lister for the item at `path`, asking for the last-used date, the use count and
// the date added, and gives everything it wrote to its standard output. The arguments go to
// the program as separate argv elements (no shell), standard input is empty and standard
// error is discarded. Nothing when the program cannot be started, runs past the time limit
// (it is killed), or writes an unreasonable amount. Blocks the calling thread; safe to call
// from several threads at once.
std::optional<QByteArray> runMetadataLister(const QString &path);

}
