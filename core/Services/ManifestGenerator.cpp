/*
 * Builds a BackupManifest from the job's source and destination paths and from facts about the
 * machine: its name, system version, shell, the applications in one folder, and which of four
 * dotfiles exist in the home folder. The applications folder is a process-wide setting that one
 * mutex guards, so it can be read and changed from any thread. Each call to generate reads it
 * once.
 */
#include "Services/ManifestGenerator.h"

#include "Platform/System/MachineInfo.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/FolderListing.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

QMutex &settingsMutex()
{
    // Function-local statics are made on first use, so the mutex and the setting never depend on
    // the order in which other files are initialised.
    static QMutex mutex;
    return mutex;
}

QString &applicationsFolderSetting()
{
    static QString folder = QStringLiteral("/Applications");
    return folder;
}

// Plain text order: by Unicode scalar values of the canonically composed text, so every
// capitalised ASCII name comes before every lower-case one.
bool scalarLess(const QString &a, const QString &b)
{
    // Both texts are composed to NFC before their code points are compared, so a precomposed and a
    // decomposed form of the same accented name compare equal.
    const QList<uint> ua = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> ub = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

}

QString ManifestGenerator::applicationsFolder()
{
    QMutexLocker lock(&settingsMutex());
    return applicationsFolderSetting();
}

void ManifestGenerator::setApplicationsFolder(const QString &folder)
{
    QMutexLocker lock(&settingsMutex());
    applicationsFolderSetting() = folder;
}

QStringList ManifestGenerator::dotfileNames()
{
    return {QStringLiteral(".zshrc"), QStringLiteral(".bash_profile"), QStringLiteral(".gitconfig"),
            QStringLiteral(".ssh")};
}

QStringList ManifestGenerator::installedApplications(const QString &folder)
{
    QStringList names;
    // The applications folder is a setting, and may well be a link to where the applications
    // really are: it is taken for the folder it names.
    const QString real = QFileInfo(folder).canonicalFilePath();
    // A folder that does not exist or cannot be resolved gives an empty list.
    if (real.isEmpty())
        return names;
    for (const Platform::FolderEntry &entry : Platform::listFolder(real)) {
        if (entry.name.endsWith(QLatin1String(".app")))
            names << QString(entry.name).remove(QStringLiteral(".app"));
    }
    std::sort(names.begin(), names.end(), scalarLess);
    return names;
}

BackupManifest ManifestGenerator::generate(const BackupJob &job)
{
    const QString home = Platform::homeDirectory();
    const QStringList apps = installedApplications(applicationsFolder());

    // An unset SHELL gives "unknown"; a set but empty one stays empty.
    const QString shell = qEnvironmentVariableIsSet("SHELL") ? qEnvironmentVariable("SHELL")
                                                             : QStringLiteral("unknown");

    QMap<QString, bool> dotfiles;
    for (const QString &name : dotfileNames())
        dotfiles.insert(name, QFileInfo::exists(home + QLatin1Char('/') + name)); // follows links

    QString deviceName = Platform::machineName();
    // The fallback text keeps the manifest's device name from being empty.
    if (deviceName.isEmpty())
        deviceName = QStringLiteral("Unknown Mac");

    QStringList sourceFolders;
    for (const BackupSource &source : job.sources)
        sourceFolders << Platform::localPath(source.url);

    return BackupManifest(QStringLiteral("1.0.0-mvp"), deviceName, Platform::systemVersionText(), job.startedAt,
                          sourceFolders, Platform::localPath(job.destination.url), apps, shell, dotfiles,
                          QStringLiteral("Application binaries are NOT backed up. This manifest only captures "
                                         "metadata and file presence."));
}
