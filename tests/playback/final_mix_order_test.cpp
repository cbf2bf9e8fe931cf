// The stages after the channels, in their order: pause ramp -> effect chain -> spectrum capture ->
// output gain -> peak limiter. Measured on rendered audio with the real effect chain and analyser.
#include "dsp/peak_limiter.h"
#include "fmod.h"
#include "levels.h"
#include "offline_engine.h"
#include "synthetic_sources.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace testing_support;

namespace {

// A tone centred on spectrum bin 24 (bin k sits at k * 44100 / 1024 Hz).
constexpr double kBinTone = 24 * 44100.0 / 1024;

float peak(const std::vector<float> &x) {
    float m = 0;
    for (float v : x)
        m = std::max(m, std::fabs(v));
    return m;
}

class FinalMix : public ::testing::Test {
  protected:
    SyntheticSources sources;
    OfflineEngine engine{32, FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX};

    void playTone(double hz) {
        const std::string material = "sine:" + std::to_string(hz) + ":44100:2000000";
        const int channel = FSOUND_Stream_Play(
            FSOUND_FREE, FSOUND_Stream_Open(material.c_str(), FSOUND_NORMAL, 0, 0));
        ASSERT_GE(channel, 0);
    }
    // A cut (or boost) of 15 dB at `hz`, as the player's equaliser sends it.
    static int enableCut(double hz, float gain = -15) {
        const int id = FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_PARAMEQ);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(FSOUND_FX_SetParamEQ(id, static_cast<float>(hz), 6, gain));
        return id;
    }
};

TEST_F(FinalMix, EffectChainWorksOnTheMix) {
    ASSERT_TRUE(engine.ok);
    playTone(1000);
    render(2048);
    EXPECT_NEAR(toneAmplitude(channel(render(8192), 0), Hz(1000), SampleRate(kRate)), 0.5, 0.005);
    enableCut(1000);
    render(8192); // the crossfade to the new chain
    EXPECT_NEAR(toneAmplitude(channel(render(8192), 0), Hz(1000), SampleRate(kRate)),
                0.5 * std::pow(10, -15 / 20.0), 0.01);
}

TEST_F(FinalMix, ChainRebuildBetweenBlocksKeepsTheEffectThroughout) {
    ASSERT_TRUE(engine.ok);
    playTone(1000);
    enableCut(1000);
    render(16384);
    const float cutPeak = peak(channel(render(4096), 0));
    ASSERT_LT(cutPeak, 0.12f);
    // The player's rebuild, all between two blocks: pause, remove all, enable, set, resume.
    for (int rebuild = 0; rebuild < 5; ++rebuild) {
        ASSERT_TRUE(FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 1));
        ASSERT_TRUE(FSOUND_FX_Disable(FSOUND_SYSTEMCHANNEL));
        enableCut(1000);
        ASSERT_TRUE(FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 0));
        const auto left = channel(render(4096), 0);
        EXPECT_LT(peak(left), cutPeak * 1.1f)
            << "rebuild " << rebuild << " let the dry tone through";
        EXPECT_GT(rms(left), 0.03) << "rebuild " << rebuild << " went silent";
    }
}

TEST_F(FinalMix, SpectrumSeesTheMixBeforeTheOutputGain) {
    ASSERT_TRUE(engine.ok);
    ASSERT_TRUE(FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), 1));
    playTone(kBinTone);
    ASSERT_TRUE(FSOUND_SetOutputVolume(0, 0));
    render(4096);
    const auto out = render(2048);
    EXPECT_LT(peak(out), 1e-6f) << "output gain 0 is silence";
    const float *spectrum = FSOUND_DSP_GetSpectrum();
    EXPECT_NEAR(spectrum[24], 0.5f, 0.05f);
    EXPECT_LT(spectrum[60], 0.01f);
    FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), 0);
}

TEST_F(FinalMix, LimiterAfterTheOutputGainKeepsABoostedToneCleanBelowFullScale) {
    ASSERT_TRUE(engine.ok);
    ASSERT_TRUE(FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), 1));
    playTone(kBinTone);
    enableCut(kBinTone, 15); // 0.5 becomes 2.81
    const double boosted = 0.5 * std::pow(10, 15 / 20.0);
    // At an eighth of the output gain the boosted tone is below full scale and passes as it is:
    // the limiter works on what the gain leaves.
    ASSERT_TRUE(FSOUND_SetOutputVolume(65535 / 8, 65535 / 8));
    render(16384);
    EXPECT_NEAR(toneAmplitude(channel(render(8192), 0), Hz(kBinTone), SampleRate(kRate)),
                boosted * (65535 / 8) / 65535.0, 0.005);
    // At unity the device gets it at full scale, with no sample above it and nothing clipped.
    ASSERT_TRUE(FSOUND_SetOutputVolume(65535, 65535));
    render(8192);
    const auto left = channel(render(8192), 0);
    EXPECT_LE(peak(left), engine::PeakLimiter::kCeiling);
    const double amplitude = toneAmplitude(left, Hz(kBinTone), SampleRate(kRate));
    EXPECT_NEAR(amplitude, engine::PeakLimiter::kCeiling, 0.01);
    const double outside = 1 - amplitude * amplitude / 2 / (rms(left) * rms(left));
    EXPECT_LT(outside, 0.01) << "share of the energy outside the tone";
    // The spectrum still shows the mix as the effects left it.
    EXPECT_NEAR(FSOUND_DSP_GetSpectrum()[24], boosted, 0.1);
    FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), 0);
}

} // namespace
