// Gives a headless compositor's seat a pointer device, so that its clients get pointer
// events from the compositor's own cursor commands (swaymsg seat seat0 cursor ...). Runs
// until killed; prints "ready" once the device exists. Lines "move DX DY" on its standard
// input move the pointer by that much as the device itself would, which the compositor's
// commands do not do while a button is held (a drag).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <time.h>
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
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(gManager, gSeat);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    char line[256];
    size_t used = 0;
    for (;;) {
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0)
            continue;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && wl_display_dispatch(display) < 0)
            return 0;
        if (!(fds[1].revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t n = read(STDIN_FILENO, line + used, sizeof line - 1 - used);
        if (n <= 0) {
            fds[1].fd = -1; // the input ended: the device stays
            continue;
        }
        used += size_t(n);
        line[used] = 0;
        while (char* end = std::strchr(line, '\n')) {
            *end = 0;
            double dx = 0, dy = 0;
            if (std::sscanf(line, "move %lf %lf", &dx, &dy) == 2) {
                timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                const auto ms = uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1000000);
                zwlr_virtual_pointer_v1_motion(pointer, ms, wl_fixed_from_double(dx),
                                               wl_fixed_from_double(dy));
                zwlr_virtual_pointer_v1_frame(pointer);
            }
            const size_t rest = used - size_t(end + 1 - line);
            std::memmove(line, end + 1, rest);
            used = rest;
            line[used] = 0;
        }
        if (used == sizeof line - 1)
            used = 0; // a line too long for a command is no command
    }
}
