/*
 * Builds the one-line progress text and limits how often it is drawn. update keeps the newest
 * counters in m_latest, then either draws at once, when at least kMinimumIntervalMs have passed
 * since the last draw, or arms the single-shot m_deferred timer for the time still left. When that
 * timer fires, it draws whatever is newest by then. finish draws one last time and sets
 * m_finished, after which update, finish and draw all return at once.
 */
#include "BackupProgressLine.h"

#include "CliIO.h"
#include "CliText.h"

QString backupProgressLine(const BackupProgress &progress)
{
    double percent = 0.0;
    // An estimate below 1 leaves the percentage at 0 rather than dividing by zero.
    if (progress.totalFilesEstimate >= 1) {
        // Skipped files count as done, and the ratio is capped at 1: 30 copied plus 10 skipped of
        // an estimate of 20 gives 2.0, shown as 100.0%.
        const double done = double(progress.filesCopied + progress.filesSkipped) / double(progress.totalFilesEstimate);
        percent = 100.0 * qMin(done, 1.0);
    }
    return QStringLiteral("\r[ %1/%2 ] ").arg(progress.filesCopied).arg(progress.totalFilesEstimate)
           + QString::asprintf("%.1f", percent) + QStringLiteral("% | ") + progress.copiedSizeFormatted()
           + QStringLiteral(" | ")
           + CliText::padded(progress.finishing ? progress.finishingText() : CliText::safe(progress.currentFile), 40);
}

ProgressLinePrinter::ProgressLinePrinter()
{
    m_deferred.setSingleShot(true);
    QObject::connect(&m_deferred, &QTimer::timeout, [this] { draw(); });
}

void ProgressLinePrinter::update(const BackupProgress &progress)
{
    if (m_finished)
        return;
    keep(progress);
    if (!m_sinceLastDraw.isValid() || m_sinceLastDraw.elapsed() >= kMinimumIntervalMs) {
        m_deferred.stop();
        draw();
    } else if (!m_deferred.isActive()) {
        // With the last draw 30 ms ago, the timer is set for 20 ms. A timer already running is
        // left alone, so a stream of updates cannot keep pushing the draw back.
        m_deferred.start(int(kMinimumIntervalMs - m_sinceLastDraw.elapsed()));
    }
}

void ProgressLinePrinter::finish(const BackupProgress &progress)
{
    if (m_finished)
        return;
    m_deferred.stop();
    keep(progress);
    // Draws before m_finished is set, because draw does nothing once it is.
    draw();
    m_finished = true;
}

void ProgressLinePrinter::keep(const BackupProgress &progress)
{
    m_latest.currentFile = progress.currentFile;
    m_latest.filesCopied = progress.filesCopied;
    m_latest.filesSkipped = progress.filesSkipped;
    m_latest.totalFilesEstimate = progress.totalFilesEstimate;
    m_latest.bytesCopied = progress.bytesCopied;
    m_latest.finishing = progress.finishing;
    m_latest.bytesLeftToWrite = progress.bytesLeftToWrite;
}

void ProgressLinePrinter::draw()
{
    if (m_finished)
        return;
    CliIO::write(backupProgressLine(m_latest));
    CliIO::flush();
    m_sinceLastDraw.start();
    ++m_drawCount;
}
