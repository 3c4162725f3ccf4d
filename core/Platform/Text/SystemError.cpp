#include "Platform/Text/SystemError.h"

#include <cstring>

namespace Platform {

// The C library's text for the number, decoded from the local eight-bit encoding.
QString errorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

}
