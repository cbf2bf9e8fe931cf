// Shared by the real-time playback measurements: the process's CPU time from /proc, bringing the
// engine up on a real-time output, and starting a file playing.
#pragma once

#include "api/engine_stats.h"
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

// Plays `path` looping on a free channel with the stereo image kept at volume 128, as the player
// starts a stream. Returns the channel, or -1 with a message.
inline int playLooping(const char *path) {
    FSOUND_STREAM *stream = FSOUND_Stream_Open(path, FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0);
    if (!stream) {
        std::fprintf(stderr, "cannot open %s: error %d\n", path, FSOUND_GetError());
        return -1;
    }
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    FSOUND_SetPan(channel, FSOUND_STEREOPAN);
    FSOUND_SetVolume(channel, 128);
    return channel;
}

} // namespace playback_bench
