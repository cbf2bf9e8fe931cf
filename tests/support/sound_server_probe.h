// What the PulseAudio server says about a process's playback stream (this process's by default).
#pragma once

#include "test_files.h"

#include <regex>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

// The `pactl list sink-inputs` entry of the stream named "Playback" of process `pid` (this one by
// default); empty when the server has none (other programs, or other players, may have streams
// of their own).
inline std::string ourPlaybackStream(pid_t pid = getpid()) {
    const std::string all = commandOutput("LC_ALL=C pactl list sink-inputs").value_or("");
    const std::string owner = "application.process.id = \"" + std::to_string(pid) + "\"";
    for (size_t start = all.find("Sink Input #"); start != std::string::npos;) {
        const size_t next = all.find("Sink Input #", start + 1);
        const std::string entry = all.substr(start, next - start);
        if (entry.find(owner) != std::string::npos &&
            entry.find("media.name = \"Playback\"") != std::string::npos) {
            return entry;
        }
        start = next;
    }
    return {};
}

// The raw volume of each channel of that stream (65536 is 100 %); empty without the stream.
inline std::vector<long> ourStreamVolumes(pid_t pid = getpid()) {
    const std::string entry = ourPlaybackStream(pid);
    std::vector<long> volumes;
    std::smatch line;
    if (!std::regex_search(entry, line, std::regex(R"(\n\s*Volume:([^\n]*))"))) return volumes;
    const std::string text = line[1];
    const std::regex channel(R"(:\s*(\d+) /)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), channel);
         it != std::sregex_iterator(); ++it) {
        volumes.push_back(std::stol((*it)[1]));
    }
    return volumes;
}

// That stream's index in the server (its sink input), or -1.
inline long ourStreamIndex(pid_t pid = getpid()) {
    std::smatch match;
    const std::string entry = ourPlaybackStream(pid);
    if (!std::regex_search(entry, match, std::regex(R"(Sink Input #(\d+))"))) return -1;
    return std::stol(match[1]);
}

// How much of that stream the server holds queued, in milliseconds ("Buffer Latency"), or -1.
inline long ourStreamQueueMs(pid_t pid = getpid()) {
    std::smatch match;
    const std::string entry = ourPlaybackStream(pid);
    if (!std::regex_search(entry, match, std::regex(R"(Buffer Latency:\s*(\d+) usec)"))) return -1;
    return std::stol(match[1]) / 1000;
}

} // namespace testing_support
