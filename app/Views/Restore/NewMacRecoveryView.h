#pragma once

#include "Models/BackupManifest.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// Helps set up a new Mac from a backup: a fixed checklist, and the summary of a recovery
// manifest that the user loads. It restores nothing itself and keeps nothing between visits.
class NewMacRecoveryView : public QWidget
{
    Q_OBJECT
public:
    struct Step {
        QString icon;
        QColor color;
        QString title;
        QString body;
    };

    explicit NewMacRecoveryView(QWidget *parent = nullptr);

    const std::optional<BackupManifest> &manifestData() const { return m_manifestData; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    const QList<Step> &steps() const { return m_steps; }

    void loadManifest();
    // Loads the manifest file at path as a confirmed pick would.
    void loadManifestFile(const QString &path);

private:
    void rebuildManifestSection();
    QWidget *manifestSummary(const BackupManifest &manifest);
    QWidget *infoRow(const QString &label, const QString &value);

    std::optional<BackupManifest> m_manifestData;
    std::optional<QString> m_loadError;
    QList<Step> m_steps;
    QVBoxLayout *m_manifestBody = nullptr;
};
