#include "Services/OrganizerService.h"

#include "Platform/Files/FileIdentity.h"
#include "Platform/Files/MoveItem.h"
#include "Platform/Files/OpenFolder.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Text/SystemError.h"
#include "Platform/Walks/ByteSum.h"
#include "Platform/Walks/DeepSizeWalk.h"
#include "Platform/Walks/FolderListing.h"
#include "Services/FolderSizeService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHashFunctions>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

namespace {

QString lastComponent(const QUrl &url)
{
    return Platform::localPath(url).section(u'/', -1);
}

QString parentOf(const QString &path)
{
    const QString parent = path.section(u'/', 0, -2);
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}

// Why an open folder failed, in words for the error list; `linkText` when a link was in the way.
QString folderFailure(const Platform::OpenFolder &folder, const QString &linkText, const QString &path)
{
    if (folder.error() == ELOOP)
        return linkText.arg(Platform::lastPathComponent(path));
    return Platform::errorText(folder.error());
}

// The folders one execution works in, each opened once and kept open, so that every move
// of the run happens in the folders that were checked, whatever is renamed meanwhile.
class OpenFolders
{
public:
    // The folder at `path`; proposals name real folders, so not one component may be a link.
    const Platform::OpenFolder &folder(const QString &path)
    {
        auto it = m_folders.find(path);
        if (it == m_folders.end())
            it = m_folders.emplace(path, Platform::OpenFolder(path, QStringLiteral("/"))).first;
        return it->second;
    }
    // The category folder `name` in the folder at `parent`, made when missing; never a link.
    const Platform::OpenFolder &category(const QString &parent, const QString &name)
    {
        const QString path = parent == u"/" ? parent + name : parent + u'/' + name;
        auto it = m_folders.find(path);
        if (it == m_folders.end())
            it = m_folders.emplace(path, folder(parent).subfolder(name, true)).first;
        else if (!it->second.isOpen())
            it->second = folder(parent).subfolder(name, true); // the reason may have gone
        return it->second;
    }

private:
    std::map<QString, Platform::OpenFolder> m_folders;
};

FileProposal::Kind kindOf(Platform::EntryType type)
{
    switch (type) {
    case Platform::EntryType::file:
        return FileProposal::Kind::file;
    case Platform::EntryType::folder:
        return FileProposal::Kind::folder;
    case Platform::EntryType::link:
        return FileProposal::Kind::link;
    case Platform::EntryType::other:
        return FileProposal::Kind::other;
    case Platform::EntryType::unknown:
        break;
    }
    return FileProposal::Kind::unknown;
}

FileProposal::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileProposal::Kind::file;
    if (S_ISDIR(mode))
        return FileProposal::Kind::folder;
    if (S_ISLNK(mode))
        return FileProposal::Kind::link;
    return FileProposal::Kind::other;
}

QString kindText(FileProposal::Kind kind)
{
    switch (kind) {
    case FileProposal::Kind::file:
        return QCoreApplication::translate("OrganizerService", "a file");
    case FileProposal::Kind::folder:
        return QCoreApplication::translate("OrganizerService", "a folder");
    case FileProposal::Kind::link:
        return QCoreApplication::translate("OrganizerService", "a symbolic link");
    case FileProposal::Kind::other:
        return QCoreApplication::translate("OrganizerService", "a device, socket or pipe");
    case FileProposal::Kind::unknown:
        break;
    }
    return QCoreApplication::translate("OrganizerService", "an item that could not be examined");
}

// Why the item now at `name` in `folder` must stay, having taken the place of what was listed
// there, as `file` tells; empty when it is still what was listed (an item that could not be
// examined then may be anything but a folder now). *seen is what was looked at, for the move to
// be checked against.
QString reasonItChanged(const Platform::OpenFolder &folder, const QString &name, const FileProposal &file,
                        struct stat *seen)
{
    if (::fstatat(folder.descriptor(), QFile::encodeName(name).constData(), seen, AT_SYMLINK_NOFOLLOW) != 0)
        return Platform::errorText(errno);
    const FileProposal::Kind now = kindOf(seen->st_mode);
    if (now == file.kind || (file.kind == FileProposal::Kind::unknown && now != FileProposal::Kind::folder))
        return QString();
    return QCoreApplication::translate("OrganizerService",
                                       "it is now %1, where %2 was listed; it was left where it is.")
        .arg(kindText(now), kindText(file.kind));
}

// The name `planned` if `into` does not hold it yet, else the first free one of "name 2.ext" …
// "name <kMaxNumberedName>.ext"; nothing when every one is taken.
std::optional<QString> freeName(const Platform::OpenFolder &into, const QString &planned)
{
    if (!into.holds(planned))
        return planned;
    const QStringView ext = Platform::pathExtension(planned);
    const QString base = ext.isEmpty() ? planned : planned.left(planned.size() - ext.size() - 1);
    for (int n = 2; n <= OrganizerService::kMaxNumberedName; ++n) {
        QString candidate = base + u' ' + QString::number(n);
        if (!ext.isEmpty())
            candidate += u'.' + ext.toString();
        if (!into.holds(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Moves one selected file into its category folder, and counts it in `result`: moved, gone
// (another program moved it first) or failed with one error text.
void moveFile(OpenFolders &folders, const FileProposal &file, OrganizerService::ExecuteResult &result)
{
    const QString name = file.name();
    const auto fail = [&](const QString &reason) { result.errors << name + QStringLiteral(": ") + reason; };
    const QString source = Platform::localPath(file.source);
    const QString destination = Platform::localPath(file.destination);
    const QString targetFolder = parentOf(destination);

    // The category folder is made, or taken, only as a real folder inside the folder
    // being sorted: a link there would carry the files somewhere else entirely.
    const Platform::OpenFolder &from = folders.folder(parentOf(source));
    if (!from.isOpen()) {
        fail(folderFailure(from,
                           QCoreApplication::translate("OrganizerService",
                                                       "the folder \"%1\" is now reached through a symbolic link."),
                           parentOf(source)));
        return;
    }
    const QString sourceName = Platform::lastPathComponent(source);
    // Checked before anything is made for it, and again on what the move took: an item
    // that took the listed one's place in the moment between goes back. One that cannot
    // be looked at because it is gone was moved by another program first.
    struct stat seen = {};
    if (const QString changed = reasonItChanged(from, sourceName, file, &seen); !changed.isEmpty()) {
        if (from.lacks(sourceName))
            result.goneIds.insert(file.id);
        else
            fail(changed);
        return;
    }
    const Platform::OpenFolder &into =
        folders.category(parentOf(targetFolder), Platform::lastPathComponent(targetFolder));
    if (!into.isOpen()) {
        fail(folderFailure(into,
                           QCoreApplication::translate("OrganizerService",
                                                       "\"%1\" is a symbolic link; nothing is moved into it."),
                           targetFolder));
        return;
    }

    const std::optional<QString> free = freeName(into, Platform::lastPathComponent(destination));
    if (!free) {
        fail(QCoreApplication::translate("OrganizerService", "No free name left in the folder \"%1\".")
                 .arg(Platform::lastPathComponent(targetFolder)));
        return;
    }
    const QString &target = *free;

    const Platform::Result<> move = Platform::moveItemWithoutReplacing(from, sourceName, into, target);
    if (move) {
        struct stat moved = {};
        if (::fstatat(into.descriptor(), QFile::encodeName(target).constData(), &moved, AT_SYMLINK_NOFOLLOW) != 0
            || Platform::FileIdentity::of(moved) != Platform::FileIdentity::of(seen)
            || kindOf(moved.st_mode) != kindOf(seen.st_mode)) {
            const bool putBack = Platform::moveItemWithoutReplacing(into, target, from, sourceName).ok();
            fail(putBack ? QCoreApplication::translate("OrganizerService",
                                                       "it changed while it was being moved; it was put back.")
                         : QCoreApplication::translate("OrganizerService",
                                                       "it changed while it was being moved, and now lies at \"%1\".")
                               .arg(Platform::lastPathComponent(targetFolder) + u'/' + target));
            return;
        }
        ++result.moved;
        result.movedIds.insert(file.id);
        result.movedBytes = ByteSum::add(result.movedBytes, file.sizeBytes);
    } else if (from.lacks(sourceName)) {
        result.goneIds.insert(file.id);
    } else {
        fail(move.text());
    }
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
    case images:
        return QStringLiteral("Images");
    case documents:
        return QStringLiteral("Documents");
    case videos:
        return QStringLiteral("Videos");
    case audio:
        return QStringLiteral("Audio");
    case archives:
        return QStringLiteral("Archives");
    case code:
        return QStringLiteral("Code");
    case installers:
        return QStringLiteral("Installers");
    case other:
        return QStringLiteral("Other");
    }
    return {};
}

QString FileCategory::icon() const
{
    switch (m_value) {
    case images:
        return QStringLiteral("photo.fill");
    case documents:
        return QStringLiteral("doc.fill");
    case videos:
        return QStringLiteral("film.fill");
    case audio:
        return QStringLiteral("music.note");
    case archives:
        return QStringLiteral("archivebox.fill");
    case code:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case installers:
        return QStringLiteral("arrow.down.app.fill");
    case other:
        return QStringLiteral("folder.fill");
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

FileProposal::FileProposal(const QUrl &source, const QUrl &destination, qint64 sizeBytes, Kind kind)
    : id(QUuid::createUuid())
    , source(source)
    , destination(destination)
    , sizeBytes(sizeBytes)
    , kind(kind)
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
    : id(id)
    , category(category)
    , files(files)
{
}

qint64 OrganizeProposal::totalBytes() const
{
    qint64 total = 0;
    for (const FileProposal &f : files)
        total = ByteSum::add(total, f.sizeBytes);
    return total;
}

QString OrganizeProposal::formattedSize() const
{
    return Platform::formatByteCount(totalBytes());
}

QList<OrganizeProposal> OrganizerService::propose(const QUrl &folder)
{
    return propose(folder.toLocalFile());
}

QList<OrganizeProposal> OrganizerService::propose(const QString &folderPath)
{
    // The picked folder may be given by a path through a link (a Desktop kept in a cloud
    // folder, say): it is taken for the folder it names, once, and everything proposed lies in
    // that real folder, so no later change of the link can redirect the moves. With or without
    // a final slash, the same folder gives the same destinations.
    const QString folder = QFileInfo(Platform::withoutTrailingSlashes(folderPath)).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    const QString prefix = folder == u"/" ? folder : folder + u'/';

    QHash<FileCategory, QList<FileProposal>> byCategory;
    for (const Platform::FolderEntry &entry : Platform::listFolder(folder, QStringLiteral("/"))) {
        const QString &name = entry.name;
        if (Platform::isHiddenName(name))
            continue;
        const QString path = prefix + name;
        qint64 size = entry.size;
        if (entry.type == Platform::EntryType::folder) {
            // A folder takes part only as an application bundle, handled like one file.
            if (Platform::pathExtension(name).compare(u"app", Qt::CaseInsensitive) != 0)
                continue;
            size = FolderSizeService::recursiveSize(path);
        } else if (entry.type == Platform::EntryType::link && QFileInfo(path).isDir()) {
            // A link to a folder is a folder to the user and stays; a link to a file moves as
            // the link, so it counts as itself and nothing of its target is counted or moved.
            continue;
        }
        const FileCategory category = FileCategory::categoryForName(name);
        const QString destination = prefix + category.folderName() + u'/' + name;
        byCategory[category].append(
            FileProposal(QUrl::fromLocalFile(path), QUrl::fromLocalFile(destination), size, kindOf(entry.type)));
    }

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
    std::stable_sort(proposals.begin(), proposals.end(), [](const OrganizeProposal &a, const OrganizeProposal &b) {
        return a.totalBytes() > b.totalBytes();
    });
    return proposals;
}

OrganizerService::ExecuteResult OrganizerService::execute(const QList<OrganizeProposal> &proposals,
                                                          const QSet<QUuid> &selected,
                                                          const std::function<bool()> &stopRequested)
{
    ExecuteResult result;
    OpenFolders folders;
    for (const OrganizeProposal &proposal : proposals) {
        for (const FileProposal &file : proposal.files) {
            if (!selected.contains(file.id))
                continue;
            if (stopRequested && stopRequested()) {
                result.stopped = true;
                return result;
            }
            moveFile(folders, file, result);
        }
    }
    return result;
}
