#pragma once

#include "Models/BackupManifest.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class NewMacRecoveryVM;
class QVBoxLayout;

// Helps set up a new Mac from a backup: a fixed checklist, and the summary of a recovery
// manifest that the user loads (read by its view model). It restores nothing itself and keeps
// nothing between visits.
class NewMacRecoveryView : public QWidget
{
    Q_OBJECT
public:
    struct Step
    {
        QString icon;
        QColor color;
        QString title;
        QString body;
    };

    explicit NewMacRecoveryView(QWidget *parent = nullptr);

    NewMacRecoveryVM *viewModel() const { return m_viewModel; }
    const std::optional<BackupManifest> &manifestData() const;
    const std::optional<QString> &loadError() const;
    const QList<Step> &steps() const { return m_steps; }

    void loadManifest();

private:
    void rebuildManifestSection();
    QWidget *manifestSummary(const BackupManifest &manifest);
    QWidget *infoRow(const QString &label, const QString &value);

    NewMacRecoveryVM *m_viewModel = nullptr;
    QList<Step> m_steps;
    QVBoxLayout *m_manifestBody = nullptr;
    // A manifest the user picked is being read: once read, what it shows comes into view.
    bool m_showWhenRead = false;
};
