// Recording what a PulseAudio server plays: parecord on the default sink's monitor, and the check
// that a tone dominates some stretch of the recording.
#pragma once

#include "levels.h"
#include "temp_dir.h"
#include "test_files.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <span>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace testing_support {

inline constexpr int kRecordingRate = 44100;

// parecord writing raw stereo float at 44.1 kHz from the default sink's monitor, until stopped.
class MonitorRecording {
  public:
    explicit MonitorRecording(const std::string &path) {
        std::vector<std::string> args = {"parecord",
                                         "--device=@DEFAULT_MONITOR@",
                                         "--raw",
                                         "--format=float32le",
                                         "--rate=" + std::to_string(kRecordingRate),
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

// The tone must dominate some stretch of ~93 ms of the recording's channel `which` (0 left, 1
// right): underruns on a loaded machine may leave gaps elsewhere.
inline void expectToneRecorded(const std::string &recorded, double hz, int which = 0) {
    const auto samples = readFloats(recorded);
    constexpr size_t kWindow = 4096;
    ASSERT_GT(samples.size(), kWindow * 2) << "the recorder captured almost nothing";
    const auto side = channel(samples, which);
    const SampleRate rate(kRecordingRate);
    size_t best = 0;
    double bestAmplitude = 0;
    for (size_t start = 0; start + kWindow <= side.size(); start += kWindow / 4) {
        const double a =
            toneAmplitude(std::span<const float>(side).subspan(start, kWindow), Hz(hz), rate);
        if (a > bestAmplitude) {
            bestAmplitude = a;
            best = start;
        }
    }
    const std::vector<float> clearest(side.begin() + best, side.begin() + best + kWindow);
    // Narrow enough that another test's tone on the same sink (tests may run side by side) is not
    // taken for this one.
    EXPECT_NEAR(strongestTone(clearest, Hz(hz - 150), Hz(hz + 150), Hz(5), rate), hz, 10);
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

} // namespace testing_support
