#pragma once

#include "Models/BackupManifest.h"
#include "Models/Models.h"

#include <QString>

// Gathers the recovery manifest of one backup job: the program's version, the machine, the
// system version, the installed applications by name, the shell and which of four dotfiles
// exist. Never fails: whatever cannot be found becomes an empty list or a fallback text.
class ManifestGenerator
{
public:
    ManifestGenerator() = delete;

    static BackupManifest generate(const BackupJob &job);

    // The folder listed for installed applications (one level deep). "/Applications" unless
    // changed; a setting so that a Linux desktop or a test can point it elsewhere.
    static QString applicationsFolder();
    static void setApplicationsFolder(const QString &folder);

    // Application names found in folder: entries ending in ".app" (letter case counting) with
    // every ".app" removed, sorted by Unicode scalar values after canonical normalisation.
    static QStringList installedApplications(const QString &folder);

    static QStringList dotfileNames(); // ".zshrc", ".bash_profile", ".gitconfig", ".ssh"
};
