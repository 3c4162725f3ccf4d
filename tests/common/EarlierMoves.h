#pragma once

#include "Platform/Folders/Trash.h"
#include "Services/ActivityStore.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// Takes away what an earlier case of a test that moves things to the Trash left for the next:
// the activity log, the Trash, and the given folders of the test home (what was written there
// to be moved).
inline void clearEarlierMoves(const TestHome &home, const QStringList &folders = {QStringLiteral("Library")})
{
    QFile::remove(ActivityStore::shared().filePath());
    QDir(Platform::homeTrashFolder()).removeRecursively();
    for (const QString &folder : folders)
        QDir(home.filePath(folder)).removeRecursively();
}
