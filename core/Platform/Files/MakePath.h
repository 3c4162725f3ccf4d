#pragma once

#include "Platform/Text/Result.h"

#include <QByteArray>
#include <QString>

namespace Platform {

// Creates folder with every missing parent; an existing folder is no failure.
Result<> makePath(const QByteArray &folder);
Result<> makePath(const QString &folder);

}
