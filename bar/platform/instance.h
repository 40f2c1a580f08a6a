// One bar per user and X display: a lock in $XDG_RUNTIME_DIR tells instances apart.
#pragma once

namespace qxbar {

// True when another qxbar of this user runs on this display. The first call also
// registers this instance, so later instances see it.
bool AnotherInstanceRunning();

} // namespace qxbar
