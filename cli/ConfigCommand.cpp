#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"
#include "CommandOptions.h"
#include "InterruptWatch.h"

#include "Models/Models.h"
#include "Models/ProtectedFolders.h"
#include "Models/RecommendedFolderCatalogue.h"
#include "Platform/Text/PathText.h"
#include "Services/BackupConfigStore.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

using CliText::safe;

namespace {

// What one `config` call asks of the configuration, applied to it as it is stored at the moment
// of saving. Each change and notice becomes a line; a line that tells of a change is printed
// only once the change is saved.
class ConfigChanges
{
public:
    struct Line
    {
        QString text;
        bool tellsOfChange;
    };

    explicit ConfigChanges(const QStringList &args) : m_args(args) { }

    // True when the configuration was changed. Runs again from the start if the store retries.
    bool apply(AppConfiguration &config)
    {
        m_lines.clear();
        m_changed = false;
        // Paths are stored and compared absolute and cleaned, so "Backups", "./Backups/" and
        // the full path all name the same folder; messages repeat the value as typed. Each kind
        // of change comes in a fixed order, whatever the order typed, and every one named is
        // made: a folder named twice is told of twice, the second time as already there.
        for (const QString &typed : CommandOptions::valuesOf(m_args, QStringLiteral("--dest")))
            setDestination(config, typed);
        for (const QString &typed : CommandOptions::valuesOf(m_args, QStringLiteral("--add-source")))
            addSource(config, typed);
        for (const QString &typed : CommandOptions::valuesOf(m_args, QStringLiteral("--remove-source")))
            removeSource(config, typed);
        for (const QString &name : CommandOptions::valuesOf(m_args, QStringLiteral("--enable")))
            enable(config, name);
        for (const QString &name : CommandOptions::valuesOf(m_args, QStringLiteral("--disable")))
            disable(config, name);
        return m_changed;
    }

    const QList<Line> &lines() const { return m_lines; }

private:
    void done(const QString &text)
    {
        m_lines.append({text, true});
        m_changed = true;
    }
    void notice(const QString &text) { m_lines.append({text, false}); }
    void missingFolder(const QString &typed)
    {
        notice(QStringLiteral("Error: Directory does not exist at path '") + safe(typed) + QStringLiteral("'."));
    }

    void setDestination(AppConfiguration &config, const QString &typed)
    {
        const QString path = CliText::absoluteCleanPath(typed);
        if (!QFileInfo(path).isDir())
            return missingFolder(typed);
        config.selectedDestination = BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(path));
        done(QStringLiteral("Successfully set backup destination to: ") + safe(typed));
    }

    void addSource(AppConfiguration &config, const QString &typed)
    {
        const QString path = CliText::absoluteCleanPath(typed);
        if (!QFileInfo(path).isDir())
            return missingFolder(typed);
        // A folder already backed up, as a custom or an enabled recommended folder, by this path
        // or another (a link to it), is not added: a second entry would only copy the same
        // files twice.
        if (const auto known = ProtectedFolders::alreadyBackedUp(config, QUrl::fromLocalFile(path))) {
            const QString stored = QDir::cleanPath(Platform::localPath(known->url));
            if (!known->recommendedName.isEmpty())
                notice(QStringLiteral("Source already exists as the recommended folder '")
                       + safe(known->recommendedName) + QStringLiteral("'."));
            else if (stored == path)
                notice(QStringLiteral("Source already exists."));
            else
                notice(QStringLiteral("Source already exists as '") + safe(stored) + QStringLiteral("'."));
            return;
        }
        config.customSources.append(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(path), true));
        done(QStringLiteral("Added custom source: ") + safe(typed));
    }

    void removeSource(AppConfiguration &config, const QString &typed)
    {
        const QString path = CliText::absoluteCleanPath(typed);
        const qsizetype removed = config.customSources.removeIf(
            [&](const BackupSource &s) { return QDir::cleanPath(Platform::localPath(s.url)) == path; });
        if (removed > 0)
            done(QStringLiteral("Removed custom source: ") + safe(typed));
        else
            notice(QStringLiteral("Source not found."));
    }

    // Only the built-in names may be switched on: anything else could lead a backup to an
    // arbitrary place below (or, through "..", above) the home folder.
    void enable(AppConfiguration &config, const QString &name)
    {
        if (!RecommendedFolderCatalogue::entry(name)) {
            notice(QStringLiteral("Error: Unknown recommended folder '") + safe(name) + QStringLiteral("'."));
        } else if (config.enabledRecommendedFolders.contains(name)) {
            notice(QStringLiteral("Folder is already enabled."));
        } else if (const auto known =
                       ProtectedFolders::alreadyBackedUp(config, ProtectedFolders::recommendedFolderUrl(name))) {
            notice(QStringLiteral("Folder is already backed up as '")
                   + safe(QDir::cleanPath(Platform::localPath(known->url))) + QStringLiteral("'."));
        } else {
            config.enabledRecommendedFolders.append(name);
            done(QStringLiteral("Enabled recommended folder: ") + safe(name));
        }
    }

    void disable(AppConfiguration &config, const QString &name)
    {
        const qsizetype at = config.enabledRecommendedFolders.indexOf(name);
        if (at < 0)
            return notice(QStringLiteral("Folder was not enabled."));
        config.enabledRecommendedFolders.removeAt(at);
        done(QStringLiteral("Disabled recommended folder: ") + safe(name));
    }

    const QStringList &m_args;
    QList<Line> m_lines;
    bool m_changed = false;
};

void printConfiguration()
{
    const AppConfiguration config = BackupConfigStore::shared().load();
    if (config.selectedDestination)
        CliIO::print(QStringLiteral("Destination: ") + safe(config.selectedDestination->path()));
    else
        CliIO::print(QStringLiteral("Destination: Not configured"));
    CliIO::print(QStringLiteral("Enabled Recommended Folders: ")
                 + safe(config.enabledRecommendedFolders.join(QStringLiteral(", "))));
    CliIO::print(QStringLiteral("Custom Folders:"));
    if (config.customSources.isEmpty())
        CliIO::print(QStringLiteral("  None"));
    for (qsizetype i = 0; i < config.customSources.size(); ++i)
        CliIO::print(QStringLiteral("  %1. ").arg(i + 1) + safe(Platform::localPath(config.customSources.at(i).url)));
}

}

int SorvaneCLI::configureDestination(const CommandLine &line)
{
    if (line.arguments.isEmpty()) {
        CliIO::print(QStringLiteral("Usage: sorvane config [options]"));
        return Success;
    }
    if (line.arguments.contains(QStringLiteral("--list"))) {
        printConfiguration();
        return Success;
    }

    // The changes are made under the store's lock, so that what another program saved
    // meanwhile is kept. A signal while the lock is waited for ends the wait: the store says
    // that nothing was changed, and the tool ends by the signal.
    ConfigChanges changes(line.arguments);
    InterruptWatch interrupt(InterruptWatch::SecondSignal::waits);
    const bool saved =
        BackupConfigStore::shared().update([&](AppConfiguration &config) { return changes.apply(config); });

    // When the save failed the store has said why; what was not kept is not claimed, and the
    // status tells scripts that nothing was changed.
    for (const ConfigChanges::Line &line : changes.lines()) {
        if (saved || !line.tellsOfChange)
            CliIO::print(line.text);
    }
    return interrupt.endRun(saved ? Success : SaveFailed, saved, QStringLiteral("the change"), line.fromMenu);
}
