#pragma once

#include <QString>
#include <QtGlobal>

namespace Platform {

// The one text for a byte count anywhere in the system, in the file style of the platform's
// byte-count formatter: decimal units (1 KB = 1,000 bytes), "Zero KB" for nothing, bytes
// spelled out below a kilobyte, KB whole, MB with one decimal, GB and above with two, trailing
// zeros dropped ("1 KB", "1.5 MB", "1.23 GB", "2 GB"), a leading minus for negative counts.
QString formatByteCount(qint64 bytes);

}
