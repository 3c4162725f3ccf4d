#include "Models/BackupProblem.h"

#include "Models/BackupOutcome.h"
#include "Platform/SystemError.h"

#include <cerrno>

namespace BackupProblem {

namespace {

const QString kNotStoredPrefix = QStringLiteral("Flush to the backup drive failed: ");

}

QChar letter(Kind kind)
{
    return QLatin1Char(static_cast<char>(kind));
}

std::optional<Kind> fromLetter(QChar letter)
{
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
    return kind != Kind::housekeeping && kind != Kind::cancelled;
}

bool isRecordFailure(Kind kind)
{
    return kind == Kind::manifestNotWritten || kind == Kind::reportNotWritten;
}

QString failureWords(Kind kind, int errorNumber)
{
    if (errorNumber == ENOSPC)
        return QStringLiteral("The backup drive is full.");
    const QString reason = Platform::errorText(errorNumber);
    switch (kind) {
    case Kind::manifestNotWritten:
        return QStringLiteral("The recovery manifest could not be written: %1.").arg(reason);
    case Kind::reportNotWritten:
        return QStringLiteral("The backup's report could not be written: %1.").arg(reason);
    case Kind::notStored:
        return QStringLiteral("The backup drive did not store the copy: %1.").arg(reason);
    default:
        return QStringLiteral("The backup drive could not be written: %1.").arg(reason);
    }
}

QString notStoredText(const QString &destination, const QString &reason)
{
    return kNotStoredPrefix + destination + QStringLiteral(": ") + reason;
}

QList<Kind> inferredFromWords(const QStringList &errors)
{
    QList<Kind> kinds;
    kinds.reserve(errors.size());
    for (const QString &error : errors) {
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
