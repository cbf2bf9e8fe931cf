// The mixer measured on rendered audio, with synthetic sources whose every sample is known: gains,
// pan, resampling, ramps, pauses, looping and restarting.
#include "dsp/peak_limiter.h"
#include "fmod.h"
#include "levels.h"
#include "offline_engine.h"
#include "synthetic_sources.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace {

class MixerRender : public ::testing::Test {
  protected:
    SyntheticSources sources;
    OfflineEngine engine{32, FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX};

    int play(const char *material, unsigned mode = FSOUND_NORMAL) {
        FSOUND_STREAM *stream = FSOUND_Stream_Open(material, mode, 0, 0);
        EXPECT_NE(stream, nullptr) << material;
        return FSOUND_Stream_Play(FSOUND_FREE, stream);
    }
};

TEST_F(MixerRender, FullVolumeWithStereoPanPassesTheSourceThroughBitExact) {
    ASSERT_TRUE(engine.ok);
    const int channel = play("noise:44100:20000");
    ASSERT_GE(channel, 0);
    ASSERT_TRUE(FSOUND_SetPan(channel, FSOUND_STEREOPAN));
    ASSERT_TRUE(FSOUND_SetVolume(channel, 255));
    // Renders kLookAhead frames more than the source holds, because the limiter's look-ahead
    // delays everything by that many frames.
    const auto out = render(20000 + kLookAhead);
    auto expected = makeSynthetic("noise:44100:20000");
    // Holds 40000 floats: the 20000 frames as interleaved stereo, laid out like the rendered
    // output, so the two can be compared sample by sample.
    std::vector<float> source(40000);
    ASSERT_EQ(expected->render(source.data(), 20000), 20000u);
    // The limiter's look-ahead comes first; the source below full scale then passes unchanged.
    for (size_t i = 0; i < 2 * kLookAhead; ++i)
        ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    for (size_t i = 0; i < source.size(); ++i) {
        // Output sample i + 2 * kLookAhead is source sample i: the delay is kLookAhead frames,
        // which is twice that many interleaved samples.
        ASSERT_EQ(out[i + 2 * kLookAhead], source[i]) << "sample " << i;
    }
}

TEST_F(MixerRender, VolumeAndPanGiveTheirGains) {
    ASSERT_TRUE(engine.ok);
    struct Row {
        int volume, pan;
        double left, right; // gain of each side for a mono source
    };
    // Pan 128 of 0..255 sets a quarter-circle angle of 128/255 * pi/2, about 0.788 rad. That gives
    // a left gain of c, about 0.705, and a right gain of s, about 0.709. The volume then scales
    // both sides linearly, for example 51/255 = 0.2 in the last row.
    const double c = std::cos(128.0 / 255.0 * std::numbers::pi / 2);
    const double s = std::sin(128.0 / 255.0 * std::numbers::pi / 2);
    const Row rows[] = {
        {255, FSOUND_STEREOPAN, 1.0, 1.0},
        {128, FSOUND_STEREOPAN, 128 / 255.0, 128 / 255.0},
        {0, FSOUND_STEREOPAN, 0.0, 0.0},
        {255, 0, 1.0, 0.0},
        {255, 255, 0.0, 1.0},
        {255, 128, c, s},
        {51, 128, 0.2 * c, 0.2 * s},
    };
    for (const Row &row : rows) {
        // Each row restarts the engine, so every row begins with fresh channels and no ramp left
        // over from the previous row.
        FSOUND_Close();
        FSOUND_Init(kRate, 8, 0);
        const int channel = play("sine:1000:44100:20000");
        ASSERT_GE(channel, 0);
        ASSERT_TRUE(FSOUND_SetVolume(channel, row.volume));
        ASSERT_TRUE(FSOUND_SetPan(channel, row.pan));
        render(1024); // past the ramp to the new values
        const auto out = render(8192);
        const std::string label =
            "volume " + std::to_string(row.volume) + " pan " + std::to_string(row.pan);
        // The sine source has amplitude 0.5, so dividing the measured amplitude by 0.5 gives the
        // side's gain.
        EXPECT_NEAR(toneAmplitude(testing_support::channel(out, 0), Hz(1000), SampleRate(kRate)) /
                        0.5,
                    row.left, 0.002)
            << label;
        EXPECT_NEAR(toneAmplitude(testing_support::channel(out, 1), Hz(1000), SampleRate(kRate)) /
                        0.5,
                    row.right, 0.002)
            << label;
    }
}

TEST_F(MixerRender, FrequencyChangesPitchBySetRatioAndReadsBack) {
    ASSERT_TRUE(engine.ok);
    struct Row {
        int sourceRate, frequency;
    };
    const Row rows[] = {{44100, 88200}, {44100, 22050},  {22050, 22050},
                        {22050, 33075}, {44100, 132300}, {8000, 11025}};
    for (const Row &row : rows) {
        FSOUND_Close();
        FSOUND_Init(kRate, 8, 0);
        const std::string material = "sine:1000:" + std::to_string(row.sourceRate) + ":400000";
        const int channel = play(material.c_str());
        ASSERT_GE(channel, 0);
        // A freshly played stream reports its source rate. Setting the frequency then changes the
        // playback ratio, not the material.
        EXPECT_EQ(FSOUND_GetFrequency(channel), row.sourceRate)
            << "a fresh stream plays at its rate";
        ASSERT_TRUE(FSOUND_SetFrequency(channel, row.frequency));
        EXPECT_EQ(FSOUND_GetFrequency(channel), row.frequency);
        render(4096);
        const auto out = render(16384);
        const auto left = testing_support::channel(out, 0);
        // Pitch scales by frequency / sourceRate. For example, a 44100 source played at 132300
        // gives 3000 Hz, and an 8000 source at 11025 gives about 1378 Hz.
        const double expectedHz = 1000.0 * row.frequency / row.sourceRate;
        const std::string label = material + " at " + std::to_string(row.frequency) + " Hz";
        // Searches within 10% either side of the expected pitch in 1 Hz steps. It accepts a result
        // within 2 Hz, so a wrong ratio shows up as the wrong strongest tone.
        EXPECT_NEAR(strongestTone(left, Hz(expectedHz * 0.9), Hz(expectedHz * 1.1), Hz(1.0),
                                  SampleRate(kRate)),
                    expectedHz, 2.0)
            << label;
        // Resampling must not change the level: the tone keeps its amplitude of 0.5 at every
        // ratio.
        EXPECT_NEAR(toneAmplitude(left, Hz(expectedHz), SampleRate(kRate)), 0.5, 0.01) << label;
    }
}

TEST_F(MixerRender, SlowestFrequenciesStillPlayAtTheirRatio) {
    ASSERT_TRUE(engine.ok);
    // 100 Hz on a 44.1 kHz mix is slower than the resampler alone can go.
    for (int frequency : {100, 150, 250}) {
        FSOUND_Close();
        FSOUND_Init(kRate, 8, 0);
        const int channel = play("sine:8000:44100:400000");
        ASSERT_TRUE(FSOUND_SetFrequency(channel, frequency));
        render(8192);
        // Three seconds are rendered because the expected tones are very low: 8000 * 100 / 44100
        // is about 18.1 Hz. The search then steps in 0.05 Hz.
        const auto left = testing_support::channel(render(kRate * 3), 0);
        const double expectedHz = 8000.0 * frequency / kRate;
        EXPECT_NEAR(strongestTone(left, Hz(expectedHz * 0.8), Hz(expectedHz * 1.2), Hz(0.05),
                                  SampleRate(kRate)),
                    expectedHz, 0.2)
            << frequency << " Hz";
        EXPECT_GT(toneAmplitude(left, Hz(expectedHz), SampleRate(kRate)), 0.3)
            << frequency << " Hz";
    }
    // Crossing the resampler's limit both ways keeps the sound going.
    const int channel = play("sine:8000:44100:400000");
    // Goes 300 -> 120 -> 300, which crosses the resampler's limit down and then up. It ends at the
    // source's own rate, so the 8000 Hz tone must come back at its full 0.5.
    for (int frequency : {300, 120, 300, 44100}) {
        ASSERT_TRUE(FSOUND_SetFrequency(channel, frequency));
        render(4096);
    }
    EXPECT_NEAR(
        toneAmplitude(testing_support::channel(render(8192), 0), Hz(8000), SampleRate(kRate)), 0.5,
        0.01);
}

TEST_F(MixerRender, VolumeChangeRampsInsteadOfJumping) {
    ASSERT_TRUE(engine.ok);
    const int channel = play("dc:0.8:44100:100000");
    render(1000);
    ASSERT_TRUE(FSOUND_SetVolume(channel, 0));
    const auto left = testing_support::channel(render(2048), 0);
    // With no step above 0.8/256, the fall from 0.8 to 0 is spread over more than 256 samples.
    EXPECT_LT(largestStep(left), 0.8f / 256) << "a click";
    EXPECT_FLOAT_EQ(left.back(), 0.0f);
    // The first frame of the block is still near 0.8, so the change did not land as a jump at the
    // block start.
    EXPECT_GT(left.front(), 0.7f);
}

TEST_F(MixerRender, SystemPauseFadesOutHoldsThePlaceAndResumes) {
    ASSERT_TRUE(engine.ok);
    play("ramp:44100:100000");
    render(1000);
    ASSERT_TRUE(FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 1));
    // The fade is mixed in the next block and heard one look-ahead later.
    const auto fading = testing_support::channel(render(512 + kLookAhead), 0);
    EXPECT_LT(largestStep(fading), 0.03f) << "pausing clicks";
    EXPECT_NEAR(fading.back(), 0.0f, 1e-6);
    // Exactly zero while paused: the fade ends in true silence, not in a small residue.
    const auto paused = render(4096);
    EXPECT_EQ(rms(paused), 0.0);
    ASSERT_TRUE(FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 0));
    const auto resumed = testing_support::channel(render(1024), 0);
    // Frames 1000..1511 were heard while fading; the material went on from frame 1512.
    EXPECT_EQ(resumed[kLookAhead - 1], 0.0f);
    // The ramp material holds frame / 100000. Frame 600 after the look-ahead therefore carries
    // material frame 1512 + 600, about 0.0211, which shows the paused material did not advance.
    EXPECT_FLOAT_EQ(resumed[600 + kLookAhead], static_cast<float>((1512 + 600) / 100000.0));
    EXPECT_LT(largestStep(resumed), 0.03f) << "resuming clicks";
}

TEST_F(MixerRender, ChannelPauseHoldsOnlyThatChannel) {
    ASSERT_TRUE(engine.ok);
    const int ramp = play("ramp:44100:100000");
    const int dc = play("dc:0.25:44100:100000");
    ASSERT_TRUE(FSOUND_SetPaused(ramp, 1));
    // The ramp is paused before anything is mixed. Its fade-out block therefore uses material
    // frames 0..511.
    render(512 + kLookAhead); // the ramp fades out, heard one look-ahead later
    const auto held = testing_support::channel(render(2048), 0);
    for (float v : held)
        ASSERT_FLOAT_EQ(v, 0.25f);
    ASSERT_TRUE(FSOUND_SetPaused(ramp, 0));
    const auto resumed = testing_support::channel(render(1024), 0);
    // The ramp resumes at material frame 512, so frame 700 reads 0.25 + 1212 / 100000.
    EXPECT_FLOAT_EQ(resumed[700 + kLookAhead], 0.25f + static_cast<float>((512 + 700) / 100000.0));
    // The call succeeding shows that the DC channel still holds its channel after the other
    // channel's pause and resume.
    EXPECT_TRUE(FSOUND_SetVolume(dc, 0));
}

TEST_F(MixerRender, OutputVolumeScalesEachSide) {
    ASSERT_TRUE(engine.ok);
    play("dc:0.5:44100:100000");
    // 65535 / 4 is 16383 in integer division. The right side gets 0.
    ASSERT_TRUE(FSOUND_SetOutputVolume(65535 / 4, 0));
    render(1024);
    const auto out = render(512);
    // Output is interleaved: even indices are left, odd indices are right. Left is 0.5 * 16383 /
    // 65535, about 0.125.
    EXPECT_NEAR(out[100], 0.5 * (16383 / 65535.0), 1e-6);
    EXPECT_EQ(out[101], 0.0f);
}

// Without a sound server's stream volume the output volume is the engine's own, the program's
// setting: it outlives FSOUND_Close, and one set while closed is the next run's.
TEST_F(MixerRender, OutputVolumeOutlivesCloseAndMaySetTheNextRun) {
    ASSERT_TRUE(engine.ok);
    // Each measurement restarts the engine. It renders 1024 frames to get past the ramp and the
    // look-ahead, then returns the next 512.
    const auto restartAndMeasure = [&] {
        FSOUND_Close();
        EXPECT_TRUE(FSOUND_Init(kRate, 32, 0)) << "error " << FSOUND_GetError();
        play("dc:0.5:44100:100000");
        render(1024);
        return render(512);
    };
    ASSERT_TRUE(FSOUND_SetOutputVolume(65535 / 4, 0));
    const auto kept = restartAndMeasure();
    EXPECT_NEAR(kept[100], 0.5 * (16383 / 65535.0), 1e-6);
    EXPECT_EQ(kept[101], 0.0f);

    FSOUND_Close();
    // Set while the engine is closed: left 0, right 32767, to be applied by the next Init.
    ASSERT_TRUE(FSOUND_SetOutputVolume(0, 65535 / 2));
    const auto next = restartAndMeasure();
    EXPECT_EQ(next[100], 0.0f);
    EXPECT_NEAR(next[101], 0.5 * (32767 / 65535.0), 1e-6);
}

TEST_F(MixerRender, ChannelsAddUpAndTheLimiterHoldsTheSumBelowFullScale) {
    ASSERT_TRUE(engine.ok);
    play("dc:0.5:44100:100000");
    play("dc:0.25:44100:100000");
    // 0.5 + 0.25 sums exactly to 0.75 below full scale, with no limiter gain applied.
    EXPECT_EQ(testing_support::channel(render(kLookAhead + 256), 0)[kLookAhead + 10], 0.75f)
        << "the channels add up";
    // 1.25 in the mix: what the device gets, and so what offline rendering gives, holds at the
    // limiter's ceiling.
    play("dc:0.5:44100:100000");
    render(1024);
    // With a sum of 1.25, every sample on both sides settles exactly at the limiter's ceiling once
    // 1024 frames have passed.
    for (float v : render(512))
        ASSERT_NEAR(v, engine::PeakLimiter::kCeiling, 1e-6);
}

TEST_F(MixerRender, LoopingStreamWrapsSeamlessly) {
    ASSERT_TRUE(engine.ok);
    const int channel = play("ramp:44100:1000", FSOUND_NORMAL | FSOUND_LOOP_NORMAL);
    const auto left = testing_support::channel(render(3500 + kLookAhead), 0);
    // A 1000-frame ramp that loops must read (i % 1000) / 1000 at every frame, with no gap at the
    // wrap. For example, frame 2500 reads 0.5.
    for (size_t i = 0; i < 3500; ++i) {
        ASSERT_FLOAT_EQ(left[i + kLookAhead], static_cast<float>((i % 1000) / 1000.0))
            << "frame " << i;
    }
    EXPECT_TRUE(FSOUND_SetVolume(channel, 200)) << "a looping stream keeps its channel";
}

TEST_F(MixerRender, StreamThatEndsFallsSilentAndFreesItsChannel) {
    ASSERT_TRUE(engine.ok);
    const int channel = play("dc:0.5:44100:1000");
    const auto left = testing_support::channel(render(3000), 0);
    // The last material frame is still at full level, and the frame after it is already silent.
    EXPECT_FLOAT_EQ(left[999 + kLookAhead], 0.5f);
    EXPECT_EQ(left[1000 + kLookAhead], 0.0f);
    EXPECT_EQ(rms(std::vector<float>(left.begin() + 1000 + kLookAhead, left.end())), 0.0);
    EXPECT_FALSE(FSOUND_SetVolume(channel, 100));
    // Once the stream has ended, its channel is gone, and calls on it fail with
    // FMOD_ERR_INVALID_PARAM.
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    // The freed number is the one the next play receives.
    EXPECT_EQ(play("dc:0.5:44100:1000"), channel) << "the channel is free again";
}

TEST_F(MixerRender, DecoderThatBreaksDownEndsItsChannelOnly) {
    ASSERT_TRUE(engine.ok);
    const int broken = play("failing:44100:1500", FSOUND_NORMAL | FSOUND_LOOP_NORMAL);
    const int healthy = play("dc:0.25:44100:100000");
    const auto left = testing_support::channel(render(4096), 0);
    // Up to frame 1499 the broken source adds 0.5 to the DC's 0.25. From frame 1500 only the DC
    // remains, even though the broken stream was opened to loop.
    EXPECT_FLOAT_EQ(left[1499 + kLookAhead], 0.75f);
    EXPECT_FLOAT_EQ(left[1500 + kLookAhead], 0.25f);
    EXPECT_FLOAT_EQ(left[4095], 0.25f);
    EXPECT_FALSE(FSOUND_SetVolume(broken, 10)) << "the broken stream's channel is free";
    EXPECT_TRUE(FSOUND_SetVolume(healthy, 10));
}

TEST_F(MixerRender, StopThenPlayStartsAgainFromTheBeginning) {
    ASSERT_TRUE(engine.ok);
    FSOUND_STREAM *stream = FSOUND_Stream_Open("ramp:44100:100000", FSOUND_NORMAL, 0, 0);
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    render(5000);
    ASSERT_TRUE(FSOUND_Stream_Stop(stream));
    // Audio already mixed into the look-ahead still comes out after the stop.
    EXPECT_GT(rms(render(kLookAhead)), 0.0) << "the last look-ahead before the stop";
    EXPECT_EQ(rms(render(512)), 0.0) << "stopped means silent";
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    const auto left = testing_support::channel(render(100 + kLookAhead), 0);
    // Playing again after the stop starts at material frame 0. Frame 50 reads 50 / 100000.
    EXPECT_FLOAT_EQ(left[kLookAhead], 0.0f);
    EXPECT_FLOAT_EQ(left[50 + kLookAhead], 50 / 100000.0f);
    // Playing again while playing restarts too.
    render(3000);
    // Playing a stream that is still playing reuses channel 0 and restarts the material.
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_FLOAT_EQ(testing_support::channel(render(100 + kLookAhead), 0)[50 + kLookAhead],
                    50 / 100000.0f);
}

TEST_F(MixerRender, SongPlaysOnAnInternalChannelAndStopsAndRestarts) {
    ASSERT_TRUE(engine.ok);
    FMUSIC_MODULE *song = FMUSIC_LoadSong("ramp:44100:100000");
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(FMUSIC_PlaySong(song));
    EXPECT_EQ(play("dc:0.5:44100:100000"), 0) << "the song took none of the program's channels";
    // Mutes the DC on channel 0, so only the song is measured.
    FSOUND_SetVolume(0, 0);
    render(1024);
    const auto left = testing_support::channel(render(100), 0);
    // After 1024 frames, the song's material has advanced to frame 1024 + 10 at this point.
    EXPECT_FLOAT_EQ(left[10 + kLookAhead], (1024 + 10) / 100000.0f);
    ASSERT_TRUE(FMUSIC_StopSong(song));
    // This 512-frame block takes up the stop's fade and look-ahead, so the next block must be
    // silent.
    render(512);
    EXPECT_EQ(rms(render(512)), 0.0);
    ASSERT_TRUE(FMUSIC_PlaySong(song));
    // Playing the song again starts its material from frame 0.
    EXPECT_FLOAT_EQ(testing_support::channel(render(100 + kLookAhead), 0)[10 + kLookAhead],
                    10 / 100000.0f);
    EXPECT_TRUE(FMUSIC_FreeSong(song));
    render(512);
    EXPECT_EQ(rms(render(512)), 0.0);
}

TEST_F(MixerRender, SameCallsRenderTheSameSamples) {
    ASSERT_TRUE(engine.ok);
    auto session = [] {
        FSOUND_Close();
        FSOUND_Init(kRate, 8, 0);
        const int a = FSOUND_Stream_Play(
            FSOUND_FREE, FSOUND_Stream_Open("noise:22050:30000", FSOUND_LOOP_NORMAL, 0, 0));
        FSOUND_SetPan(a, 60);
        FSOUND_SetFrequency(a, 30001);
        auto first = render(7000);
        FSOUND_SetFrequency(a, 11025);
        FSOUND_SetVolume(a, 90);
        auto second = render(9000);
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    // Two sessions with identical calls must render identical samples. Nothing from the first
    // session, or from timing, may leak into the output.
    EXPECT_EQ(session(), session());
}

TEST_F(MixerRender, FrequencyChangeWhilePlayingGlidesWithoutAJump) {
    ASSERT_TRUE(engine.ok);
    const int channel = play("sine:200:44100:400000");
    render(2000);
    // 88200 doubles the playback rate, so the 200 Hz tone becomes 400 Hz.
    ASSERT_TRUE(FSOUND_SetFrequency(channel, 88200));
    const auto left = testing_support::channel(render(4096), 0);
    // A sine of amplitude 0.5 at 400 Hz moves at most 0.5 * 2 * pi * 400 / 44100 per sample.
    EXPECT_LT(largestStep(left), 0.5 * 2 * std::numbers::pi * 400 / 44100 * 1.2);
}

} // namespace
