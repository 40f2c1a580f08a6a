// Ending the desktop session in one of four ways, with an optional confirmation.
#pragma once

namespace qxbar {

enum LeaveModes {
    EW_EXITWINDOWS = 0,
    EW_EXITANDRUN = 0x41,
    EW_RESTARTWINDOWS = 0x42,
    EW_REBOOTSYSTEM = 0x43
};

void LeaveWindows(int mode, bool confirm);

} // namespace qxbar
