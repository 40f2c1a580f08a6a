// Loading ahead, once the bar is up, what the first setup window opened would otherwise load.
#pragma once

namespace qxbar {

// Once per program, a moment after the bar is shown: builds and paints, off screen, one of each
// kind of control the setup windows hold (the fonts, the style's pictures and the spinner
// library come in then), and drops it. Nothing is left running afterwards.
void WarmUpDialogsLater();

} // namespace qxbar
