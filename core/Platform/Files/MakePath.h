#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Creates folder with every missing parent; an existing folder is no failure. On failure
// *error gives the system's reason.
bool makePath(const QByteArray &folder, QString *error = nullptr);
bool makePath(const QString &folder, QString *error = nullptr);

}
