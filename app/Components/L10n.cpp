/*
 * Defines every shared text as a function that returns a reference to a function-local static,
 * translated in the "L10n" context the first time it is read. The macro writes one such definition
 * per name and is undefined after its last use. Translation happens only on that first read, so a
 * translator has to be installed before then for the text to come out translated. The two
 * formatters pass their work on to the platform's text helpers.
 */
#include "Components/L10n.h"

#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/DateText.h"

#include <QCoreApplication>

namespace L10n {

// A function-local static is initialised once even when two threads read it first together.
#define SORVANE_L10N_TEXT(ns, name, english)                                                                           \
    const QString &ns::name()                                                                                          \
    {                                                                                                                  \
        static const QString text = QCoreApplication::translate("L10n", english);                                      \
        return text;                                                                                                   \
    }

// The English literal is both the lookup key and the fallback. Rewording it changes the key, so
// any existing translation of the old wording stops matching. All namespaces share one context, so
// two names with the same English text get the same translation.
SORVANE_L10N_TEXT(Dashboard, title, "Dashboard")
SORVANE_L10N_TEXT(Dashboard, neverBackedUp, "Never Backed Up")
SORVANE_L10N_TEXT(Dashboard, backingUp, "Backing Up...")
SORVANE_L10N_TEXT(Dashboard, completed, "Backup Completed")
SORVANE_L10N_TEXT(Dashboard, attentionNeeded, "Attention Needed")
SORVANE_L10N_TEXT(Dashboard, overdue, "Overdue")
SORVANE_L10N_TEXT(Dashboard, noDestination, "No Destination")
SORVANE_L10N_TEXT(Dashboard, noFolders, "No Folders Selected")
SORVANE_L10N_TEXT(Dashboard, ready, "Ready to Back Up")
SORVANE_L10N_TEXT(Dashboard, nextBackup, "Next Backup")
SORVANE_L10N_TEXT(Dashboard, manualOnly, "Manual Only")
SORVANE_L10N_TEXT(Dashboard, latestBackup, "Latest Backup")
SORVANE_L10N_TEXT(Dashboard, setupDestination, "Setup Destination")
SORVANE_L10N_TEXT(Dashboard, selectItems, "Select Items")
SORVANE_L10N_TEXT(Dashboard, runBackupNow, "Run Backup Now")

SORVANE_L10N_TEXT(Preflight, title, "Preflight Check")
SORVANE_L10N_TEXT(Preflight, analyzing, "Analyzing selected folders...")
SORVANE_L10N_TEXT(Preflight, estimateTitle, "Backup Estimate")
SORVANE_L10N_TEXT(Preflight, totalFiles, "Estimated Files:")
SORVANE_L10N_TEXT(Preflight, totalSize, "Estimated Size:")
SORVANE_L10N_TEXT(Preflight, destinationFree, "Destination Free Space:")
SORVANE_L10N_TEXT(Preflight, reusedSpace, "Given Back by the Last Copy:")
SORVANE_L10N_TEXT(Preflight, warningTitle, "Warnings")
SORVANE_L10N_TEXT(Preflight, errorTitle, "Errors")
SORVANE_L10N_TEXT(Preflight, notEnoughSpace, "Not enough free space on the destination drive.")
SORVANE_L10N_TEXT(Preflight, confirmBackup, "Confirm & Start")
SORVANE_L10N_TEXT(Preflight, cancel, "Cancel")
SORVANE_L10N_TEXT(Preflight, resolveErrors, "Please resolve errors before continuing.")

SORVANE_L10N_TEXT(Saving, settingsNotYetSaved,
                  "Not yet saved: Sorvane keeps these settings and saves them as soon as config.json can be written.")
SORVANE_L10N_TEXT(Saving, runNotYetRecorded,
                  "Not recorded yet: 'sorvane status' and 'sorvane report' will not show this run until it is. "
                  "Sorvane records it as soon as config.json can be written.")

#undef SORVANE_L10N_TEXT

QString Formatters::bytes(qint64 count)
{
    // Built anew on every call rather than kept like the texts above.
    return Platform::formatByteCount(count);
}

QString Formatters::date(const QDateTime &date)
{
    // Medium style for the date and short style for the time, formatted each time this is called.
    return Platform::DateText::format(date, Platform::DateText::Style::medium, Platform::DateText::Style::short_);
}

}
