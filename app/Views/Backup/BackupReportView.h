#pragma once

#include "Models/Models.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppState;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;
class StatusCard;

// The result of the last backup run: when it started, four figures, the folders backed up,
// the places it wrote to (each with a button to show it), and the texts of the run's problems,
// of its skipped files and of its housekeeping, each kind in a list of its own.
class BackupReportView : public QWidget
{
    Q_OBJECT
public:
    explicit BackupReportView(AppState &state, QWidget *parent = nullptr);

    // The report the screen shows: the kept report first, else the engine's own.
    static std::optional<BackupReport> shownReport(const std::optional<BackupReport> &kept,
                                                   const std::optional<BackupReport> &engines);
    // "%.1fs" of the run's length, without locale.
    static QString durationText(const BackupReport &report);
    // The error rows shown: at most the first 30, then the overflow line when there are more,
    // which points to the JSON report only when the run wrote it.
    static QStringList errorLines(const QStringList &errors, bool reportOnDisk);
    // How many of the four cards share a row in a scrolling area this wide, for cards that need
    // cardWidth each (never less than their least width).
    static int cardColumnsForWidth(int viewportWidth, int cardWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    QWidget *reportContent(const BackupReport &report);
    QWidget *outcomeRow(const BackupReport &report);
    QVBoxLayout *textList(const QString &title, const QStringList &texts, const QString &name, const QColor &fill,
                          bool reportOnDisk);
    void layoutCards();
    QWidget *pathRow(const QString &label, const QString &value, const QString &icon, const QColor &color,
                     const QString &folder);

    AppState &m_state;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QGridLayout *m_cardGrid = nullptr;
    QList<QPointer<StatusCard>> m_cards;
    int m_cardColumns = 0;
    std::optional<BackupReport> m_shown;
    bool m_built = false;
};
