/*
 * Gives each handler defined here the same answer: one printed note that the command is not
 * available, and status 0, whatever arguments it gets.
 */
#include "SorvaneCLI.h"

#include "CliIO.h"

namespace {
int notYet()
{
    CliIO::print(QStringLiteral("This command is not available in this build yet."));
    return 0;
}
}

int SorvaneCLI::printStatus(bool) { return notYet(); }
int SorvaneCLI::printReport(bool) { return notYet(); }
int SorvaneCLI::runPreflight(bool) { return notYet(); }
int SorvaneCLI::configureDestination(const QStringList &) { return notYet(); }
int SorvaneCLI::runBackup(bool) { return notYet(); }
int SorvaneCLI::runClean(const QStringList &, bool, bool) { return notYet(); }
int SorvaneCLI::runOrganise(const QStringList &, bool, bool) { return notYet(); }
void SorvaneCLI::runConfigurationMenu() { notYet(); }
