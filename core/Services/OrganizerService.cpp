#include "Services/OrganizerService.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/MoveItem.h"
#include "Platform/PathText.h"
#include "Platform/SystemError.h"
#include "Services/FolderSizeService.h"

#include <QCoreApplication>
#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

namespace {

QString lastComponent(const QUrl &url)
{
    return Platform::localPath(url).section(u'/', -1);
}

// Creates the category folder when it is missing; an existing folder is fine.
bool ensureFolder(const QString &path, QString *reason)
{
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0777) == 0)
        return true;
    const int err = errno;
    struct stat st;
    if (err == EEXIST && stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    *reason = Platform::errorText(err == EEXIST ? ENOTDIR : err);
    return false;
}

}

QList<FileCategory> FileCategory::allCases()
{
    return {images, documents, videos, audio, archives, code, installers, other};
}

std::optional<FileCategory> FileCategory::fromRawValue(QStringView text)
{
    for (FileCategory c : allCases()) {
        if (text == c.rawValue())
            return c;
    }
    return std::nullopt;
}

QString FileCategory::rawValue() const
{
    switch (m_value) {
    case images: return QStringLiteral("Images");
    case documents: return QStringLiteral("Documents");
    case videos: return QStringLiteral("Videos");
    case audio: return QStringLiteral("Audio");
    case archives: return QStringLiteral("Archives");
    case code: return QStringLiteral("Code");
    case installers: return QStringLiteral("Installers");
    case other: return QStringLiteral("Other");
    }
    return {};
}

QString FileCategory::icon() const
{
    switch (m_value) {
    case images: return QStringLiteral("photo.fill");
    case documents: return QStringLiteral("doc.fill");
    case videos: return QStringLiteral("film.fill");
    case audio: return QStringLiteral("music.note");
    case archives: return QStringLiteral("archivebox.fill");
    case code: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case installers: return QStringLiteral("arrow.down.app.fill");
    case other: return QStringLiteral("folder.fill");
    }
    return {};
}

const QHash<QString, FileCategory> &FileCategory::extensionMap()
{
    static const QHash<QString, FileCategory> map = [] {
        const struct
        {
            Value category;
            const char *extensions;
        } table[] = {
            {images, "jpg jpeg png gif heic heif webp bmp tiff tif svg raw cr2 nef arw"},
            {documents, "pdf doc docx xls xlsx ppt pptx pages numbers key txt rtf md csv odt ods odp"},
            {videos, "mp4 mov avi mkv m4v wmv flv webm mpg mpeg"},
            {audio, "mp3 aac wav flac m4a ogg aiff wma"},
            {archives, "zip tar gz bz2 rar 7z xz"},
            {code, "swift py js ts html css json xml sh rb go rs cpp c h java"},
            {installers, "dmg pkg app"},
        };
        QHash<QString, FileCategory> m;
        for (const auto &row : table) {
            for (const QString &ext : QString::fromLatin1(row.extensions).split(u' '))
                m.insert(ext, row.category);
        }
        return m;
    }();
    return map;
}

FileCategory FileCategory::categoryForName(QStringView fileName)
{
    const QString ext = Platform::pathExtension(fileName).toString().toLower();
    if (ext.isEmpty())
        return other;
    return extensionMap().value(ext, other);
}

FileCategory FileCategory::categoryFor(const QUrl &url)
{
    return categoryForName(lastComponent(url));
}

size_t qHash(FileCategory category, size_t seed) noexcept
{
    return ::qHash(int(FileCategory::Value(category)), seed);
}

FileProposal::FileProposal(const QUrl &source, const QUrl &destination, qint64 sizeBytes)
    : id(QUuid::createUuid()), source(source), destination(destination), sizeBytes(sizeBytes)
{
}

QString FileProposal::name() const
{
    return lastComponent(source);
}

QString FileProposal::formattedSize() const
{
    return Platform::formatByteCount(sizeBytes);
}

OrganizeProposal::OrganizeProposal(const QUuid &id, FileCategory category, const QList<FileProposal> &files)
    : id(id), category(category), files(files)
{
}

qint64 OrganizeProposal::totalBytes() const
{
    qint64 total = 0;
    for (const FileProposal &f : files)
        total += f.sizeBytes;
    return total;
}

QString OrganizeProposal::formattedSize() const
{
    return Platform::formatByteCount(totalBytes());
}

qint64 OrganizerService::fileSize(const QString &path)
{
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    if (S_ISDIR(st.st_mode))
        return FolderSizeService::recursiveSize(path);
    return S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
}

QList<OrganizeProposal> OrganizerService::propose(const QUrl &folder)
{
    return propose(folder.toLocalFile());
}

QList<OrganizeProposal> OrganizerService::propose(const QString &folderPath)
{
    // With or without a final slash, the same folder gives the same destinations.
    const QString folder = Platform::withoutTrailingSlashes(folderPath);
    if (folder.isEmpty())
        return {};
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return {};
    const QString prefix = folder == u"/" ? folder : folder + u'/';

    QHash<FileCategory, QList<FileProposal>> byCategory;
    while (dirent *entry = readdir(dir)) {
        const char *raw = entry->d_name;
        if (raw[0] == '.') // hidden, and "." and ".."
            continue;
        const QString name = QFile::decodeName(raw);
        const QString path = prefix + name;
        // Links are followed here, as the file browser would: a link to a folder is a folder.
        struct stat st;
        const bool isDirectory = stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        if (isDirectory && Platform::pathExtension(name).compare(u"app", Qt::CaseInsensitive) != 0)
            continue;
        const FileCategory category = FileCategory::categoryForName(name);
        const QString destination = prefix + category.folderName() + u'/' + name;
        byCategory[category].append(FileProposal(QUrl::fromLocalFile(path), QUrl::fromLocalFile(destination), fileSize(path)));
    }
    closedir(dir);

    QList<OrganizeProposal> proposals;
    for (FileCategory category : FileCategory::allCases()) {
        auto it = byCategory.find(category);
        if (it == byCategory.end())
            continue;
        QList<FileProposal> files = it.value();
        std::stable_sort(files.begin(), files.end(),
                         [](const FileProposal &a, const FileProposal &b) { return a.sizeBytes > b.sizeBytes; });
        proposals.append(OrganizeProposal(QUuid::createUuid(), category, files));
    }
    std::stable_sort(proposals.begin(), proposals.end(),
                     [](const OrganizeProposal &a, const OrganizeProposal &b) { return a.totalBytes() > b.totalBytes(); });
    return proposals;
}

OrganizerService::ExecuteResult OrganizerService::execute(const QList<OrganizeProposal> &proposals, const QSet<QUuid> &selected)
{
    ExecuteResult result;
    for (const OrganizeProposal &proposal : proposals) {
        for (const FileProposal &file : proposal.files) {
            if (!selected.contains(file.id))
                continue;
            const QString name = file.name();
            const QString destination = Platform::withoutTrailingSlashes(file.destination.toLocalFile());
            const QString targetFolder = destination.section(u'/', 0, -2);
            QString reason;
            if (!ensureFolder(targetFolder, &reason)) {
                result.errors << name + QStringLiteral(": ") + reason;
                continue;
            }

            QString target = destination;
            if (Platform::somethingExistsAt(target)) {
                const QString planned = destination.section(u'/', -1);
                const QStringView ext = Platform::pathExtension(planned);
                const QString base = ext.isEmpty() ? planned : planned.left(planned.size() - ext.size() - 1);
                target.clear();
                for (int n = 2; n <= kMaxNumberedName; ++n) {
                    QString candidate = targetFolder + u'/' + base + u' ' + QString::number(n);
                    if (!ext.isEmpty())
                        candidate += u'.' + ext.toString();
                    if (!Platform::somethingExistsAt(candidate)) {
                        target = candidate;
                        break;
                    }
                }
                if (target.isEmpty()) {
                    result.errors << name + QStringLiteral(": ")
                            + QCoreApplication::translate("OrganizerService", "No free name left in the folder “%1”.")
                                  .arg(targetFolder.section(u'/', -1));
                    continue;
                }
            }

            if (Platform::moveItemWithoutReplacing(file.source.toLocalFile(), target, &reason))
                ++result.moved;
            else
                result.errors << name + QStringLiteral(": ") + reason;
        }
    }
    return result;
}
