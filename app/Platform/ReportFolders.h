#pragma once

#include <QString>

// Paths in a backup report come from a file that anyone could have edited. An "open" action on
// one of them only ever shows a folder: a file shows the folder holding it, a missing path the
// nearest folder above it that still exists, and an empty or relative path shows nothing, so
// nothing named in a report is ever launched.
namespace ReportFolders {

// The folder to show for a path from a report; empty when nothing should be opened.
QString folderToOpen(const QString &path);

// The path less its last component, by path-text rules: "/a/b/c.json" gives "/a/b", a text
// without a slash gives the empty text, "/x" gives "/".
QString folderPart(const QString &path);

}
