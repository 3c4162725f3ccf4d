/*
 * Classifies the problems of a backup run and writes the words a user sees for them. Each Kind is
 * stored as one letter, its enum value taken as a character. Predicates sort the kinds into items
 * not backed up, warnings and failures of the run's own record. failureWords turns an errno and
 * the kind of write into a message. inferredFromWords gives kinds to the plain texts of reports
 * that kept none, by matching the prefixes from BackupOutcome and kNotStoredPrefix; those prefixes
 * must stay equal to the ones the texts were written with, or old reports change kind.
 */
#include "Models/BackupProblem.h"

#include "Models/BackupOutcome.h"
#include "Platform/Text/SystemError.h"

#include <cerrno>

namespace BackupProblem {

namespace {

// Shared by notStoredText and inferredFromWords, so any text built here reads back as notStored.
const QString kNotStoredPrefix = QStringLiteral("Flush to the backup drive failed: ");

// The errors of a drive that is full, read-only, gone or failing: not of one place in the copy.
bool isDriveFailure(int errorNumber)
{
    // The optional codes are listed only where the platform defines them.
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOTCONN:
    case ESTALE:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
#ifdef EUCLEAN
    case EUCLEAN:
#endif
        return true;
    default:
        return false;
    }
}

// The process's own limit of open files, or the whole system's: neither the drive's fault nor
// one place's in the copy, and what to do about it is done on this computer.
QString openFilesLimitWords(int errorNumber, const QString &item)
{
    const QString reason = Platform::errorText(errorNumber);
    // EMFILE is this process's own limit and gets the ulimit advice; ENFILE, the only other code
    // routed here, is the system's limit and gets the advice to close programs.
    const QString words = errorNumber == EMFILE
                              ? QStringLiteral("Sorvane may not open more files at once (%1); the backup drive is "
                                               "not at fault. Raise the limit of open files (ulimit -n) and back up "
                                               "again.")
                                    .arg(reason)
                              : QStringLiteral("the system may not open more files at once (%1); the backup drive "
                                               "is not at fault. Close some programs and back up again.")
                                    .arg(reason);
    // Without an item the words stand as a sentence, so their first letter is raised: "the system
    // may…" becomes "The system may…".
    if (item.isEmpty())
        return words.at(0).toUpper() + words.mid(1);
    return QStringLiteral("\"%1\" could not be backed up: ").arg(item) + words;
}

}

bool isOpenFilesLimit(int errorNumber)
{
    return errorNumber == EMFILE || errorNumber == ENFILE;
}

QChar letter(Kind kind)
{
    // The kind's underlying value is used as the character itself, so a letter and its kind share
    // one value.
    return QLatin1Char(static_cast<char>(kind));
}

std::optional<Kind> fromLetter(QChar letter)
{
    // Non-ASCII characters are rejected before the conversion, then isKind rejects any other code
    // that is not a declared kind.
    if (letter.unicode() >= 128 || !isKind(Kind(letter.unicode())))
        return std::nullopt;
    return Kind(letter.unicode());
}

bool isItemNotBackedUp(Kind kind)
{
    return kind == Kind::sourceUnread || kind == Kind::notWritten || kind == Kind::driveFailed;
}

bool isWarning(Kind kind)
{
    // Every kind except housekeeping and cancelled is a warning, including failures of the run's
    // record.
    return kind != Kind::housekeeping && kind != Kind::cancelled;
}

bool isRecordFailure(Kind kind)
{
    return kind == Kind::manifestNotWritten || kind == Kind::reportNotWritten || kind == Kind::jsonReportNotWritten
           || kind == Kind::summaryNotWritten;
}

QString failureWords(Kind kind, int errorNumber, const QString &item, const QString &place)
{
    // A full drive gets the same words whatever the kind or the item.
    if (errorNumber == ENOSPC)
        return QStringLiteral("The backup drive is full.");
    // Open-file limits are handled before any drive-based wording, because they are the fault of
    // neither the drive nor a place in the copy.
    if (isOpenFilesLimit(errorNumber))
        return openFilesLimitWords(errorNumber, item);
    const QString reason = Platform::errorText(errorNumber);
    // Wording for a single place is used only for notWritten with an item and an errno outside the
    // drive-wide list. For example, EISDIR gives "\"a.jpg\" could not be backed up: a folder of an
    // earlier backup is in the way at …".
    if (kind == Kind::notWritten && !item.isEmpty() && !isDriveFailure(errorNumber)) {
        // The drive works; one place in the copy refuses. Every later run meets it again until
        // the user sees to it, so the words say where and what to do.
        const QString what = QStringLiteral("\"%1\" could not be backed up: ").arg(item);
        switch (errorNumber) {
        case EISDIR:
            return what
                   + QStringLiteral("a folder of an earlier backup is in the way at \"%1\". Move it aside on the "
                                    "backup drive.")
                         .arg(place);
        case ENOTDIR:
            return what
                   + QStringLiteral("a file of an earlier backup is in the way at \"%1\". Move it aside on the "
                                    "backup drive.")
                         .arg(place);
        case EPERM:
        case EACCES:
            return what
                   + QStringLiteral("the backup drive does not allow writing at \"%1\" (%2). Check that place "
                                    "on the drive: it may be locked or belong to another user.")
                         .arg(place, reason);
        default:
            return what + QStringLiteral("the backup drive refused writing at \"%1\": %2.").arg(place, reason);
        }
    }
    // The run's own record met a drive that failed: the drive is at fault, not the record (the
    // record's failure is listed beside).
    if (isRecordFailure(kind) && isDriveFailure(errorNumber))
        return QStringLiteral("The backup drive could not be written: %1.").arg(reason);
    // reportNotWritten and jsonReportNotWritten share a text, while the summary has its own.
    switch (kind) {
    case Kind::manifestNotWritten:
        return QStringLiteral("The recovery manifest could not be written: %1.").arg(reason);
    case Kind::reportNotWritten:
    case Kind::jsonReportNotWritten:
        return QStringLiteral("The backup's report could not be written: %1.").arg(reason);
    case Kind::summaryNotWritten:
        return QStringLiteral("The summary of the backup's report could not be written: %1.").arg(reason);
    case Kind::notStored:
        return QStringLiteral("The backup drive did not store the copy: %1.").arg(reason);
    // Covers any other kind, and notWritten that has no item.
    default:
        return QStringLiteral("The backup drive could not be written: %1.").arg(reason);
    }
}

QString notStoredText(const QString &destination, const QString &reason)
{
    // Example: destination "Backup" with reason "I/O error" gives "Flush to the backup drive
    // failed: Backup: I/O error".
    return kNotStoredPrefix + destination + QStringLiteral(": ") + reason;
}

QList<Kind> inferredFromWords(const QStringList &errors)
{
    QList<Kind> kinds;
    kinds.reserve(errors.size());
    for (const QString &error : errors) {
        // Order matters. The "Skip …: Not a regular file" test must come before the general "Skip
        // " test, or left-out items would become sourceUnread; anything unmatched becomes
        // otherWarning.
        if (error == BackupOutcome::cancelledText())
            kinds << Kind::cancelled;
        else if (error.startsWith(u"Skip ") && error.endsWith(u": Not a regular file"))
            kinds << Kind::leftOut;
        else if (error.startsWith(u"Skip ") || error.startsWith(u"Cannot enumerate: "))
            kinds << Kind::sourceUnread;
        else if (error.startsWith(u"Dir error ") || error.startsWith(u"Cannot create "))
            kinds << Kind::notWritten;
        else if (error.startsWith(BackupOutcome::manifestFailurePrefix()))
            kinds << Kind::manifestNotWritten;
        else if (error.startsWith(BackupOutcome::reportFailurePrefix()))
            kinds << Kind::reportNotWritten;
        else if (error.startsWith(kNotStoredPrefix))
            kinds << Kind::notStored;
        else if (error.startsWith(u"Mount left alone: "))
            kinds << Kind::mountLeftAlone;
        else if (error.startsWith(u"Removed link: "))
            kinds << Kind::linkRemoved;
        else if (error.startsWith(u"Removed ") && error.contains(u" leftover temporary file"))
            kinds << Kind::housekeeping;
        else
            kinds << Kind::otherWarning;
    }
    return kinds;
}

}
