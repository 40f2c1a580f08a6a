// Times a screen change: runs a command, then polls the X server until a window's top-left
// corner is at the given place, and prints the milliseconds from the command's start.
// Usage: place_watch WINDOW X Y -- COMMAND...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: place_watch WINDOW X Y -- COMMAND...\n");
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[5], argv + 5);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    for (;;) {
        xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
        const bool there = r && r->dst_x == x && r->dst_y == y;
        std::free(r);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (there) {
            std::printf("%.1f\n", ms);
            return 0;
        }
        if (ms > 5000) {
            std::fprintf(stderr, "place_watch: not at %d,%d after 5 s\n", x, y);
            return 1;
        }
        usleep(200);
    }
}
