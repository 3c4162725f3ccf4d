#include "Views/Restore/ManifestFile.h"

#include "Platform/Files/RegularFile.h"
#include "Platform/Text/PathText.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

namespace ManifestFile {

namespace {
const QString kPrefix = QStringLiteral("Could not read manifest: ");
const QString kTooLarge = QStringLiteral("The file is larger than 10 MB, too large to be a recovery manifest.");

Loaded failure(const QString &reason)
{
    Loaded out;
    out.error = kPrefix + reason;
    return out;
}
}

Loaded load(const QString &path)
{
    // A pipe or a device would block the window on opening or never end; a folder has no bytes.
    // Judged on what was opened, so that nothing put in the file's place meanwhile is read.
    QFile file;
    if (const Platform::Result<> opened = Platform::openRegularFile(path, file, kMaximumBytes); !opened) {
        switch (opened.error()) {
        case Platform::kNotRegularFile:
            return failure(QStringLiteral("The chosen item is not a regular file."));
        case EFBIG:
            return failure(kTooLarge);
        default:
            return failure(opened.text());
        }
    }
    QByteArray data;
    if (const Platform::Result<> read = Platform::readOpenedRegularFile(file, path, kMaximumBytes, &data); !read)
        return failure(read.error() == EFBIG ? kTooLarge : file.errorString());

    QString decodeError;
    std::optional<BackupManifest> manifest = BackupManifest::decodeFile(data, &decodeError);
    if (!manifest)
        return failure(decodeError);
    Loaded out;
    out.manifest = std::move(manifest);
    return out;
}

QList<QPair<QString, bool>> sortedDotfiles(const BackupManifest &manifest)
{
    QList<QPair<QString, bool>> out;
    for (auto it = manifest.dotfilesPresent.cbegin(); it != manifest.dotfilesPresent.cend(); ++it)
        out.append({it.key(), it.value()});
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return out;
}

QString appsLine(const QStringList &apps)
{
    // Each name on its one line: a line break in one would take the lines the others need.
    QStringList shown;
    for (const QString &app : apps.mid(0, 20))
        shown << Platform::visibleText(app);
    return shown.join(QStringLiteral("  \u00B7  "));
}

}
