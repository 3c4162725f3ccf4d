#include "Services/BackupRunner.h"

#include "Models/BackupManifest.h"
#include "Platform/DeepEnumerator.h"
#include "Platform/FileCopy.h"
#include "Platform/JsonCoding.h"
#include "Platform/MachineInfo.h"
#include "Platform/PathText.h"
#include "Services/BackupReportWriter.h"
#include "Services/FileScanner.h"
#include "Services/ManifestGenerator.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

using Platform::DeepEnumerator;

// The run's own record of what it told the engine, so that the report can be built without
// waiting for the main thread: only the run changes the engine's progress while it goes on.
struct BackupRunner::Tally
{
    BackupEngine::RunLink &engine;
    qint64 filesCopied = 0;
    qint64 filesSkipped = 0;
    qint64 bytesCopied = 0;
    QStringList errors;

    void copied(qint64 size, const QString &name)
    {
        ++filesCopied;
        bytesCopied += size;
        engine.incrementCopied(size, name);
    }
    void skipped()
    {
        ++filesSkipped;
        engine.incrementSkipped();
    }
    void error(const QString &text)
    {
        errors << text;
        engine.appendError(text);
    }
};

QString BackupRunner::cancelledText() { return QStringLiteral("Backup cancelled: not every file was copied."); }

QString BackupRunner::sanitize(const QString &name)
{
    QString result;
    result.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        bool keep = c == U'-' || c == U'_' || c == U' ';
        if (!keep) {
            switch (QChar::category(c)) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Modifier:
            case QChar::Letter_Other:
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
            case QChar::Number_DecimalDigit:
            case QChar::Number_Letter:
            case QChar::Number_Other:
                keep = true;
                break;
            default:
                break;
            }
        }
        if (keep)
            result.append(QString::fromUcs4(&c, 1));
    }
    return result;
}

QStringList BackupRunner::targetFolderNames(const QList<BackupSource> &enabledSources)
{
    QStringList names;
    QSet<QString> taken;
    for (const BackupSource &source : enabledSources) {
        const QString base = Platform::lastPathComponent(Platform::localPath(source.url));
        QString name = base;
        for (int n = 2; taken.contains(name); ++n)
            name = base + QLatin1Char(' ') + QString::number(n);
        taken.insert(name);
        names << name;
    }
    return names;
}

void BackupRunner::run(const BackupJob &job, BackupEngine::RunLink &engine)
{
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();

    QString host = Platform::machineName();
    if (host.isEmpty())
        host = QStringLiteral("MyMac");
    const QString machine = sanitize(host);

    const QString destination = Platform::localPath(job.destination.url);
    const QString machineFolder = Platform::joinedPath(Platform::joinedPath(destination, QStringLiteral("Sorvane")), machine);
    const QString latest = Platform::joinedPath(machineFolder, QStringLiteral("Latest"));
    const QString reports = Platform::joinedPath(machineFolder, QStringLiteral("Reports"));

    QString error;
    if (!Platform::makePath(latest, &error) || !Platform::makePath(reports, &error)) {
        engine.setLastError(QStringLiteral("Could not create backup folders: ") + error);
        engine.setRunning(false);
        return;
    }

    Tally tally{engine, 0, 0, 0, {}};
    engine.setTotalEstimate(FileScanner::countFiles(job.sources));

    QList<BackupSource> enabled;
    for (const BackupSource &source : job.sources) {
        if (source.isEnabled)
            enabled << source;
    }
    const QStringList folderNames = targetFolderNames(enabled);
    const QByteArray ownFolder = QFile::encodeName(Platform::joinedPath(destination, QStringLiteral("Sorvane")));
    bool cancelled = false;
    for (qsizetype i = 0; i < enabled.size(); ++i) {
        if (engine.isCancelled() || !copySource(enabled.at(i), folderNames.at(i), latest, ownFolder, engine, tally)) {
            cancelled = true;
            break;
        }
    }
    // A stopped run must never pass for a complete one, in the report or anywhere else.
    if (cancelled)
        tally.error(cancelledText());

    QString manifestPath = Platform::joinedPath(latest, QStringLiteral("recovery-manifest.json"));
    const BackupManifest manifest = ManifestGenerator::generate(job);
    if (!Platform::Json::writeFileAtomically(manifestPath, manifest.encodedFile(), &error)) {
        tally.error(QStringLiteral("Manifest write failed: ") + error);
        manifestPath = QStringLiteral("Failed");
    }

    QStringList sourcePaths;
    for (const BackupSource &source : job.sources)
        sourcePaths << Platform::localPath(source.url);
    const BackupReport report(job.id, startedAt, QDateTime::currentDateTimeUtc(), sourcePaths, destination,
                              Platform::joinedPath(latest, QStringLiteral("Personal Files")), tally.filesCopied,
                              tally.filesSkipped, tally.bytesCopied, tally.errors, manifestPath);

    if (!BackupReportWriter::write(report, reports, &error))
        engine.appendError(QStringLiteral("Report write failed: ") + error); // not part of the report

    engine.finish(report);
}

bool BackupRunner::copySource(const BackupSource &source, const QString &folderName, const QString &latest,
                              const QByteArray &ownFolder, BackupEngine::RunLink &engine, Tally &tally)
{
    const QString sourcePath = Platform::localPath(source.url);
    const QString target = Platform::joinedPath(Platform::joinedPath(latest, QStringLiteral("Personal Files")), folderName);
    QString error;
    if (!Platform::makePath(target, &error)) {
        tally.error(QStringLiteral("Cannot create ") + target + QStringLiteral(": ") + error);
        return true;
    }

    DeepEnumerator enumerator(sourcePath);
    if (!enumerator.isValid()) {
        tally.error(QStringLiteral("Cannot enumerate: ") + sourcePath);
        return true;
    }

    const QByteArray targetNative = QFile::encodeName(target);
    const qsizetype sourcePrefix = QFile::encodeName(sourcePath).size() == 1 ? 0 : QFile::encodeName(sourcePath).size();
    QByteArray madeParent; // the last folder made or found: a folder's files come together
    while (enumerator.next()) {
        if (engine.isCancelled())
            return false;
        // A destination inside a source would otherwise have the run copy its own copies over
        // and over until the disk is full.
        if (enumerator.type() == DeepEnumerator::Type::Directory && enumerator.nativePath() == ownFolder) {
            enumerator.skipDescendants();
            continue;
        }
        if (FileScanner::shouldSkip(enumerator)) {
            tally.skipped();
            continue;
        }
        if (enumerator.isDirectoryFollowingLinks())
            continue; // folders are made as the parents of what is copied into them

        const QByteArray &item = enumerator.nativePath();
        const QByteArray destinationFile = targetNative + item.mid(sourcePrefix);
        const QByteArray parent = destinationFile.left(destinationFile.lastIndexOf('/'));
        if (parent != madeParent) {
            if (!Platform::makePath(parent, &error)) {
                tally.error(QStringLiteral("Dir error ") + QFile::decodeName(parent) + QStringLiteral(": ") + error);
                tally.skipped();
                continue;
            }
            madeParent = parent;
        }

        qint64 size = 0;
        bool copied = false;
        if (enumerator.type() == DeepEnumerator::Type::Other)
            error = QStringLiteral("Not a regular file"); // pipes, sockets, devices: never opened
        else
            copied = Platform::copyFileReplacingAt(enumerator.entryDirFd(), enumerator.entryNameForFd(),
                                                   destinationFile, &error, &size);
        if (!copied) {
            tally.skipped();
            tally.error(QStringLiteral("Skip ") + enumerator.name() + QStringLiteral(": ") + error);
            continue;
        }
        tally.copied(size, enumerator.name());
    }
    return true;
}
