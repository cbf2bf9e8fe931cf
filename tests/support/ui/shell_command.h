// Runs a command through the shell, for tests that drive the machine's real services (the sound
// server, the X display and its window manager).
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace testing_support {

// What the command printed on its standard output, or nothing when it could not run or failed.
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

} // namespace testing_support
