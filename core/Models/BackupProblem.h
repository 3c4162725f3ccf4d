#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What one problem of a backup run is about. The run says so where the problem arises and keeps
// it beside the problem's words (BackupReport::errorKinds beside BackupReport::errors), so that
// how a run ended is decided by what went wrong, never by how it was put into words.
namespace BackupProblem {

enum class Kind : char {
    // An item of a source that could not be read: it is not in the backup. A warning.
    sourceUnread = 's',
    // An item the destination refused for its own sake (a folder standing where the file belongs,
    // a name that file system cannot hold, a folder locked there): not in the backup. A warning.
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
    // An item the backup drive did not take because the drive itself failed: it is full, it
    // turned read-only, it is gone or it reports an input/output error. The run failed.
    driveFailed = 'd',
    // The recovery manifest, or a report file, could not be written into the backup. The run failed.
    manifestNotWritten = 'm',
    reportNotWritten = 'r',
    // Another file system, or a folder or file mounted inside the backup's own tree, left alone:
    // nothing is written into it, so what belongs there is not in the backup. The run failed.
    mountLeftAlone = 'o',
};

// The letter a kind is kept as, and back; nothing for a letter no kind has.
QChar letter(Kind kind);
std::optional<Kind> fromLetter(QChar letter);

// Whether a problem of this kind means the destination did not take what the run had to write:
// such a run is no backup, whatever else it copied.
bool failsTheRun(Kind kind);
// Whether it is an item of the sources that is not in the backup.
bool isItemNotBackedUp(Kind kind);
// Whether it counts as a warning of a run that otherwise completed.
bool isWarning(Kind kind);
// Whether it concerns the run's own record: its manifest or its report files.
bool isRecordFailure(Kind kind);

// Whether a failed write into the destination, with this system error number, is the drive's own
// failure (no room, read-only, gone, failing) rather than a refusal of the one item.
bool isDriveFailure(int errorNumber);
// Why a run failed on the destination's side, for the first problem that failed it: "The backup
// drive is full." when the drive had no room, else what could not be written and the system's
// reason for it.
QString failureWords(Kind kind, int errorNumber);

// The kinds of a list of problems told before the kinds were kept, from their words: only for
// reports of older runs that carry none.
QList<Kind> inferredFromWords(const QStringList &errors);

}
