// The table of the Wayland panel module: the program opens the module only when it starts in
// a Wayland session, so that on X11 no Wayland library is loaded.
#pragma once

#include "compositor_probe.h"

#include <QString>
#include <functional>

class QScreen;
class QWidget;

namespace qxbar::wayland {

inline constexpr int kPanelModuleVersion = 3;
// Beside the program, or in its control-library directory when installed.
inline constexpr char kPanelModuleFile[] = "libqxbar-wayland.so";
inline constexpr char kPanelModuleEntry[] = "qxbar_wayland_panel_module";

struct PanelModule {
    int Version;
    CompositorProbe (*Probe)(const QByteArray& display);
    // Makes bar a layer-shell panel on its own connection to $WAYLAND_DISPLAY; barScreen
    // gives the screen the bar is laid out on. False with *error said when it cannot.
    bool (*Attach)(QWidget* bar, std::function<QScreen*()> barScreen, QString* error);
    // Location 1..8, justification 1..3, whether a docked bar reserves its edge.
    void (*SetPlace)(int location, int justification, bool reserveEdge);
    // The top layer (over windows) or the bottom one.
    void (*SetAbove)(bool above);
    // A program was started: its window, not the panel, is to have the keyboard.
    void (*LetKeyboardGo)();
    // XDG_ACTIVATION_TOKEN for a program about to start; empty when there is none.
    QByteArray (*ActivationToken)();
};

} // namespace qxbar::wayland

// The module's one exported symbol (kPanelModuleEntry).
extern "C" const qxbar::wayland::PanelModule* qxbar_wayland_panel_module();
