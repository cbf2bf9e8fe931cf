// The sound server's default sink as pactl sees it, for tests against the real mixer.
#pragma once

#include <cstdio>
#include <optional>
#include <regex>
#include <string>

namespace shell_tests {

inline std::optional<std::string> runCommand(const std::string &command) {
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[256];
    while (const size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
}

inline bool soundServerAnswers() {
    return runCommand("pactl info").has_value();
}

// The raw volume of the default sink's first channel (65536 is 100 %).
inline std::optional<long> defaultSinkVolume() {
    const auto text = runCommand("pactl get-sink-volume @DEFAULT_SINK@");
    if (!text) return std::nullopt;
    std::smatch match;
    if (!std::regex_search(*text, match, std::regex(R"((\d+) /)"))) return std::nullopt;
    return std::stol(match[1]);
}

inline bool setDefaultSinkVolume(long raw) {
    return runCommand("pactl set-sink-volume @DEFAULT_SINK@ " + std::to_string(raw)).has_value();
}

// Puts the sink's volume back when the test ends.
class SinkVolumeGuard {
  public:
    SinkVolumeGuard() : saved_(defaultSinkVolume()) {}
    ~SinkVolumeGuard() {
        if (saved_) setDefaultSinkVolume(*saved_);
    }
    SinkVolumeGuard(const SinkVolumeGuard &) = delete;
    SinkVolumeGuard &operator=(const SinkVolumeGuard &) = delete;

  private:
    std::optional<long> saved_;
};

} // namespace shell_tests
