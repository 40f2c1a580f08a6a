// Whether a Wayland compositor answers at a display and offers the layer shell, asked before
// the toolkit starts (it decides which platform the toolkit loads).
#pragma once

#include <QByteArray>
#include <QString>

namespace qxbar::wayland {

struct CompositorProbe {
    bool Reachable = false;  // a compositor answered at the socket
    bool LayerShell = false; // it offers zwlr_layer_shell_v1
    QString Error;           // why it did not answer
};

// Connects to display (a socket name or path, as WAYLAND_DISPLAY holds), reads the globals
// once and disconnects. No event loop is needed.
CompositorProbe ProbeCompositor(const QByteArray& display);

} // namespace qxbar::wayland
