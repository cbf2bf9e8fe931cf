// What the PulseAudio server says about this process's playback stream.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

namespace testing_support {

inline std::string commandOutput(const std::string &command) {
    std::string out;
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

// The `pactl list sink-inputs` entry of this process's stream named "Playback"; empty when the
// server has none (other programs, or other players, may have streams of their own).
inline std::string ourPlaybackStream() {
    const std::string all = commandOutput("LC_ALL=C pactl list sink-inputs");
    const std::string pid = "application.process.id = \"" + std::to_string(getpid()) + "\"";
    for (size_t start = all.find("Sink Input #"); start != std::string::npos;) {
        const size_t next = all.find("Sink Input #", start + 1);
        const std::string entry = all.substr(start, next - start);
        if (entry.find(pid) != std::string::npos &&
            entry.find("media.name = \"Playback\"") != std::string::npos) {
            return entry;
        }
        start = next;
    }
    return {};
}

} // namespace testing_support
