#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>

// One large file found below a folder.
struct LargeFileItem
{
    LargeFileItem() = default;
    LargeFileItem(const QUrl &url, qint64 sizeBytes);

    QUuid id; // new on every scan
    QUrl url;
    qint64 sizeBytes = 0; // at least 1

    QString name() const;
    QString formattedSize() const;
    // Lower-cased extension, empty when the name has none.
    QString ext() const;
};

// The largest regular files below a folder, in one walk that never holds more than the
// requested number of files.
class LargestFilesScanner
{
public:
    LargestFilesScanner() = delete;

    // At most `limit` files of at least 1 byte, largest first; equal sizes in walk order, and
    // the file met first keeps a contested last place. Hidden entries, package contents and
    // links are left out. Blocks while it walks; a missing root or a limit below 1 gives none.
    static QList<LargeFileItem> scan(const QUrl &root, qsizetype limit);
    static QList<LargeFileItem> scan(const QString &rootPath, qsizetype limit);
};
