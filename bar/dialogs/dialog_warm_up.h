// Readying what a setup dialog's first opening would wait for, once, when the bar is reached.
#pragma once

class QWidget;

namespace qxbar {

// After the bar is shown: the first time the pointer enters it or it takes the keyboard (a
// dialog opens only from there), and not in its first moments, draws a small group of
// controls off screen at the event loop's lowest priority, so that the font database, the
// dialog fonts and the style's pictures (with the image plug-ins they load) are ready before
// the first dialog opens; then gives the heap the start freed back to the system. Fonts cost
// half a MiB: a bar nobody has reached keeps without them, and the first tool-tip would load
// them anyway. A single step: nothing is left to wake the bar afterwards. Once per program.
void ScheduleDialogWarmUp(QWidget* bar);

// The step itself, for a caller that cannot wait (and for tests): draws the controls, trims
// the heap. Returns false, doing nothing, when it has run already.
bool WarmUpDialogs();

// Whether the step has run.
bool DialogWarmUpDone();

} // namespace qxbar
