#pragma once

#include <QString>

namespace Platform {

// The platform's description of an errno value ("No space left on device").
QString errorText(int errorNumber);

}
