// Gives a headless compositor's seat a pointer device, so that its clients get pointer
// events from the compositor's own cursor commands (swaymsg seat seat0 cursor ...). Runs
// until killed; prints "ready" once the device exists.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>

namespace {

wl_seat* gSeat = nullptr;
zwlr_virtual_pointer_manager_v1* gManager = nullptr;

void global(void*, wl_registry* registry, uint32_t id, const char* interface, uint32_t) {
    if (!std::strcmp(interface, wl_seat_interface.name) && !gSeat)
        gSeat = static_cast<wl_seat*>(wl_registry_bind(registry, id, &wl_seat_interface, 1));
    else if (!std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name))
        gManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, id, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {global, globalRemove};

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: no Wayland compositor\n");
        return 2;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!gManager) {
        std::fprintf(stderr, "virtual_pointer: the compositor makes no virtual pointers\n");
        return 2;
    }
    zwlr_virtual_pointer_manager_v1_create_virtual_pointer(gManager, gSeat);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    // Nothing to read but the end of the connection.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
