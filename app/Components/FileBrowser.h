#pragma once

#include <QString>

class QWidget;

namespace FileBrowser {

// Shows a folder of a backup in the desktop's file browser: a file shows the folder holding
// it, a path that is gone the nearest folder above it, and nothing named is ever launched.
// When nothing can show it (no file browser, or no folder left to show), a notice over
// `from`'s window says so.
void showFolder(const QString &path, QWidget *from);

// Shows an item of the upkeep screens where it lies (the folder holding it); when nothing can
// show it, the same notice says so.
void revealItem(const QString &path, QWidget *from);

}
