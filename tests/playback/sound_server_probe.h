// What the PulseAudio server says about this process's playback stream.
#pragma once

#include "test_files.h"

#include <string>
#include <unistd.h>

namespace testing_support {

// The `pactl list sink-inputs` entry of this process's stream named "Playback"; empty when the
// server has none (other programs, or other players, may have streams of their own).
inline std::string ourPlaybackStream() {
    const std::string all = commandOutput("LC_ALL=C pactl list sink-inputs").value_or("");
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
