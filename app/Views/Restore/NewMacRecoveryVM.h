#pragma once

#include "Models/BackupManifest.h"
#include "State/LatestRequest.h"
#include "Views/Restore/ManifestFile.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the new-Mac screen shows of a recovery manifest, without a widget: the manifest last
// loaded or why it could not be. A manifest may be 10 MB and sit on a slow disk, so it is read
// off the main thread; of two loads the later request wins.
class NewMacRecoveryVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<BackupManifest> manifest READ manifest NOTIFY changed)
    Q_PROPERTY(std::optional<QString> loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

public:
    // Reads a manifest file; the default reads it on the global thread pool.
    using Provider = std::function<QFuture<ManifestFile::Loaded>(const QString &path)>;

    explicit NewMacRecoveryVM(QObject *parent = nullptr);

    const std::optional<BackupManifest> &manifest() const { return m_manifest; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    bool isLoading() const { return m_isLoading; }

    // Replaces the reading (tests); an empty provider restores the default.
    void setProvider(Provider provider);

    // Reads the manifest at `path`; what was shown stays until it is read.
    void load(const QString &path);

signals:
    void changed();

private:
    Provider m_provider;
    LatestRequest m_loads;
    std::optional<BackupManifest> m_manifest;
    std::optional<QString> m_loadError;
    bool m_isLoading = false;
};
