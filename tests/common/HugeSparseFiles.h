#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Sparse files of 5 EiB each, whose logical sizes add up beyond the 64-bit range: a sum that
// wraps around turns up as a small or negative total. They are made on a file system that
// takes files that large (tmpfs, in /dev/shm); where there is none, isValid() is false with
// the reason in whyNot(), and the test skips. They hold no blocks, and go with this object.
class HugeSparseFiles
{
public:
    static constexpr qint64 kSize = qint64(5) << 60;

    // The files at these paths, relative to path(); their folders are made.
    explicit HugeSparseFiles(const QStringList &files);

    bool isValid() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_whyNot;
};
