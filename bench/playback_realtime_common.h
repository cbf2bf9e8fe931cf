// Shared by the real-time playback measurements: the process's CPU time from /proc, and bringing
// the engine up on a real-time output.
#pragma once

#include "engine_stats.h"
#include "fmod.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace playback_bench {

// User + system CPU seconds of this process, from /proc/self/stat.
inline double processCpuSeconds() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name (which may hold spaces) start after the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Output 2 (the default device) or 0 (no sound, real-time mixing); false with a message on failure.
inline bool startEngine(int output) {
    if (!FSOUND_SetOutput(output) || !FSOUND_SetBufferSize(250) || !FSOUND_Init(44100, 128, 6)) {
        std::fprintf(stderr, "engine start failed: error %d\n", FSOUND_GetError());
        return false;
    }
    return true;
}

} // namespace playback_bench
