// The sound server's default sink as pactl sees it, for tests against the real mixer.
#pragma once

#include "shell_command.h"

#include <fcntl.h>
#include <optional>
#include <regex>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace shell_tests {

using testing_support::runCommand;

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

// The sink's volume is shared by every test program that ctest runs side by side: a test that
// sets or checks it holds this lock for its whole run.
class SinkLock {
  public:
    SinkLock()
        : fd_(::open("/tmp/velmorinth-sink-volume.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~SinkLock() {
        if (fd_ >= 0) ::close(fd_); // releases the lock
    }
    SinkLock(const SinkLock &) = delete;
    SinkLock &operator=(const SinkLock &) = delete;

  private:
    int fd_;
};

// Holds the sink for the test and puts its volume back when the test ends.
class SinkVolumeGuard {
  public:
    SinkVolumeGuard() : saved_(defaultSinkVolume()) {}
    ~SinkVolumeGuard() {
        if (saved_) setDefaultSinkVolume(*saved_);
    }
    SinkVolumeGuard(const SinkVolumeGuard &) = delete;
    SinkVolumeGuard &operator=(const SinkVolumeGuard &) = delete;

  private:
    SinkLock lock_; // first: taken before the volume is saved, released after it is restored
    std::optional<long> saved_;
};

} // namespace shell_tests
