// A Wayland server that offers wl_shm and nothing more (no layer shell, no shell at all), as a
// compositor without the layer shell looks to a client that asks for its globals.
//   plain_compositor SOCKET-NAME    (in $XDG_RUNTIME_DIR; prints "ready"; runs until killed)
#include <cstdio>
#include <wayland-server.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_compositor SOCKET-NAME\n");
        return 64;
    }
    wl_display* display = wl_display_create();
    if (!display || wl_display_add_socket(display, argv[1]) != 0) {
        std::fprintf(stderr, "plain_compositor: cannot listen at %s\n", argv[1]);
        return 2;
    }
    wl_display_init_shm(display);
    std::printf("ready\n");
    std::fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
