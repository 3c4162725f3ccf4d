/*
 * Decides which folder under "Personal Files" each enabled source is copied into, and keeps a JSON
 * record of folder name to source path so that the choice holds from run to run. read() opens the
 * record in "Latest" through no link and only on the destination's own mount, decodes it, and
 * keeps only the entries whose folders are still real folders. assign() then gives each source a
 * held folder before falling back to the plain numbering rule, and builds the record to write back
 * with encoded(). The remaining functions build the run's texts and find folders no source claims.
 */
#include "Services/CopyFolderNames.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Json/JsonCoding.h"
#include "Platform/Mounts/MountTable.h"
#include "Platform/Text/PathText.h"
#include "Services/BackupPlace.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString kFoldersKey = QStringLiteral("folders");

// Far more than the names and paths of any list of sources take.
constexpr qint64 kRecordReadLimit = 4 * 1024 * 1024;

// Returns nothing unless the record is a regular file of at most kRecordReadLimit bytes on the
// same mount as `ground`. O_NOFOLLOW refuses a link in its place, and O_NONBLOCK keeps a FIFO put
// there from blocking the open, since the type is checked only after opening.
std::optional<QByteArray> readRecordFile(int latestFd, const Platform::MountTable::Ground &ground)
{
    const QByteArray name = QFile::encodeName(CopyFolderNames::recordName());
    Platform::FileDescriptor fd(::openat(latestFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kRecordReadLimit
        || Platform::MountTable::groundOf(fd.get()) != ground)
        return std::nullopt;
    QFile file;
    // The descriptor is released to QFile, which closes it from then on (AutoCloseHandle), so `fd`
    // no longer owns it.
    if (!file.open(fd.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return std::nullopt;
    QByteArray bytes;
    if (!Platform::readOpenedRegularFile(file, CopyFolderNames::recordName(), kRecordReadLimit, &bytes))
        return std::nullopt;
    return bytes;
}

// `base`, or where `isTaken` says it is taken, the first of "<base> 2", "<base> 3", … that is not.
template <typename IsTaken>
QString firstFreeName(const QString &base, IsTaken isTaken)
{
    QString name = base;
    // n starts at 2, so the bare base is never given " 1": with "Photos" and "Photos 2" taken, the
    // result is "Photos 3".
    for (int n = 2; isTaken(name); ++n)
        name = base + QLatin1Char(' ') + QString::number(n);
    return name;
}

}

QString CopyFolderNames::recordName()
{
    return QStringLiteral("personal-files-sources.json");
}

QStringList CopyFolderNames::plainNames(const QList<BackupSource> &enabledSources)
{
    QStringList names;
    QSet<QString> taken;
    // Names are given in list order, so the earlier source wins the bare name: two sources ending
    // in "Documents" get "Documents" and "Documents 2".
    for (const BackupSource &source : enabledSources) {
        const QString name = firstFreeName(Platform::lastPathComponent(Platform::localPath(source.url)),
                                           [&taken](const QString &candidate) { return taken.contains(candidate); });
        taken.insert(name);
        names << name;
    }
    return names;
}

CopyFolderNames::Assignment CopyFolderNames::assign(const QList<BackupSource> &enabledSources, const Record &held)
{
    const QStringList plain = plainNames(enabledSources);
    QStringList paths;
    for (const BackupSource &source : enabledSources)
        paths << Platform::localPath(source.url);
    Assignment out;
    out.names = QStringList(plain.size(), QString());
    QSet<QString> taken;
    const auto give = [&](qsizetype i, const QString &name) {
        out.names[i] = name;
        taken.insert(name);
    };
    // Where nothing changed, each source holds the folder the plain rule gives it.
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // The held path must equal this source's path exactly; a held plain-named folder recording
        // another path is left to the later passes.
        if (held.value(plain.at(i)) == paths.at(i))
            give(i, plain.at(i));
    }
    // A source whose copy lies in another folder stays there: copied anew elsewhere, it would
    // take the room of a second copy, and leave the first one behind as if it were another's.
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Looks through every held folder for one recording this source's path that no source of
        // this run has taken yet; QMap iterates in key order, so the first such name wins.
        for (auto it = held.cbegin(); out.names.at(i).isEmpty() && it != held.cend(); ++it) {
            if (it.value() == paths.at(i) && !taken.contains(it.key()))
                give(i, it.key());
        }
    }
    // Sources still without a folder take a fresh name of the plain series, skipping names given
    // in this run and every held name, so a folder of a source taken off the list is never written
    // into: held {"Docs": "/a/Docs"} and a new source "/b/Docs" give "Docs 2".
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (!out.names.at(i).isEmpty())
            continue;
        give(i, firstFreeName(Platform::lastPathComponent(paths.at(i)), [&taken, &held](const QString &candidate) {
                 return taken.contains(candidate) || held.contains(candidate);
             }));
    }
    // Starting from `held` keeps the entries of sources no longer listed, so their names stay
    // reserved in later runs; read() already dropped entries whose folders are gone.
    out.record = held;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        out.record.insert(out.names.at(i), paths.at(i));
        // Told where a folder would have passed to this source from the one whose copy it holds.
        const QString holder = held.value(plain.at(i));
        // Told only when the record holds the plain folder for a different path; a plain name the
        // record does not hold is not told, even if another source of this run took it.
        if (out.names.at(i) != plain.at(i) && !holder.isEmpty() && holder != paths.at(i))
            out.keptApart << KeptApart{i, plain.at(i), holder};
    }
    return out;
}

QStringList CopyFolderNames::unknown(const QList<QByteArray> &folders, const Assignment &assignment)
{
    QStringList out;
    for (const QByteArray &folder : folders) {
        // A folder is known when the record the run keeps names it, which covers the sources
        // copied now and those only held from earlier runs.
        if (!assignment.record.contains(QFile::decodeName(folder)))
            out << QFile::decodeName(folder);
    }
    return out;
}

QString CopyFolderNames::leftAloneText(const QString &path)
{
    return QStringLiteral("Left alone: ") + path
           + QStringLiteral(" (named as the new folders of an interrupted run; it may be the copy of a folder of that "
                            "name: remove it yourself if not)");
}

QString CopyFolderNames::keptApartText(const QString &source, const QString &folder, const QString &plainFolder,
                                       const QString &holder)
{
    return QStringLiteral("Copied ") + source + QStringLiteral(" into ") + folder + QStringLiteral(": ") + plainFolder
           + QStringLiteral(" holds the copy of ") + holder + QStringLiteral(", kept apart");
}

QByteArray CopyFolderNames::encoded(const Record &record)
{
    QJsonObject folders;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        folders.insert(it.key(), it.value());
    // decoded() requires exactly this shape: one "folders" key whose value is an object of
    // strings.
    return Platform::Json::encodePretty(QJsonDocument(QJsonObject{{kFoldersKey, folders}}), true);
}

std::optional<CopyFolderNames::Record> CopyFolderNames::decoded(const QByteArray &bytes)
{
    const std::optional<QJsonDocument> document = Platform::Json::parseDocument(bytes);
    if (!document || !document->isObject() || !document->object().value(kFoldersKey).isObject())
        return std::nullopt;
    const QJsonObject folders = document->object().value(kFoldersKey).toObject();
    Record record;
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it) {
        // A single non-string value throws away the whole record, not just that entry.
        if (!it.value().isString())
            return std::nullopt;
        record.insert(it.key(), it.value().toString());
    }
    return record;
}

CopyFolderNames::Stored CopyFolderNames::read(int destinationFd, const QByteArray &latestRelative,
                                              const QByteArray &personalFilesRelative)
{
    Stored stored;
    // The destination and "Latest" must lie on one mount; where either cannot be opened or
    // examined, an empty Stored is returned and every source falls back to the plain rule.
    const std::optional<Platform::MountTable::Ground> ground = Platform::MountTable::groundOf(destinationFd);
    const Platform::FileDescriptor latest = BackupPlace::openBelow(destinationFd, latestRelative);
    if (!ground || !latest || Platform::MountTable::groundOf(latest.get()) != ground)
        return stored;
    const std::optional<QByteArray> bytes = readRecordFile(latest.get(), *ground);
    // An unreadable or malformed record leaves onDisk empty, the same as no record at all.
    if (const std::optional<Record> record = bytes ? decoded(*bytes) : std::nullopt)
        stored.onDisk = *record;
    // A folder that is gone holds no one's copy: its name is free again.
    const Platform::FileDescriptor personalFiles = BackupPlace::openBelow(destinationFd, personalFilesRelative);
    for (auto it = stored.onDisk.cbegin(); personalFiles && it != stored.onDisk.cend(); ++it) {
        struct stat st;
        const QByteArray name = QFile::encodeName(it.key());
        // An empty key or one with '/' could reach something other than a direct child of
        // "Personal Files", so it is never held; AT_SYMLINK_NOFOLLOW keeps a link of that name
        // from counting as the folder. If "Personal Files" cannot be opened, held stays empty
        // while onDisk keeps the record.
        if (!it.key().isEmpty() && !it.key().contains(QLatin1Char('/'))
            && ::fstatat(personalFiles.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            stored.held.insert(it.key(), it.value());
    }
    return stored;
}
