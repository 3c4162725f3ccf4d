#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>

#include <functional>
#include <optional>

// The organiser's file categories; the raw value is also the subfolder's name and the id.
class FileCategory
{
public:
    enum Value { images, documents, videos, audio, archives, code, installers, other };

    FileCategory(Value value = other) : m_value(value) { }
    operator Value() const { return m_value; }

    static QList<FileCategory> allCases();
    // Exactly the eight names, case-sensitive.
    static std::optional<FileCategory> fromRawValue(QStringView text);
    // By the lower-cased path extension of the last path component; "other" when unknown.
    static FileCategory categoryFor(const QUrl &url);
    static FileCategory categoryForName(QStringView fileName);
    // Lower-case extension (without the dot) to category; built once, 76 entries.
    static const QHash<QString, FileCategory> &extensionMap();

    QString rawValue() const;
    QString folderName() const { return rawValue(); }
    QString id() const { return rawValue(); }
    QString icon() const;

private:
    Value m_value;
};

size_t qHash(FileCategory category, size_t seed = 0) noexcept;

// One planned move: `source` into its category folder under the same name.
struct FileProposal
{
    // What was listed at `source`: only the same kind of item moves, whatever took its place
    // while the question waited.
    enum class Kind { file, folder, link, other, unknown };

    FileProposal() = default;
    FileProposal(const QUrl &source, const QUrl &destination, qint64 sizeBytes, Kind kind = Kind::file);

    QUuid id; // what a selection refers to; new for every proposal made
    QUrl source;
    QUrl destination;
    qint64 sizeBytes = 0;
    Kind kind = Kind::file;

    QString name() const;
    QString formattedSize() const;
};

// The files of one category that would move, largest first.
struct OrganizeProposal
{
    OrganizeProposal() = default;
    OrganizeProposal(const QUuid &id, FileCategory category, const QList<FileProposal> &files);

    QUuid id;
    FileCategory category;
    QList<FileProposal> files;

    qint64 totalBytes() const;
    QString formattedSize() const;
};

// Sorts the loose files at the top of one folder into category subfolders of that folder.
// Nothing is ever deleted or overwritten: a taken name leads to a numbered one, and the move
// itself refuses a name that got taken meanwhile. Nothing leaves the folder either: a folder
// picked through a link is resolved once to the real folder, a link in it moves as the link
// (and counts as itself), and a category folder that is a link takes no file.
class OrganizerService
{
public:
    OrganizerService() = delete;

    struct ExecuteResult
    {
        qint64 moved = 0;
        QSet<QUuid> movedIds;  // the files that really moved; moved is their number
        qint64 movedBytes = 0; // their sizes as proposed; a file that stayed adds nothing
        QStringList errors;    // each "<file name>: <reason>"
        // The files no longer in the folder at their move (another program moved them first):
        // no error, and nothing made or moved for them.
        QSet<QUuid> goneIds;
        bool stopped = false; // asked to stop while selected files were still to move
    };

    // Per category, the files directly in `folder` that would move (hidden entries, subfolders
    // other than application bundles and links to folders are left out); proposals largest
    // total first, equal totals in category order. Sources and destinations lie in the real
    // folder that `folder` names. Moves nothing; an unlistable folder gives no proposals.
    static QList<OrganizeProposal> propose(const QUrl &folder);
    static QList<OrganizeProposal> propose(const QString &folderPath);

    // Moves the files whose ids are in `selected`, in proposal order, creating category
    // folders as needed. Each failing file adds one error text and the rest go on; a file
    // whose folder or category folder is now reached through a link is one of them.
    // `stopRequested`, when given, is asked before each file: once it says so, no further file
    // moves, and the file in hand was moved whole or not at all.
    static ExecuteResult execute(const QList<OrganizeProposal> &proposals, const QSet<QUuid> &selected,
                                 const std::function<bool()> &stopRequested = {});

    // The highest number tried for a free name ("report 2.pdf" … "report 10001.pdf").
    static constexpr int kMaxNumberedName = 10001;
};
