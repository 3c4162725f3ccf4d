#pragma once

#include <QtGlobal>

// What is left of a run's own writes for its drive to store, as told while the run's last flush
// lasts. The system tells only what all its drives have yet to store, other programs' writes
// among them, and that may grow meanwhile; the run adds nothing once it flushes, so what is left
// of its own only shrinks. The figure is never more than the run wrote and its drive had not
// stored for sure, never more than the system's, and never more than the figure before it.
class LeftToWrite
{
public:
    // `written`: what the run wrote; `storedForSure`: of that, what a flush while it copied
    // already put on the drive.
    LeftToWrite(qint64 written, qint64 storedForSure);

    // The figure after the system's latest `notYetStored` (-1 when it does not tell): -1 while
    // it never told.
    qint64 after(qint64 notYetStored);

private:
    qint64 m_ownAtMost;
    qint64 m_lowest = -1;
};
