/*
 * Holds the manifest screen's state. The file is read through a replaceable provider, by default
 * ManifestFile::load on a pool thread, and each delivered result sets either the manifest or the
 * error, clearing the other.
 */
#include "Views/Restore/NewMacRecoveryVM.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {
QFuture<ManifestFile::Loaded> loadInBackground(const QString &path)
{
    return QtConcurrent::run([path] { return ManifestFile::load(path); });
}
}

NewMacRecoveryVM::NewMacRecoveryVM(QObject *parent) : QObject(parent), m_provider(loadInBackground) { }

void NewMacRecoveryVM::setProvider(Provider provider)
{
    // Calling an empty std::function throws, so an empty provider falls back to the pool reader.
    m_provider = provider ? std::move(provider) : Provider(loadInBackground);
}

void NewMacRecoveryVM::load(const QString &path)
{
    m_isLoading = true;
    emit changed();
    m_loads.deliver(this, m_provider(path), [this](const ManifestFile::Loaded &loaded) {
        if (loaded.manifest) {
            m_manifest = loaded.manifest;
            m_loadError.reset();
        } else {
            m_loadError = loaded.error;
            m_manifest.reset();
        }
        m_isLoading = false;
        emit changed();
    });
}
