#include "Components/ProgressPanel.h"

#include "Components/ElidedLabel.h"
#include "Components/FlowLayout.h"
#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Text/ByteCountFormatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
QWidget *counter(const QString &symbol, QLabel **label, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(Ui::symbol(symbol, 12, Theme::color(Theme::Color::secondaryLabel), w));
    *label = Ui::label(QString(), Theme::TextStyle::caption, Theme::Color::secondaryLabel, -1, w);
    row->addWidget(*label);
    return w;
}
}

int ProgressPanel::percent(const BackupProgress &progress)
{
    if (progress.totalFilesEstimate <= 0)
        return 0;
    const qint64 done = progress.filesCopied + progress.filesSkipped;
    if (done >= progress.totalFilesEstimate)
        return 100;
    if (done <= 0)
        return 0;
    return static_cast<int>(done * 100 / progress.totalFilesEstimate);
}

ProgressPanel::ProgressPanel(const BackupProgress &progress, QWidget *parent) : Panel(parent)
{
    setRadius(12);
    setFill(Theme::color(Theme::Color::controlBackground));
    setShadow(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(Ui::label(tr("Backing Up\u2026"), Theme::TextStyle::headline));
    m_current =
        Ui::elidedLabel(QString(), Theme::TextStyle::subheadline, Qt::ElideMiddle, Theme::Color::secondaryLabel);
    m_current->setObjectName(QStringLiteral("currentFile"));
    texts->addWidget(m_current);
    top->addLayout(texts, 1);
    m_percent = Ui::label(QString(), Theme::TextStyle::subheadline);
    m_percent->setObjectName(QStringLiteral("percent"));
    QFont digits = m_percent->font();
    digits.setFamily(QStringLiteral("DejaVu Sans Mono"));
    digits.setStyleHint(QFont::Monospace);
    m_percent->setFont(digits);
    Ui::keepWidthForFigures(m_percent, {tr("%1%").arg(100)});
    top->addWidget(m_percent, 0, Qt::AlignTop);
    column->addLayout(top);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                        "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                             .arg(Theme::color(Theme::Color::secondaryLabel, 0.2).name(QColor::HexArgb),
                                  Theme::color(Theme::Color::accent).name()));
    column->addWidget(m_bar);

    // At a larger desktop font three counters of the widest figures are wider than the
    // dashboard's narrowest column: they go on on the next line rather than widen the page.
    auto *counters = new FlowLayout(24, 4);
    counters->addWidget(counter(QStringLiteral("checkmark.circle"), &m_copied, this));
    counters->addWidget(counter(QStringLiteral("minus.circle"), &m_skipped, this));
    counters->addWidget(counter(QStringLiteral("internaldrive"), &m_size, this));
    column->addLayout(counters);
    // The figures change with every file: each keeps the room of its widest text from the start
    // (the counts that of seven digits, as many files as a large home folder holds).
    Ui::keepWidthForFigures(m_copied, {tr("%1 copied").arg(9'999'999)});
    Ui::keepWidthForFigures(m_skipped, {tr("%1 skipped").arg(9'999'999)});
    Ui::keepWidthForFigures(m_size, Platform::longestByteCountTexts());

    setProgress(progress);
}

void ProgressPanel::setProgress(const BackupProgress &progress)
{
    m_progress = progress;
    // Kept without the run's error texts: holding a share of the engine's growing list would
    // make the engine copy all of it on its next error.
    m_progress.errors = QStringList();
    // "Scanning…" is shown as it is; the other texts go through the text table.
    m_current->setText(progress.finishing               ? progress.finishingText()
                       : progress.currentFile.isEmpty() ? QStringLiteral("Scanning\u2026")
                                                        : progress.currentFile);
    const int pct = percent(progress);
    m_percent->setText(tr("%1%").arg(pct));
    m_bar->setValue(progress.totalFilesEstimate > 0
                        ? static_cast<int>(qMin<qint64>(1000, (progress.filesCopied + progress.filesSkipped) * 1000
                                                                  / progress.totalFilesEstimate))
                        : 0);
    m_copied->setText(tr("%1 copied").arg(progress.filesCopied));
    m_skipped->setText(tr("%1 skipped").arg(progress.filesSkipped));
    m_size->setText(progress.copiedSizeFormatted());
}
