// Synthetic clicks through the X server (XTEST) and the time until the started program's
// main() runs, as the recorder stamps it (CLOCK_MONOTONIC).
//   click_bench_clicker COUNT NAME:X:Y:RECORD_FILE ...
// The targets are clicked by turns, COUNT times each; per target it prints the median and
// the 10th and 90th percentile of press-release-to-main, in milliseconds.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

struct Target {
    std::string name;
    int x = 0, y = 0;
    std::string record;
    int watch = -1;
    std::vector<double> latencies;
    int missed = 0;
};

int64_t now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The server has handled everything sent so far once this round trip returns.
void sync(xcb_connection_t* c) {
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void fake(xcb_connection_t* c, uint8_t type, uint8_t detail, int x = 0, int y = 0) {
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, int16_t(x), int16_t(y), 0);
}

std::string readAll(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

size_t lines(const std::string& path) {
    const std::string text = readAll(path);
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// time_ns of the last complete record.
int64_t lastStamp(const std::string& path) {
    const std::string text = readAll(path);
    const size_t end = text.rfind('\n');
    if (end == std::string::npos)
        return -1;
    const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    const std::string line = text.substr(start == std::string::npos ? 0 : start + 1);
    const size_t at = line.find("\"time_ns\":");
    return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + 10);
}

// Waits for the record file to grow past count lines (inotify, no polling loop).
bool waitForLine(int inotify, const std::string& path, size_t count, int timeoutMs) {
    const int64_t deadline = now() + int64_t(timeoutMs) * 1000000;
    while (lines(path) <= count) {
        const int left = int((deadline - now()) / 1000000);
        if (left <= 0)
            return false;
        pollfd p{inotify, POLLIN, 0};
        if (::poll(&p, 1, left) > 0) {
            char buffer[4096];
            [[maybe_unused]] ssize_t n = ::read(inotify, buffer, sizeof buffer);
        }
    }
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t lo = size_t(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s COUNT NAME:X:Y:RECORD ...\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const int inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    std::vector<Target> targets;
    for (int i = 2; i < argc; ++i) {
        Target t;
        char name[64], record[4096];
        if (std::sscanf(argv[i], "%63[^:]:%d:%d:%4095s", name, &t.x, &t.y, record) != 4) {
            std::fprintf(stderr, "bad target %s\n", argv[i]);
            return 2;
        }
        t.name = name;
        t.record = record;
        close(open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        t.watch = inotify_add_watch(inotify, record, IN_MODIFY | IN_CLOSE_WRITE);
        targets.push_back(t);
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    for (int round = 0; round < count; ++round) {
        for (Target& t : targets) {
            // Alternate spots 12 pixels apart: two quick clicks on one spot are a double click.
            const int x = t.x + (round % 2 ? 6 : -6);
            xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x),
                                int16_t(t.y), 0);
            fake(c, XCB_BUTTON_PRESS, 1);
            sync(c);
            usleep(20000); // a hand's press lasts longer than no time at all
            const size_t before = lines(t.record);
            const int64_t t0 = now();
            fake(c, XCB_BUTTON_RELEASE, 1);
            xcb_flush(c);
            if (waitForLine(inotify, t.record, before, 5000)) {
                const int64_t stamp = lastStamp(t.record);
                t.latencies.push_back(double(stamp - t0) / 1e6);
            } else {
                ++t.missed;
            }
            usleep(30000);
        }
    }
    for (const Target& t : targets)
        std::printf("%-8s median %6.3f ms   p10 %6.3f   p90 %6.3f   (%zu clicks, %d missed)\n",
                    t.name.c_str(), percentile(t.latencies, 0.5), percentile(t.latencies, 0.1),
                    percentile(t.latencies, 0.9), t.latencies.size(), t.missed);
    xcb_disconnect(c);
    return 0;
}
