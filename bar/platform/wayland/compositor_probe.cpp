// A short-lived connection that lists the compositor's globals.
#include "compositor_probe.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <wayland-client.h>

namespace qxbar::wayland {

namespace {

// Connects to a Wayland display, notes whether it announces zwlr_layer_shell_v1, and disconnects.
// The registry listener writes straight into the caller's probe through the data pointer, so the
// probe must stay in place until the roundtrip ends.
void global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::string_view(interface) == "zwlr_layer_shell_v1")
        static_cast<CompositorProbe*>(data)->LayerShell = true;
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kListener = {global, globalRemove};

} // namespace

CompositorProbe ProbeCompositor(const QByteArray& display) {
    CompositorProbe probe;
    // A null name lets libwayland choose the display from the environment.
    wl_display* d = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (!d) {
        probe.Error = QString::fromLocal8Bit(std::strerror(errno));
        return probe;
    }
    wl_registry* registry = wl_display_get_registry(d);
    wl_registry_add_listener(registry, &kListener, &probe);
    if (wl_display_roundtrip(d) < 0) {
        probe.Error = QString::fromLocal8Bit(std::strerror(wl_display_get_error(d)));
        // The global may have been announced before the connection failed, so a partial answer is
        // withdrawn.
        probe.LayerShell = false;
    } else {
        probe.Reachable = true;
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(d);
    return probe;
}

} // namespace qxbar::wayland
