#pragma once

#include "Models/Models.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

// "\r[ copied/estimate ] percent% | size | current file" — one terminal line that each new
// value overwrites from its start; while the run waits for the drive at its end, what it is
// doing stands in place of the file ("Finishing… 12.3 MB left to write").
QString backupProgressLine(const BackupProgress &progress);

// Draws the progress line at most about 20 times a second however fast the engine reports, so
// a run over many small files is never held up by the terminal. A value that arrives too soon
// is drawn a little later unless a newer one replaces it first.
class ProgressLinePrinter
{
public:
    static constexpr int kMinimumIntervalMs = 50;

    ProgressLinePrinter();

    void update(const BackupProgress &progress);
    // Draws the final counts once more and stops drawing for good.
    void finish(const BackupProgress &progress);

    int drawCount() const { return m_drawCount; }

private:
    void draw();
    void keep(const BackupProgress &progress);

    // The counters and name of the newest value only: a copy of the whole value would share the
    // run's growing error list, and the engine's next append would then copy all of it.
    BackupProgress m_latest;
    QElapsedTimer m_sinceLastDraw;
    QTimer m_deferred;
    bool m_finished = false;
    int m_drawCount = 0;
};
