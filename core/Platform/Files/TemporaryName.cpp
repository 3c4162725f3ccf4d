#include "Platform/Files/TemporaryName.h"

#include <QUuid>

namespace Platform {

QByteArray temporaryName()
{
    return '.' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper() + ".tmp";
}

bool isTemporaryName(const char *name)
{
    // "." + 8-4-4-4-12 upper-case hexadecimal digits + ".tmp": 41 bytes in all.
    static constexpr char kForm[] = ".XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.tmp";
    for (size_t i = 0; i + 1 < sizeof kForm; ++i) {
        const char c = name[i];
        if (kForm[i] != 'X' ? c != kForm[i] : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return name[sizeof kForm - 1] == '\0';
}

}
