#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Platform {

// The one text for a byte count anywhere in the system, in the file style of the platform's
// byte-count formatter: decimal units (1 KB = 1,000 bytes), "Zero KB" for nothing, bytes
// spelled out below a kilobyte, KB whole, MB with one decimal, GB and above with two, trailing
// zeros dropped ("1 KB", "1.5 MB", "1.23 GB", "2 GB"), a leading minus for negative counts.
QString formatByteCount(qint64 bytes);

// The longest text of each form that formatByteCount gives for a count of zero or more ("Zero
// KB", "1 byte", "999 bytes", "999 KB", "999.9 MB", "999.99 GB" and on): with its digits at
// their widest, the widest of them is as wide as any count's text can be, so a place that shows
// a growing count can keep that room from the start.
QStringList longestByteCountTexts();

}
