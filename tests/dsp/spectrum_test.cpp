// The 512-bin spectrum of the final mix: scale (a full-scale tone on a bin reads 1.0), window
// leakage, channel mix-down, bin mapping, and that it shows the sound after the effects.
#include "dsp_test_support.h"
#include "spectrum/spectrum_analyzer.h"

#include <gtest/gtest.h>

using namespace dsp_test;
using engine::SpectrumAnalyzer;

namespace {

double binHz(int bin, int rate = kRate) {
    return bin * static_cast<double>(rate) / 1024;
}

// Feeds `audio` in blocks of 441 frames, as an output thread would, and analyses the end.
const float *analyse(SpectrumAnalyzer &a, const Stereo &audio) {
    const int frames = static_cast<int>(audio.size() / 2);
    for (int done = 0; done < frames; done += 441)
        a.capture(audio.data() + 2 * done, std::min(441, frames - done));
    return a.spectrum();
}

} // namespace

TEST(Spectrum, ToneOnABinReadsItsAmplitudeWithHalfInEachNeighbour) {
    const struct {
        int bin;
        float amplitude;
        bool left, right;
        double expected;
    } cases[] = {
        {24, 0.25f, true, true, 0.25},   // -12 dBFS: a full bar on the display
        {100, 1.0f, true, true, 1.0},    // full scale
        {24, 0.25f, true, false, 0.125}, // one side only shows at half
        {300, 0.5f, false, true, 0.25},  {510, 0.125f, true, true, 0.125},
    };
    for (const auto &c : cases) {
        SpectrumAnalyzer analyser;
        analyser.setActive(true);
        const float *s =
            analyse(analyser, sine(binHz(c.bin), 0.2, c.amplitude, kRate, c.left, c.right));
        EXPECT_NEAR(s[c.bin], c.expected, 0.001) << "bin " << c.bin;
        EXPECT_NEAR(s[c.bin - 1], c.expected / 2, 0.001) << "bin " << c.bin;
        EXPECT_NEAR(s[c.bin + 1], c.expected / 2, 0.001) << "bin " << c.bin;
        for (int k = 0; k < SpectrumAnalyzer::kBins; ++k) {
            if (std::abs(k - c.bin) < 2) continue;
            ASSERT_LT(s[k], 1e-4) << "bin " << c.bin << " leaks to " << k;
        }
    }
}

TEST(Spectrum, TenKilohertzLandsOnItsBinAtEitherRate) {
    for (const auto &[rate, bin] : {std::pair{44100, 232}, {48000, 213}}) {
        SpectrumAnalyzer analyser;
        analyser.setActive(true);
        const float *s = analyse(analyser, sine(10000, 0.1, 0.5f, rate));
        EXPECT_EQ(std::max_element(s, s + SpectrumAnalyzer::kBins) - s, bin) << rate;
    }
}

TEST(Spectrum, SilenceIsZeroAndDcShowsInTheFirstTwoBins) {
    SpectrumAnalyzer analyser;
    analyser.setActive(true);
    const float *quiet = analyse(analyser, silence(0.1));
    for (int k = 0; k < SpectrumAnalyzer::kBins; ++k)
        ASSERT_EQ(quiet[k], 0.0f) << k;

    Stereo dc(2 * 2048, 0.5f);
    const float *s = analyse(analyser, dc);
    EXPECT_NEAR(s[0], 0.5, 1e-5);
    EXPECT_NEAR(s[1], 0.5, 1e-5);
    for (int k = 2; k < SpectrumAnalyzer::kBins; ++k)
        ASSERT_LT(s[k], 1e-5) << k;
}

TEST(Spectrum, InactiveAnalyserTakesNothingAndKeepsItsArray) {
    SpectrumAnalyzer analyser;
    const float *array = analyser.spectrum();
    analyse(analyser, sine(binHz(40), 0.1, 0.5f)); // ignored: not active
    analyser.setActive(true);
    EXPECT_EQ(analyser.spectrum(), array);
    for (int k = 0; k < SpectrumAnalyzer::kBins; ++k)
        ASSERT_EQ(array[k], 0.0f) << k;

    analyse(analyser, sine(binHz(40), 0.1, 0.5f));
    EXPECT_NEAR(array[40], 0.5, 0.001);
    analyser.setActive(false);
    analyse(analyser, silence(0.1));
    EXPECT_EQ(analyser.spectrum(), array);
    EXPECT_NEAR(array[40], 0.5, 0.001); // unchanged while off

    // Switched on again, it shows only what arrived since: half a window of a tone, then nothing.
    analyser.setActive(true);
    Stereo half = sine(binHz(40), 512.0 / kRate, 0.5f);
    analyse(analyser, half);
    EXPECT_GT(array[40], 0.1);
    EXPECT_LT(array[40], 0.4);
}

TEST(Spectrum, ShowsTheMixAfterTheEffects) {
    // A -15 dB EQ band on the tone lowers its bin by 15 dB.
    const double hz = binHz(48);
    Rig rig;
    rig.fx.setParamEQ(rig.only(7), static_cast<float>(hz), 3, -15);
    rig.publish();
    Stereo s = sine(hz, 1.0, 0.25f);
    rig.render(s);
    SpectrumAnalyzer analyser;
    analyser.setActive(true);
    EXPECT_NEAR(dB(analyse(analyser, s)[48] / 0.25), -15.0, 0.1);
}
