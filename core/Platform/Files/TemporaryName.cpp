/*
 * Makes hidden names from a fresh random UUID in upper case with a suffix, and recognises names of
 * exactly that shape by matching them against a pattern in which each X stands for one hexadecimal
 * digit.
 */
#include "Platform/Files/TemporaryName.h"

#include <QUuid>

namespace Platform {

namespace {

QByteArray hiddenName(const char *suffix)
{
    return '.' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper() + suffix;
}

// "." + 8-4-4-4-12 upper-case hexadecimal digits + a suffix of four bytes: 41 bytes in all.
bool isHiddenName(const char *name, const char (&form)[42])
{
    for (size_t i = 0; i + 1 < sizeof form; ++i) {
        const char c = name[i];
        if (form[i] != 'X' ? c != form[i] : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return name[sizeof form - 1] == '\0';
}

}

QByteArray temporaryName()
{
    return hiddenName(".tmp");
}

bool isTemporaryName(const char *name)
{
    return isHiddenName(name, ".XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.tmp");
}

QByteArray temporaryFolderName()
{
    return hiddenName(".new");
}

bool isTemporaryFolderName(const char *name)
{
    return isHiddenName(name, ".XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.new");
}

}
