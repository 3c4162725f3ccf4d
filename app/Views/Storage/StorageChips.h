#pragma once

#include <QString>

class QAbstractButton;
class QPushButton;

// The storage browser's small rounded buttons: the shortcut chips above the level and the
// segments of its view picker. Each is restyled whole when it changes between plain and chosen,
// since the tint, the hover and the focus colours all follow that one state.
namespace StorageChips {

// A chip of the shortcut bar, plain; symbol is drawn before its text.
QPushButton *chip(const QString &text, const QString &symbol);
// A chip or a segment of the mode picker: tinted with the accent colour while it stands for
// what is shown. The state is kept as the "highlighted" property.
void style(QPushButton *chip, bool highlighted);
// One segment of the view picker; its "segmentPosition" property (-1 first, 0 inner, 1 last)
// says which corners are rounded.
void styleSegment(QAbstractButton *segment, bool chosen);

}
