// The sound server's default sink as pactl sees it, for tests against the real mixer and for tests
// that run the whole program (it reads and sets the main volume when it activates).
#pragma once

#include "file_lock.h"
#include "test_files.h"

#include <optional>
#include <regex>
#include <string>

namespace testing_support {

inline bool soundServerAnswers() {
    return run("pactl info");
}

// The raw volume of the default sink's first channel (65536 is 100 %).
inline std::optional<long> defaultSinkVolume() {
    const auto text = commandOutput("pactl get-sink-volume @DEFAULT_SINK@");
    if (!text) return std::nullopt;
    std::smatch match;
    if (!std::regex_search(*text, match, std::regex(R"((\d+) /)"))) return std::nullopt;
    return std::stol(match[1]);
}

inline bool setDefaultSinkVolume(long raw) {
    return run("pactl set-sink-volume @DEFAULT_SINK@ " + std::to_string(raw));
}

// The sink's volume is shared by every test program that ctest runs side by side: a test that
// sets or checks it holds this lock for its whole run.
class SinkLock : public FileLock {
  public:
    SinkLock() : FileLock("/tmp/velmorinth-sink-volume.lock") {}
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

} // namespace testing_support
