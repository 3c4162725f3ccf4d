/*
 * Text helpers for the terminal. safe hands control-character scrubbing to Platform::visibleText.
 * wordAsText accepts bytes only when decoding and re-encoding them gives the same bytes.
 * leftCharacters and padded count grapheme clusters with QTextBoundaryFinder, not code units. The
 * path helpers work only on text, without touching the disk, except that absoluteCleanPath reads
 * the current folder.
 */
#include "CliText.h"

#include "Models/BackupOutcome.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/PathText.h"
#include "Services/BackupPlace.h"

#include <QDir>
#include <QFile>
#include <QTextBoundaryFinder>

namespace CliText {

QString safe(const QString &text)
{
    return Platform::visibleText(text);
}

std::optional<QString> wordAsText(const QByteArray &bytes, QString *refusal)
{
    const QString text = QFile::decodeName(bytes);
    // If re-encoding the decoded text gives different bytes, decoding lost information, and the
    // word is refused.
    if (QFile::encodeName(text) == bytes)
        return text;
    *refusal = QStringLiteral("Not UTF-8 text: %1 (a folder whose name is not UTF-8 cannot be given to the tool)")
                   .arg(safe(text));
    return std::nullopt;
}

QString reportFilesPlace(const BackupReport &report)
{
    // Four cases: with both files, the bare folder is returned; with one file, the folder plus a
    // note on which is missing; with neither, an empty text.
    const BackupOutcome::ReportFiles written = BackupOutcome::reportFilesWritten(report);
    const QString folder = safe(BackupPlace::reportsFolderOf(report));
    if (written.json && written.summary)
        return folder;
    if (written.json)
        return folder + QStringLiteral(" (the JSON report only: its Markdown summary could not be written)");
    if (written.summary)
        return folder
               + QStringLiteral(" (the Markdown summary only: the JSON report could not be written; "
                                "'sorvane report' shows it whole)");
    return QString();
}

QString notConfiguredHint()
{
    return QStringLiteral("Run 'sorvane help' for config commands.");
}

QString leftCharacters(const QString &text, int count)
{
    if (count <= 0)
        return {};
    // Every grapheme takes at least one code unit, so a text of at most count units has at most
    // count characters.
    if (text.size() <= count)
        return text; // never more characters than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype end = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++taken;
    }
    return text.left(end);
}

QString padded(const QString &text, int width)
{
    const QString cut = leftCharacters(text, width);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, cut);
    int length = 0;
    // Counts the graphemes actually kept. A composed "é" of two code units, padded to width 4,
    // counts 1 and gets 3 spaces.
    while (finder.toNextBoundary() >= 0)
        ++length;
    return cut + QString(qMax(0, width - length), u' ');
}

QString absoluteCleanPath(const QString &typed)
{
    // An empty path names no folder; it must not quietly become the current one, or a script's
    // empty variable would point "organise --yes" or "config --dest" at wherever it stands.
    if (typed.isEmpty())
        return {};
    // A leading slash keeps the path as typed. Otherwise it is joined to the current folder:
    // "./Backups/" in /Users/x becomes /Users/x/Backups.
    if (typed.startsWith(u'/'))
        return QDir::cleanPath(typed);
    return QDir::cleanPath(QDir::currentPath() + u'/' + typed);
}

QString runDetail(const QString &detail, bool stopped)
{
    return stopped ? detail + QStringLiteral(" (cancelled)") : detail;
}

double secondsSince1970(const QDateTime &date)
{
    // Milliseconds become fractional seconds: 1500 ms gives 1.5.
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

QString expandTilde(const QString &typed)
{
    if (typed == u"~")
        return Platform::homeDirectory();
    // "~/Docs" becomes the home folder followed by "/Docs". "~other" and "x/~" are left as they
    // are.
    if (typed.startsWith(u"~/"))
        return Platform::homeDirectory() + typed.mid(1);
    return typed;
}

}
