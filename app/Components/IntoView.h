#pragma once

class QAbstractItemView;
class QModelIndex;
class QWidget;

// Brings a part of a screen into view of every scroll area it lies in, the window's own among
// them: the innermost first, so that the outer ones scroll to where the inner ones put it.
namespace IntoView {

// Scrolls as little as shows `part` whole; one taller or wider than an area shows its top or its
// left edge. Of a list, the row the keys are on is what is shown, and nothing without one.
void show(QWidget *part);
// The same once the layouts waiting to run have placed `part` (a screen just opened, a part just
// made), as long as `part` still stands.
void showSettled(QWidget *part);
// The same for one row of a list, leaving the row the keys are on where it is.
void showRowSettled(QAbstractItemView *list, const QModelIndex &row);

// Wherever the keys go, by Tab or because the program put them there, every scroll area that
// holds the control they go to brings it into view. Idempotent.
void followTheKeys();

}
