// Speeds other than the source's own: the right pitch down to the slider's lowest frequency, and a
// slider dragged about (away from the source's rate and back onto it, turning back halfway
// through a hand-over) never makes the waveform jump.
#include "resample_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {
using namespace resample_test;

struct PitchCase {
    int source;
    int frequency;
    double hz; // the tone in the source
};
std::string pitchName(const testing::TestParamInfo<PitchCase> &info) {
    return "from" + std::to_string(info.param.source) + "at" + std::to_string(info.param.frequency);
}

class Pitch : public testing::TestWithParam<PitchCase> {};

TEST_P(Pitch, TheToneMovesByTheFrequencyRatio) {
    const auto [source, frequency, hz] = GetParam();
    const double heard = hz * frequency / source;
    engine::Resampler resampler(source, kMixRate, kBlock);
    const double seconds = 1.2 * static_cast<double>(frequency) / source + 0.1;
    BufferSource from(fromPhase(source, seconds, tonePhase(hz)));
    const Stereo out = render(resampler, from, kMixRate, constant(frequency)).audio;
    ASSERT_EQ(out.size(), 2u * kMixRate);
    const Fit f = fit(out, 0, kMixRate / 10, kMixRate, kMixRate, tonePhase(heard));
    EXPECT_NEAR(decibels(f.amplitude / 0.5), 0.0, 0.5) << heard << " Hz";
    EXPECT_LT(decibels(f.residual / (0.5 / std::sqrt(2.0))), -40.0) << heard << " Hz";
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, Pitch,
    testing::Values(PitchCase{22050, 33075, 1000}, PitchCase{44100, 22050, 3000},
                    PitchCase{8000, 16000, 500}, PitchCase{192000, 96000, 8000},
                    PitchCase{44100, 132300, 2000},
                    // The slider's lowest frequency: slower than libsamplerate goes on its own.
                    PitchCase{44100, 100, 1000}, PitchCase{22050, 150, 500}),
    pitchName);

class SliderDrag : public testing::TestWithParam<int> {};

TEST_P(SliderDrag, TheWaveformNeverJumps) {
    const int source = GetParam();
    constexpr double kHz = 200, kLevel = 0.5, kFastest = 1.4;
    std::mt19937 random(7);
    // Held for 1 to 4 calls each: the source's own rate (as Reset sets it) or a drag value.
    std::vector<int> schedule;
    while (schedule.size() < 600) {
        const bool own = std::uniform_int_distribution<int>(0, 2)(random) == 0;
        const int value = own ? source
                              : static_cast<int>(source * std::uniform_real_distribution<double>(
                                                              0.7, kFastest)(random));
        for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n)
            schedule.push_back(value);
    }
    schedule.insert(schedule.end(), 30, source);

    engine::Resampler resampler(source, kMixRate, kBlock);
    BufferSource from(fromPhase(source, 10.0 * kFastest, tonePhase(kHz), kLevel, kLevel));
    Stereo out;
    std::vector<float> block(kBlock * 2);
    for (int frequency : schedule) {
        // Calls of every size, as the mixer may make them.
        const auto n = std::uniform_int_distribution<size_t>(1, kBlock)(random);
        ASSERT_EQ(resampler.render(block.data(), n, frequency, from), n);
        out.insert(out.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(n * 2));
    }
    EXPECT_TRUE(resampler.onFixedPath()) << "did not settle back on the fixed path";

    // The second difference of the tone at its highest pitch bounds every honest change of
    // pitch; a jump in the waveform (a click) exceeds it many times over.
    const double w = 2 * kPi * kHz * kFastest / kMixRate;
    const double bound = 1.2 * kLevel * w * w;
    double worst = 0;
    size_t where = 0;
    for (size_t n = 2000; n + 1 < out.size() / 2; ++n) {
        const double second = std::abs(out[2 * n + 2] - 2.0 * out[2 * n] + out[2 * n - 2]);
        if (second > worst) {
            worst = second;
            where = n;
        }
    }
    EXPECT_LT(worst, bound) << "at frame " << where;
}

INSTANTIATE_TEST_SUITE_P(FileRates, SliderDrag, testing::Values(22050, 44100, 48000),
                         [](const testing::TestParamInfo<int> &info) {
                             return "from" + std::to_string(info.param);
                         });

} // namespace
