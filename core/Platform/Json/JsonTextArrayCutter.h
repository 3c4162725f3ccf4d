#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>

class QIODevice;

namespace Platform::Json {

// `bytes` with the array at `path` (member keys from the top object down) replaced by an empty
// array, when the array is there and holds only texts written plainly enough that Qt's reader
// is sure to take them; nothing otherwise, and then the caller parses the whole document.
// Parsing what is left decodes exactly when the whole would, without making a string of every
// text that is not wanted. The rest of the document is only skipped over, not checked: parsing
// it does that.
std::optional<QByteArray> withoutTextArray(const QByteArray &bytes, const QList<QByteArrayView> &path);
// The same, read from `device` a piece at a time, so that the array's texts are never held;
// `seen`, when given, is shown every piece as it is read. Nothing also when the device cannot
// be read, or holds more than `maxBytes` (no bound when negative); it is then wherever the
// reading stopped.
std::optional<QByteArray> withoutTextArray(QIODevice &device, const QList<QByteArrayView> &path,
                                           const std::function<void(QByteArrayView)> &seen = {}, qint64 maxBytes = -1);

}
