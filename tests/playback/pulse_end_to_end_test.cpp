// End to end through the real default output: the engine plays a tone file on the system's sound
// server (a PulseAudio null sink in CI), parecord records the sink's monitor, and the tone must be
// in the recording. Skipped only when no PulseAudio server answers.
#include "api/engine_stats.h"
#include "fmod.h"
#include "monitor_recording.h"
#include "offline_engine.h"
#include "private_sound_server.h"
#include "sound_server_probe.h"
#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace testing_support;

namespace {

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

TEST(PulseAudioEndToEnd, TheDeviceGetsALoudBoostedToneLimitedNotClipped) {
    // A -6 dBFS tone through an equaliser band at +15 dB peaks at 2.8 in the mix. Clipped, a
    // third of it would come back as odd harmonics; the limiter keeps it a clean tone. On a
    // server of its own: the shared one mixes in whatever other tests play meanwhile, and their
    // tones on top of ours would clip in the sink.
    if (!run("command -v pulseaudio")) GTEST_SKIP() << "needs pulseaudio";
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    TempDir dir;
    const std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(run("sox -n -r 44100 -c 2 -b 16 " + tone + " synth 4 sine 1000 vol 0.5"));
    const std::string recorded = dir.file("monitor.raw");

    FSOUND_Close();
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
    ASSERT_TRUE(FSOUND_Init(44100, 128, 6)) << "error " << FSOUND_GetError();
    const int band = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_PARAMEQ);
    ASSERT_GE(band, 0);
    ASSERT_TRUE(FSOUND_FX_SetParamEQ(band, 1000, 12, 15));
    FSOUND_STREAM *stream = FSOUND_Stream_Open(tone.c_str(), FSOUND_NORMAL, 0, 0);
    ASSERT_NE(stream, nullptr) << "error " << FSOUND_GetError();
    MonitorRecording recording(recorded);
    ASSERT_TRUE(recording.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the recorder connects
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    recording.stop();
    FSOUND_Close();

    expectToneRecorded(recorded, 1000);
    const auto left = channel(readFloats(recorded), 0);
    constexpr size_t kWindow = 4096;
    struct Measured {
        double fundamental, third;
    };
    std::vector<Measured> windows;
    double loudest = 0;
    for (size_t start = 0; start + kWindow <= left.size(); start += kWindow / 4) {
        const auto window = std::span<const float>(left).subspan(start, kWindow);
        const double a = toneAmplitude(window, Hz(1000), SampleRate(kRecordingRate));
        windows.push_back({a, toneAmplitude(window, Hz(3000), SampleRate(kRecordingRate))});
        loudest = std::max(loudest, a);
    }
    // Clipping shows in every window of the steady tone; a dropout of a loaded machine's recorder
    // spreads a click over one or two. The median of the steady windows tells the two apart.
    std::vector<double> ratios;
    for (const Measured &m : windows)
        if (m.fundamental > loudest * 0.9) ratios.push_back(m.third / m.fundamental);
    ASSERT_GE(ratios.size(), 20u) << "the steady tone was recorded";
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    EXPECT_LT(ratios[ratios.size() / 2], 0.01) << "the third harmonic of a clipped tone";
}

} // namespace
