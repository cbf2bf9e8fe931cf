// Changing the frequency hands the source from the fixed-ratio path to the variable one and back.
// Both paths are primed to the same point and run at the source's own speed while they cross, so
// the hand-over cannot be heard: the output around it is one clean tone.
#include "resample_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using namespace resample_test;

constexpr double kSeamDb = -90.0;

std::string rateName(const testing::TestParamInfo<int> &info) {
    return "from" + std::to_string(info.param);
}

class HandOver : public testing::TestWithParam<int> {};

// Renders block by block and notes the block at which each path first takes over alone.
TEST_P(HandOver, BothWaysTheToneRunsOnUnbroken) {
    const int source = GetParam();
    const double hz = 0.1 * std::min(source, kMixRate);
    constexpr size_t kAway = 20, kBack = 40, kBlocks = 70; // in blocks
    engine::Resampler resampler(source, kMixRate, kBlock);
    BufferSource from(fromPhase(source, 2.0, tonePhase(hz)));
    Stereo out(kBlocks * kBlock * 2);
    size_t variableFrom = 0, fixedAgainFrom = 0;
    for (size_t block = 0; block < kBlocks; ++block) {
        const int frequency = block >= kAway && block < kBack ? source * 3 / 2 : source;
        ASSERT_EQ(resampler.render(out.data() + block * kBlock * 2, kBlock, frequency, from),
                  kBlock)
            << "block " << block;
        if (!variableFrom && resampler.onVariablePath()) variableFrom = block + 1;
        if (variableFrom && !fixedAgainFrom && resampler.onFixedPath()) fixedAgainFrom = block + 1;
    }
    ASSERT_GT(variableFrom, kAway) << "never went over to the variable path";
    ASSERT_GT(fixedAgainFrom, kBack) << "never came back to the fixed path";

    // Going: the fixed path alone, then the crossfade, both at the source's own speed.
    const size_t fadeEnd = variableFrom * kBlock;
    const size_t goingFrom = fadeEnd - engine::Resampler::kCrossfadeFrames - 2 * kBlock;
    // Coming back: the crossfade (after the steering onto the fixed path), then the fixed path.
    const size_t backFrom = fixedAgainFrom * kBlock - engine::Resampler::kCrossfadeFrames;
    for (int channel : {0, 1}) {
        const double level = channel == 0 ? 0.5 : 0.25;
        const Fit going = fit(out, channel, goingFrom, fadeEnd, kMixRate, tonePhase(hz));
        EXPECT_LT(decibels(going.residual / (level / std::sqrt(2.0))), kSeamDb)
            << "channel " << channel;
        const Fit back =
            fit(out, channel, backFrom, backFrom + 3 * kBlock, kMixRate, tonePhase(hz));
        EXPECT_LT(decibels(back.residual / (level / std::sqrt(2.0))), kSeamDb)
            << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(FileRates, HandOver,
                         testing::Values(22050, 44100, 48000, 8000, 96000, 192000), rateName);

} // namespace
