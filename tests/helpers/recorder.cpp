// A program for tests to start: it records how it was started, then exits.
//
// Where: the file named by $QXBAR_RECORD. One record is appended per run, as one line of
// JSON written with a single write() (records of concurrent runs do not interleave). When
// $QXBAR_RECORD names a directory, each run writes <dir>/<pid>.json instead. Without
// $QXBAR_RECORD, a first argument "--record=PATH" names the file (it is recorded too).
//
// A record: {"time_ns": CLOCK_MONOTONIC at the start of main, "pid", "ppid", "sid",
// "argv": [...], "cwd", "env": {"DESKTOP_STARTUP_ID": value or null, and every variable
// named in $QXBAR_RECORD_ENV (comma-separated)}, "fds": [open descriptors], "stdin": what
// fd 0 is, "sigign": the ignored-signal mask from /proc/self/status}.
//
// Behaviour on request: $QXBAR_RECORD_EXIT is the exit status (default 0);
// $QXBAR_RECORD_STAY_MS keeps the process alive that long after recording.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string jsonString(const char* text) {
    if (!text)
        return "null";
    std::string out = "\"";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char c = *p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += char(c); // UTF-8 passes through as it is
        }
    }
    return out + "\"";
}

std::string openDescriptors(int exclude) {
    std::string out = "[";
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return "[]";
    bool first = true;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi(entry->d_name);
        if (fd == ::dirfd(dir) || fd == exclude)
            continue;
        out += first ? "" : ",";
        out += std::to_string(fd);
        first = false;
    }
    ::closedir(dir);
    return out + "]";
}

std::string link(const char* path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path, buffer, sizeof buffer - 1);
    if (n < 0)
        return std::string();
    buffer[n] = 0;
    return buffer;
}

std::string statusField(const char* name) {
    FILE* f = std::fopen("/proc/self/status", "re");
    if (!f)
        return std::string();
    char line[512];
    std::string value;
    const size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            const char* v = line + length + 1;
            while (*v == ' ' || *v == '\t')
                ++v;
            value.assign(v, std::strcspn(v, "\n"));
            break;
        }
    }
    std::fclose(f);
    return value;
}

std::string environment() {
    std::string out = "{\"DESKTOP_STARTUP_ID\":" + jsonString(std::getenv("DESKTOP_STARTUP_ID"));
    const char* names = std::getenv("QXBAR_RECORD_ENV");
    std::string list = names ? names : "";
    size_t start = 0;
    while (start <= list.size() && !list.empty()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string name = list.substr(start, end - start);
        if (!name.empty() && name != "DESKTOP_STARTUP_ID")
            out += "," + jsonString(name.c_str()) + ":" + jsonString(std::getenv(name.c_str()));
        start = end + 1;
    }
    return out + "}";
}

} // namespace

int main(int argc, char** argv) {
    timespec started;
    ::clock_gettime(CLOCK_MONOTONIC, &started); // first: benchmarks measure up to here

    std::string target = std::getenv("QXBAR_RECORD") ? std::getenv("QXBAR_RECORD") : "";
    if (target.empty() && argc > 1 && std::strncmp(argv[1], "--record=", 9) == 0)
        target = argv[1] + 9;
    if (target.empty()) {
        std::fprintf(stderr, "recorder: set QXBAR_RECORD or pass --record=PATH\n");
        return 2;
    }
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        target += "/" + std::to_string(::getpid()) + ".json";

    // Listed before the record file is opened, so that it is not among them.
    const std::string fds = openDescriptors(-1);
    char cwd[4096] = {};
    const bool haveCwd = ::getcwd(cwd, sizeof cwd) != nullptr;

    std::string record =
        "{\"time_ns\":" + std::to_string(started.tv_sec * 1000000000LL + started.tv_nsec);
    record += ",\"pid\":" + std::to_string(::getpid());
    record += ",\"ppid\":" + std::to_string(::getppid());
    record += ",\"sid\":" + std::to_string(::getsid(0));
    record += ",\"argv\":[";
    for (int i = 0; i < argc; ++i)
        record += (i ? "," : "") + jsonString(argv[i]);
    record += "],\"cwd\":" + jsonString(haveCwd ? cwd : nullptr);
    record += ",\"env\":" + environment();
    record += ",\"fds\":" + fds;
    record += ",\"stdin\":" + jsonString(link("/proc/self/fd/0").c_str());
    record += ",\"sigign\":" + jsonString(statusField("SigIgn").c_str());
    record += "}\n";

    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) {
        std::fprintf(stderr, "recorder: %s: %s\n", target.c_str(), std::strerror(errno));
        return 2;
    }
    const ssize_t written = ::write(out, record.data(), record.size());
    ::close(out);
    if (written != ssize_t(record.size()))
        return 2;

    if (const char* stay = std::getenv("QXBAR_RECORD_STAY_MS")) {
        const long ms = std::atol(stay);
        timespec pause{ms / 1000, (ms % 1000) * 1000000L};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
    const char* status = std::getenv("QXBAR_RECORD_EXIT");
    return status ? std::atoi(status) : 0;
}
