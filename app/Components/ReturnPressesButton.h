#pragma once

// Return and Enter press the push button the keys are on, as Space does, in every window of the
// program but its dialogs: there the button the dialog names its default keeps Return, as Qt
// lays down, and a field or a list keeps its own Return everywhere. A Return held down presses
// once.
namespace ReturnPressesButton {

// Idempotent.
void install();

}
