// The dialogs the bar opens, reached through hooks that the dialogs' layer sets at start.
#pragma once

namespace qxbar {

// What opens each dialog; set once by the program's start (and a test's), before the bar shows.
struct DialogHooks {
    void (*selector)() = nullptr;
    void (*typeProgram)() = nullptr;
    void (*about)() = nullptr;
    void (*barSetup)() = nullptr;
    void (*buttonSetup)(int button) = nullptr;
    void (*configurationReloaded)() = nullptr;
};
void SetDialogHooks(const DialogHooks& hooks);

// "SELECT PROGRAM": the program file selector.
void OpenSelector();
// "ENTER PROGRAM": the type-in program window.
void OpenTypeProgram();
// "ABOUT QXBAR": the About window, modal.
void OpenAbout();
// "CONFIGURE QXBAR": the bar setup, shown without blocking the bar.
void OpenBarSetup();
// The button setup for that button. Open already, it comes forward and shows that button, the
// edits made so far kept.
void OpenButtonSetup(int button);
// The configuration load has replaced the settings: an open setup dialog takes the reloaded
// ones under the user's edits, or keeps to its own file when another one was loaded.
void ConfigurationReloaded();

} // namespace qxbar
