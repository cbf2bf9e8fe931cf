// End to end through the real default output: the engine plays a tone file on the system's sound
// server (a PulseAudio null sink in CI), parecord records the sink's monitor, and the tone must be
// in the recording. Skipped only when no PulseAudio server answers.
#include "api/engine_stats.h"
#include "fmod.h"
#include "levels.h"
#include "offline_engine.h"
#include "sound_server_probe.h"
#include "temp_dir.h"
#include "test_files.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

using namespace testing_support;

namespace {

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

std::vector<float> readFloats(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// The tone must dominate some stretch of the recording.
void expectToneRecorded(const std::string &recorded, double hz) {
    const auto samples = readFloats(recorded);
    // Underruns on a loaded machine may leave gaps; the tone must fill some stretch of ~93 ms.
    constexpr size_t kWindow = 4096;
    ASSERT_GT(samples.size(), kWindow * 2) << "the recorder captured almost nothing";
    const auto left = channel(samples, 0);
    size_t best = 0;
    double bestAmplitude = 0;
    for (size_t start = 0; start + kWindow <= left.size(); start += kWindow / 4) {
        const double a = toneAmplitude(std::span<const float>(left).subspan(start, kWindow), Hz(hz),
                                       SampleRate(kRate));
        if (a > bestAmplitude) {
            bestAmplitude = a;
            best = start;
        }
    }
    const std::vector<float> clearest(left.begin() + best, left.begin() + best + kWindow);
    // Narrow enough that another test's tone on the same sink (tests may run side by side) is not
    // taken for this one.
    EXPECT_NEAR(strongestTone(clearest, Hz(hz - 150), Hz(hz + 150), Hz(5), SampleRate(kRate)), hz,
                10);
    // The sink's own volume belongs to the user (and to other tests), so the level is not checked;
    // the tone must dominate the recording (other programs may share the sink).
    EXPECT_GT(bestAmplitude, 0.02);
    EXPECT_GT(bestAmplitude / (rms(clearest) * std::sqrt(2.0)), 0.5);
}

TEST(PulseAudioEndToEnd, DefaultOutputPlaysTheFilesToneIntoTheSinkMonitor) {
    if (!run("pactl info")) GTEST_SKIP() << "no PulseAudio server answers";
    TempDir dir;
    const std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(run("sox -n -r 44100 -c 2 -b 16 " + tone + " synth 6 sine 880 vol 0.5"));
    const std::string recorded = dir.file("monitor.raw");

    FSOUND_Close();
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
    ASSERT_TRUE(FSOUND_SetBufferSize(250));
    ASSERT_TRUE(FSOUND_Init(44100, 128, 6)) << "error " << FSOUND_GetError();
    FSOUND_STREAM *stream = FSOUND_Stream_Open(tone.c_str(), FSOUND_NORMAL, 0, 0);
    ASSERT_NE(stream, nullptr) << "error " << FSOUND_GetError();
    MonitorRecording recording(recorded);
    ASSERT_TRUE(recording.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the recorder connects
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_GE(channel, 0);
    FSOUND_SetPan(channel, FSOUND_STEREOPAN);
    FSOUND_SetVolume(channel, 255);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Straight to the server as its own client, not through another library's stream.
    const std::string entry = ourPlaybackStream();
    EXPECT_NE(entry.find("application.name = \"Velmorinth\""), std::string::npos) << entry;
    EXPECT_NE(entry.find("Corked: no"), std::string::npos) << entry;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    recording.stop();
    std::printf("output latency %d ms, underruns %llu\n", VELMORINTH_GetOutputLatencyMs(),
                VELMORINTH_GetUnderrunCount());
    FSOUND_Close();

    expectToneRecorded(recorded, 880);
}

// Polls the server (the output checks for idleness twice a second) until our stream's corked
// state is `corked`; false when it never got there.
bool waitForCorked(bool corked) {
    const std::string wanted = corked ? "Corked: yes" : "Corked: no";
    for (int i = 0; i < 100; ++i) {
        if (ourPlaybackStream().find(wanted) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(PulseAudioEndToEnd, QuietOutputRestsAndWakesForTheNextStream) {
    if (!run("pactl info")) GTEST_SKIP() << "no PulseAudio server answers";
    TempDir dir;
    const std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(run("sox -n -r 44100 -c 2 -b 16 " + tone + " synth 2 sine 660 vol 0.5"));
    const std::string recorded = dir.file("monitor.raw");

    FSOUND_Close();
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
    ASSERT_TRUE(FSOUND_SetBufferSize(250));
    ASSERT_TRUE(FSOUND_Init(44100, 128, 6)) << "error " << FSOUND_GetError();
    EXPECT_TRUE(waitForCorked(true)) << "nothing plays, yet the stream keeps running";

    FSOUND_STREAM *stream = FSOUND_Stream_Open(tone.c_str(), FSOUND_NORMAL, 0, 0);
    ASSERT_NE(stream, nullptr) << "error " << FSOUND_GetError();
    MonitorRecording recording(recorded);
    ASSERT_TRUE(recording.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the recorder connects
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_TRUE(waitForCorked(false)) << "starting a stream did not wake the output";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    recording.stop();
    // The tone ends with its file: the stream rests again.
    EXPECT_TRUE(waitForCorked(true));
    FSOUND_Close();
    expectToneRecorded(recorded, 660);
}

} // namespace
