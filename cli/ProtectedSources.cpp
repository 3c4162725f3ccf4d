/*
 * Passes the question to ProtectedFolders, so the commands share one list.
 */
#include "SorvaneCLI.h"

#include "Models/ProtectedFolders.h"

QList<BackupSource> SorvaneCLI::protectedSources(const AppConfiguration &configuration)
{
    return ProtectedFolders::sources(configuration);
}
