// The start-up's steps with their times, for profiling: QXBAR_STARTUP_TRACE names the moment
// the program was started (CLOCK_MONOTONIC nanoseconds, as bench/map_watch hands it over), or
// is any other text ("1") to count from the first step. Header only: the bench's bare window uses
// it too.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace qxbar {

inline void StartupMark(const char* step) {
    static const char* const origin = std::getenv("QXBAR_STARTUP_TRACE");
    if (!origin)
        return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = now.tv_sec * 1000000000LL + now.tv_nsec;
    static const long long from = [&] {
        char* end = nullptr;
        const long long given = std::strtoll(origin, &end, 10);
        // "1" and the like are no start moment: a start is at most a minute ago.
        const bool moment = end && *end == '\0' && given <= ns && ns - given < 60'000'000'000LL;
        return moment ? given : ns;
    }();
    std::fprintf(stderr, "qxbar: start-up %8.2f ms %s\n", double(ns - from) / 1e6, step);
}

} // namespace qxbar
