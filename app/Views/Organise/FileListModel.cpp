/*
 * Lists planned moves keyed by each proposal's id and hands the delegate their name, paths, size,
 * symbol and checked state through roles; the checked state is a separate id set, so choosing rows
 * only signals that role's change.
 */
#include "Views/Organise/FileListModel.h"

#include "Components/Ui.h"
#include "Platform/Text/PathText.h"

FileListModel::FileListModel(QObject *parent)
    : KeyedListModel<FileProposal>([](const FileProposal &f) { return f.id.toString(QUuid::WithoutBraces); }, parent)
{
}

void FileListModel::setChosen(const QSet<QUuid> &ids)
{
    // An equal set sends nothing; otherwise every row is reported for ChosenRole alone, and an
    // empty model skips the signal since index(0) and index(-1) name no row.
    if (ids == m_chosen)
        return;
    m_chosen = ids;
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {ChosenRole});
}

QString FileListModel::fileIcon(const QUrl &url)
{
    // Only the last extension counts, lower-cased: "Photo.JPG" gives "jpg" and photo.fill,
    // "a.tar.gz" gives "gz" and archivebox.fill; an unlisted extension gets doc.fill.
    const QString ext = Platform::pathExtension(Platform::lastPathComponent(url.toLocalFile())).toString().toLower();
    static const QList<QPair<QStringList, QString>> table = {
        {{"pdf"}, "doc.richtext.fill"},
        {{"jpg", "jpeg", "png", "heic", "gif", "webp"}, "photo.fill"},
        {{"mp4", "mov", "avi", "mkv"}, "film.fill"},
        {{"mp3", "aac", "wav", "m4a"}, "music.note"},
        {{"zip", "gz", "rar", "7z"}, "archivebox.fill"},
        {{"dmg", "pkg"}, "arrow.down.app.fill"},
        {{"app"}, "app.fill"},
    };
    for (const auto &[extensions, symbol] : table)
        if (extensions.contains(ext))
            return symbol;
    return QStringLiteral("doc.fill");
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const FileProposal &f = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return f.name();
    case Qt::ToolTipRole:
        return Ui::plainToolTip(f.source.toLocalFile() + QStringLiteral("\n\u2192 ") + f.destination.toLocalFile());
    case IdRole:
        return f.id;
    case SourceRole:
        return f.source;
    case DestinationRole:
        return f.destination.toLocalFile();
    case SizeRole:
        return f.formattedSize();
    case ChosenRole:
        return m_chosen.contains(f.id);
    case SymbolRole:
        return fileIcon(f.source);
    default:
        return QVariant();
    }
}
