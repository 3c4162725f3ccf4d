#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// One of the three score bands of the health card: a 6-high bar (track and fill) above a dot
// and a caption ("Backup  35/40").
class ScoreBand : public QWidget
{
    Q_OBJECT

public:
    ScoreBand(const QString &label, qint64 points, qint64 maximum, const QColor &color, QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    // The fill's width for a band of the given width.
    static double fillWidth(qint64 points, qint64 maximum, double width);
    // The height of a band: 28 at the usual desktop font, taller for a larger caption.
    static int bandHeight();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QFont captionFont(const QFont &base);
    // The caption's line, below the bar.
    static int captionHeight(const QFont &font);

    qint64 m_points;
    qint64 m_maximum;
    QColor m_color;
    QString m_caption;
};
