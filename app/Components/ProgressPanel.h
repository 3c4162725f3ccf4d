#pragma once

#include "Components/Panel.h"
#include "Models/Models.h"

class ElidedLabel;
class QLabel;
class QProgressBar;

// A running backup: what is being copied, the percentage, a bar and three counters.
class ProgressPanel : public Panel
{
    Q_OBJECT

public:
    explicit ProgressPanel(const BackupProgress &progress, QWidget *parent = nullptr);

    // Shows new counters without rebuilding the panel.
    void setProgress(const BackupProgress &progress);
    const BackupProgress &progress() const { return m_progress; }

    // Whole percent done, 0 to 100, worked out in integers: 29 of 100 is 29.
    static int percent(const BackupProgress &progress);

private:
    BackupProgress m_progress;
    ElidedLabel *m_current;
    QLabel *m_percent;
    QProgressBar *m_bar;
    QLabel *m_copied;
    QLabel *m_skipped;
    QLabel *m_size;
};
