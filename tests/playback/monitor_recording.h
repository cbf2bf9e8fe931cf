// Recording what a PulseAudio server plays: parecord on the default sink's monitor, and the check
// that a tone dominates some stretch of the recording.
#pragma once

#include "audio_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace audio_test {

// parecord writing raw stereo float at 44.1 kHz from the default sink's monitor, until stopped.
class MonitorRecording {
  public:
    explicit MonitorRecording(const std::string &path) {
        std::vector<std::string> args = {"parecord",
                                         "--device=@DEFAULT_MONITOR@",
                                         "--raw",
                                         "--format=float32le",
                                         "--rate=44100",
                                         "--channels=2",
                                         "--latency-msec=20",
                                         path};
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "parecord", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~MonitorRecording() { stop(); }
    MonitorRecording(const MonitorRecording &) = delete;
    MonitorRecording &operator=(const MonitorRecording &) = delete;
    bool started() const { return pid_ > 0; }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGINT);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

inline std::vector<float> readFloats(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// The tone must dominate some stretch of ~93 ms of the recording's channel `which` (0 left, 1
// right): underruns on a loaded machine may leave gaps elsewhere.
inline void expectToneRecorded(const std::string &recorded, double hz, int which = 0) {
    const auto samples = readFloats(recorded);
    constexpr size_t kWindow = 4096;
    ASSERT_GT(samples.size(), kWindow * 2) << "the recorder captured almost nothing";
    const auto channel = side(samples, which);
    size_t best = 0;
    double bestAmplitude = 0;
    for (size_t start = 0; start + kWindow <= channel.size(); start += kWindow / 4) {
        const double a =
            toneAmplitude({channel.begin() + start, channel.begin() + start + kWindow}, hz);
        if (a > bestAmplitude) {
            bestAmplitude = a;
            best = start;
        }
    }
    const std::vector<float> clearest(channel.begin() + best, channel.begin() + best + kWindow);
    // Narrow enough that another test's tone on the same sink (tests may run side by side) is not
    // taken for this one.
    EXPECT_NEAR(strongestTone(clearest, hz - 150, hz + 150, 5), hz, 10);
    // The sink's own volume belongs to the user (and to other tests), so the level is not checked;
    // the tone must dominate the recording (other programs may share the sink).
    EXPECT_GT(bestAmplitude, 0.02);
    EXPECT_GT(bestAmplitude / (rms(clearest) * std::sqrt(2.0)), 0.5);
}

// Records the server's sink monitor until 3 s after `since`, and expects the tone in it.
inline void expectToneWithinThreeSeconds(std::chrono::steady_clock::time_point since, double hz,
                                         int which = 0) {
    TempDir dir;
    const std::string recorded = dir.file("monitor.raw");
    MonitorRecording recording(recorded);
    ASSERT_TRUE(recording.started());
    std::this_thread::sleep_until(since + std::chrono::seconds(3));
    recording.stop();
    expectToneRecorded(recorded, hz, which);
}

} // namespace audio_test
