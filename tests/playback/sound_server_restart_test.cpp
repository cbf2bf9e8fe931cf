// The real-time outputs against a sound server that goes away during playback (killed, as in a
// crash) and comes back at the same address: the output notices, connects again by itself, and the
// sound is on the new server's sink within 3 s, at the volume the stream had. Each test runs a
// server of its own, so killing it disturbs no other test.
#include "fmod.h"
#include "monitor_recording.h"
#include "offline_engine.h"
#include "output/audio_output.h"
#include "private_sound_server.h"
#include "scoped_environment.h"
#include "sound_server_probe.h"
#include "synthetic_sources.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

bool soundServerToolsPresent() {
    return run("command -v pulseaudio") && run("command -v parecord");
}

// Ends the engine before the test's server goes (a failed assertion included).
struct EngineClosed {
    ~EngineClosed() { FSOUND_Close(); }
};

TEST(SoundServerRestart, PlaybackGoesOnOnTheRestartedServerAtTheStreamsVolume) {
    if (!soundServerToolsPresent()) GTEST_SKIP() << "needs pulseaudio and parecord";
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    SyntheticSources sources;
    EngineClosed closed;
    FSOUND_Close();
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0)) << "error " << FSOUND_GetError();
    FSOUND_STREAM *stream =
        FSOUND_Stream_Open("sine:880:44100:441000", FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);

    // The program sets a volume, then the desktop changes it: the newer one is the stream's.
    ASSERT_TRUE(FSOUND_SetOutputVolume(40000, 20000));
    const long index = ourStreamIndex();
    ASSERT_GE(index, 0);
    ASSERT_TRUE(run("pactl set-sink-input-volume " + std::to_string(index) + " 45000 60000"));
    ASSERT_EQ(ourStreamVolumes(), (std::vector<long>{45000, 60000}));
    std::this_thread::sleep_for(500ms); // the server's change event reaches the engine

    server.kill();
    // Meanwhile the volume calls fail at once instead of hanging, and what they try to set is not
    // kept for later.
    const auto gone = std::chrono::steady_clock::now();
    unsigned short left = 0, right = 0;
    EXPECT_FALSE(FSOUND_GetOutputVolume(&left, &right));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INIT);
    EXPECT_FALSE(FSOUND_SetOutputVolume(1000, 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - gone, 2s);
    std::this_thread::sleep_for(1s); // the engine keeps looking for a server

    ASSERT_TRUE(server.start());
    expectToneWithinThreeSeconds(std::chrono::steady_clock::now(), 880, 1);
    EXPECT_EQ(ourStreamVolumes(), (std::vector<long>{45000, 60000}));
    ASSERT_TRUE(FSOUND_GetOutputVolume(&left, &right));
    EXPECT_NEAR(left, 45000 * 65535.0 / 65536, 1);
    EXPECT_NEAR(right, 60000 * 65535.0 / 65536, 1);
}

TEST(SoundServerRestart, AHungServerCostsOneBoundedWaitNotOnePerCall) {
    if (!soundServerToolsPresent()) GTEST_SKIP() << "needs pulseaudio and parecord";
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    EngineClosed closed;
    FSOUND_Close();
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0)) << "error " << FSOUND_GetError();
    unsigned short left = 0, right = 0;
    ASSERT_TRUE(FSOUND_GetOutputVolume(&left, &right));

    server.freeze();
    const auto frozen = std::chrono::steady_clock::now();
    // Each of these would wait its full time limit without the shortcut: five of them, about 2.5 s.
    EXPECT_FALSE(FSOUND_GetOutputVolume(&left, &right));
    EXPECT_FALSE(FSOUND_SetOutputVolume(20000, 30000));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(FSOUND_GetOutputVolume(&left, &right));
    EXPECT_LT(std::chrono::steady_clock::now() - frozen, 2s);
    server.thaw();

    // Once the server catches up it answers again, and the volume sent meanwhile took effect.
    EXPECT_TRUE(eventually([&] { return FSOUND_GetOutputVolume(&left, &right) != 0; }));
    EXPECT_EQ(ourStreamVolumes(), (std::vector<long>{20000, 30000}));
}

// Plays a sine on both sides, as an engine would.
class ToneSink final : public engine::AudioSink {
  public:
    explicit ToneSink(double hz) : step_(2 * std::numbers::pi * hz / kRate) {}
    void renderAudio(float *stereo, int frames) noexcept override {
        for (int i = 0; i < frames; ++i) {
            const auto v = static_cast<float>(0.5 * std::sin(phase_));
            stereo[2 * i] = stereo[2 * i + 1] = v;
            phase_ = std::fmod(phase_ + step_, 2 * std::numbers::pi);
        }
    }

  private:
    double step_;
    double phase_ = 0;
};

TEST(SoundServerRestart, SdlOutputReopensItsDeviceWhenTheServerIsBack) {
    if (!soundServerToolsPresent()) GTEST_SKIP() << "needs pulseaudio and parecord";
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    ScopedEnvironment environment;
    // SDL reaching the sound card through the server: its device goes away with the server.
    environment.set("SDL_AUDIODRIVER", "pulseaudio");
    ToneSink tone(660);
    auto output = engine::openSdlOutput(tone, kRate, 250);
    ASSERT_NE(output, nullptr);

    server.kill();
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(server.start());
    expectToneWithinThreeSeconds(std::chrono::steady_clock::now(), 660, 0);
    output.reset();
}

} // namespace
