#pragma once

#include "Models/HealthScore.h"
#include "Models/Models.h"
#include "State/Navigator.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppState;
class QTimer;
namespace AppPlatform {
class ClockAlarm;
}

// What the dashboard shows and does, without a widget: the greeting, the health score, the
// four insight cards, the protected folders with the outcome of the last run, the alerts and
// the progress of a running backup, each worked out afresh from AppState (and the clock) on
// every read, and the actions of its buttons and cards.
//
// changed() says that something the screen shows may differ now; the screen redraws from the
// reads. The words that go by the clock (the greeting, the age of the last backup and the
// health score's sentence on it) are read again when the next of them may change, and at least
// every hour; a new whole day since the backup also computes the health score again. The
// engine reports every copied file: progressChanged() passes that on at most ten times a second.
class DashboardVM : public QObject
{
    Q_OBJECT

public:
    struct Insight
    {
        QString title, value, subtitle, icon;
        QColor color;
        Screen screen;
    };

    // The outcome of the last run as its row shows it.
    struct ReportRow
    {
        QString symbol;
        QColor color;
        QString status;
        QString detail;
    };

    explicit DashboardVM(AppState &state, QObject *parent = nullptr);

    // The screen came into view: a new health computation every time, then the application
    // list when there is none yet.
    void appear();

    QString greeting() const;
    bool isRunning() const;
    const BackupProgress &progress() const;
    const std::optional<HealthScore> &healthScore() const;
    // Storage, Last Backup, Junk and Apps, in this order.
    QList<Insight> insights() const;

    // The destination; the protected-folders section shows only while there is one.
    const std::optional<BackupDestination> &destination() const;
    // The first three folders a backup takes, and the line that counts the others (empty when
    // there are none).
    QList<BackupSource> previewSources() const;
    QString moreFoldersLine() const;
    // That the folders, the destination or the last run shown are not in config.json yet, the
    // run first; empty when all are.
    QString unsavedNote() const;
    // The last run's outcome; none before the first report and while a backup runs.
    std::optional<ReportRow> reportRow() const;

    const QList<RiskAlert> &alerts() const;

    // Actions.
    void open(Screen screen);
    void quickClean();
    void manageFolders();
    void viewReport();
    void startBackup();
    void cancelBackup();
    void recalculate();
    void changeDestination();

signals:
    void changed();
    void progressChanged();

private:
    void watchTheClock();
    void clockPassedAChange();
    std::optional<qint64> daysSinceBackup() const;

    AppState &m_state;
    QTimer *m_progressTimer;
    AppPlatform::ClockAlarm *m_clockAlarm;
    // The whole days since the last backup when the clock was last read.
    std::optional<qint64> m_backupDays;
};
