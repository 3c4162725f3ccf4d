#include "Services/StoreFiles.h"

#include "Platform/FileCopy.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace StoreFiles {

bool makeFolder(const QString &folder, QString *error)
{
    QString reason;
    if (!Platform::makePath(folder, &reason)) {
        if (error)
            *error = QStringLiteral("Cannot create \"%1\": %2").arg(folder, reason);
        return false;
    }
    return true;
}

ReadResult readFile(const QString &path, QByteArray *bytes)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return ReadResult::missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::unreadable;
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::unreadable;
    return ReadResult::read;
}

std::optional<QString> keepAside(const QString &path, const QDateTime &now, QString *error)
{
    const QString base = path + QStringLiteral(".corrupt-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + u'-' + QString::number(n);
    if (!QFile::rename(path, target)) {
        if (error)
            *error = QStringLiteral("Cannot rename \"%1\" to \"%2\".").arg(path, target);
        return std::nullopt;
    }
    return target;
}

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

}
