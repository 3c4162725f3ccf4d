#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>

// What one problem of a backup run is about. The run says so where the problem arises and keeps
// it beside the problem's words (BackupReport::errorKinds beside BackupReport::errors), so that
// how a run ended is decided by what went wrong, never by how it was put into words.
namespace BackupProblem {

enum class Kind : char {
    // An item of a source that could not be read: it is not in the backup. A warning.
    sourceUnread = 's',
    // An item the destination did not take, whatever its reason (it is full, read-only, gone or
    // failing; a folder locked there or owned by another user; a folder standing where the file
    // belongs; a name that file system cannot hold): not in the backup. The run failed.
    notWritten = 'n',
    // A pipe, socket or device of a source, never copied. A warning.
    leftOut = 'p',
    // A link the run removed from its own tree to put a folder or file there. A warning.
    linkRemoved = 'l',
    // The run's own clean-up after an earlier interrupted run. Told, but no warning.
    housekeeping = 'h',
    // Anything else told as a warning (a report written before the kinds were kept).
    otherWarning = 'w',
    // The run was stopped before every file was copied.
    cancelled = 'c',
    // An item the backup drive did not take because the drive itself failed, as older runs told
    // it apart from notWritten: it is full, it turned read-only, it is gone or it reports an
    // input/output error. The run failed.
    driveFailed = 'd',
    // The drive took the run's writes but did not store them: flushing them to it failed (a
    // drive that fails at write-back, or one pulled out before its cache was written). The run
    // failed.
    notStored = 'f',
    // The recovery manifest, or a report file, could not be written into the backup. The run failed.
    // A report file of either kind, as older runs told it without saying which.
    manifestNotWritten = 'm',
    reportNotWritten = 'r',
    // The JSON report (the whole report), or the Markdown summary beside it, could not be
    // written. The run failed.
    jsonReportNotWritten = 'j',
    summaryNotWritten = 'k',
    // Another file system, or a folder or file mounted inside the backup's own tree, left alone:
    // nothing is written into it, so what belongs there is not in the backup. The run failed.
    mountLeftAlone = 'o',
};

// Every kind, and whether a problem of it means the destination did not take what the run had to
// write. A switch without a default, so that a kind added to the enum and not here breaks the
// build: every list of the kinds is made from this one, and no rule over all of them can miss one.
enum class Verdict { failsTheRun, doesNotFailIt, noKind };
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr Verdict verdictOf(Kind kind)
{
    // Every write the destination's side did not take or keep, whatever the system's reason: a
    // refusal the run does not know of must not pass for success.
    switch (kind) {
    case Kind::notWritten:
    case Kind::driveFailed:
    case Kind::notStored:
    case Kind::manifestNotWritten:
    case Kind::reportNotWritten:
    case Kind::jsonReportNotWritten:
    case Kind::summaryNotWritten:
    case Kind::mountLeftAlone:
        return Verdict::failsTheRun;
    case Kind::sourceUnread:
    case Kind::leftOut:
    case Kind::linkRemoved:
    case Kind::housekeeping:
    case Kind::otherWarning:
    case Kind::cancelled:
        return Verdict::doesNotFailIt;
    }
    return Verdict::noKind;
}
#pragma GCC diagnostic pop

// Whether `kind` is one of the kinds above.
constexpr bool isKind(Kind kind)
{
    return verdictOf(kind) != Verdict::noKind;
}

// Every kind there is, in the order of their letters. Each kind is a letter of 7-bit ASCII.
constexpr std::size_t kKindCount = [] {
    std::size_t count = 0;
    for (int c = 0; c < 128; ++c)
        count += isKind(Kind(c)) ? 1 : 0;
    return count;
}();
constexpr std::array<Kind, kKindCount> kAllKinds = [] {
    std::array<Kind, kKindCount> kinds{};
    std::size_t at = 0;
    for (int c = 0; c < 128; ++c) {
        if (isKind(Kind(c)))
            kinds[at++] = Kind(c);
    }
    return kinds;
}();

// The letter a kind is kept as, and back; nothing for a letter no kind has.
QChar letter(Kind kind);
std::optional<Kind> fromLetter(QChar letter);

// Whether a problem of this kind means the destination did not take what the run had to write:
// such a run is no backup, whatever else it copied. A letter no kind has fails it too.
constexpr bool failsTheRun(Kind kind)
{
    return verdictOf(kind) != Verdict::doesNotFailIt;
}
// Whether it is an item of the sources that is not in the backup.
bool isItemNotBackedUp(Kind kind);
// Whether it counts as a warning of a run that otherwise completed.
bool isWarning(Kind kind);
// Whether it concerns the run's own record: its manifest or its report files.
bool isRecordFailure(Kind kind);

// Why a run failed on the destination's side, for the first problem that failed it: "The backup
// drive is full." when the drive had no room, the limit of open files when the program reached
// it, else what could not be written or stored and the system's reason for it. A drive that is full, read-only, gone or
// failing is told as the drive's fault; any other refusal of one item of the sources (`item`, at `place` in the copy)
// names the item, its place and what to do about it.
QString failureWords(Kind kind, int errorNumber, const QString &item = QString(), const QString &place = QString());
// Whether `errorNumber` is the limit of open files the process (EMFILE) or the system (ENFILE)
// reached: the program's own, never the drive's, whichever side of a copy met it.
bool isOpenFilesLimit(int errorNumber);
// The words of a flush of the run's writes that the drive failed: "Flush to the backup drive
// failed: <destination>: <reason>".
QString notStoredText(const QString &destination, const QString &reason);

// The kinds of a list of problems told before the kinds were kept, from their words: only for
// reports of older runs that carry none.
QList<Kind> inferredFromWords(const QStringList &errors);

}
