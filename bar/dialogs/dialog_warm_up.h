// Readying what a setup dialog's first opening would wait for, once, while the bar is idle.
#pragma once

namespace qxbar {

// After the bar is shown: once the event loop has been quiet for a moment, at the lowest
// priority, draws a small group of controls off screen, so that the font database, the
// dialog fonts and the style's pictures (with the image plug-ins they load) are ready before
// the first dialog opens; then gives the heap that start-up freed back to the system. A
// single step: nothing is left to wake the bar afterwards. Scheduling it again does nothing.
void ScheduleDialogWarmUp();

// The step itself, for a caller that cannot wait (and for tests): draws the controls, trims
// the heap. Returns false, doing nothing, when it has run already.
bool WarmUpDialogs();

// Whether the step has run.
bool DialogWarmUpDone();

} // namespace qxbar
