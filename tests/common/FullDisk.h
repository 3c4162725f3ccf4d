#pragma once

#include "SmallDisk.h"

#include <QMetaType>
#include <QString>

#include <memory>

// A full disk under a store's folder, made one of two ways: a small file system filled to the
// last byte (needs root with mount rights, as on CI), or saves whose every write fails as on a
// full disk. Either way the Trash stands apart, as an item's Trash on a drive of its own does:
// the records of the home Trash are still written. Real writes come back when it goes.
class FullDisk
{
public:
    enum class Kind { failingWrites, smallDiskFilled };

    explicit FullDisk(Kind kind);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // False (with the reason) when a small disk was asked for and cannot be mounted here.
    bool isAvailable() const { return !m_disk || m_disk->isMounted(); }
    QString whyNot() const { return m_disk ? m_disk->whyNot() : QString(); }

    // Where the folder under trial goes: on the small disk, else `elsewhere`.
    QString folder(const QString &elsewhere) const;

    // From now on nothing more fits; true when that could be arranged.
    bool fill();

private:
    std::unique_ptr<SmallDisk> m_disk;
};

Q_DECLARE_METATYPE(FullDisk::Kind)
