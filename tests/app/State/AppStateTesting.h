#pragma once

#include "Models/Models.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "TestHome.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

// What the tests of the window's state build their stored configurations and runs from.
namespace AppStateTesting {

inline QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline QJsonObject destinationJson(const QString &path)
{
    return BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(path)).toJson();
}

inline QJsonObject sourceJson(const QString &path)
{
    return BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(path), true).toJson();
}

inline BackupReport report(const QDateTime &completedAt, int errors = 0, qint64 files = 2, qint64 bytes = 2048)
{
    QStringList errs;
    for (int i = 0; i < errors; ++i)
        errs << QStringLiteral("Skip f%1: denied").arg(i);
    return BackupReport(QUuid::createUuid(), completedAt.addSecs(-60), completedAt, {"/src"}, "/dest",
                        "/dest/Sorvane/m/Latest/Personal Files", files, 0, bytes, errs,
                        "/dest/Sorvane/m/Latest/recovery-manifest.json");
}

inline QDateTime utc(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODate).toUTC();
}

// The throw-away home of a test program of the window's state and its two stores there; a test
// class takes it as a second base, after QObject, and empties the stores before each test.
class StoredState
{
protected:
    TestHome m_home; // before the first use of the shared stores
    QString configPath() const { return BackupConfigStore::shared().configPath(); }
    AppConfiguration savedConfig() const { return BackupConfigStore::shared().load(); }
    void writeConfig(const QByteArray &bytes) { QVERIFY(TestFiles::write(configPath(), bytes)); }
    void emptyStores() const
    {
        QFile::remove(configPath());
        QFile::remove(ActivityStore::shared().filePath());
    }
};

}
