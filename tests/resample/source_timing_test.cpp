// What comes out does not depend on when the input arrives: a source that keeps falling behind
// gives the same frames as one that is always ready, and the end of the source is played out
// whole, then reported.
#include "resample_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {
using namespace resample_test;

struct TimingCase {
    int source;
    int frequency;
};
std::string timingName(const testing::TestParamInfo<TimingCase> &info) {
    return "from" + std::to_string(info.param.source) + "at" + std::to_string(info.param.frequency);
}

class SourceTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(SourceTiming, ALateSourceGivesTheSameFramesAndTheEndIsPlayedOut) {
    const auto [source, frequency] = GetParam();
    constexpr double kSeconds = 0.5;
    Stereo input = fromPhase(source, kSeconds, tonePhase(300.0));
    std::mt19937 random(3);
    for (float &v : input)
        v += std::uniform_real_distribution<float>(-0.1f, 0.1f)(random);

    engine::Resampler steady(source, kMixRate, kBlock);
    BufferSource ready(input);
    const Rendered a = render(steady, ready, 10 * kMixRate, constant(frequency));
    EXPECT_TRUE(steady.ended());
    EXPECT_EQ(a.shortBlocks, 1u) << "only the last block may come short";

    engine::Resampler waiting(source, kMixRate, kBlock);
    BufferSource late(input, 300, 3);
    const Rendered b = render(waiting, late, 10 * kMixRate, constant(frequency), 100);
    EXPECT_TRUE(waiting.ended());
    EXPECT_GT(b.shortBlocks, 10u) << "the source was never behind";

    EXPECT_EQ(a.audio.size(), b.audio.size());
    EXPECT_EQ(a.audio, b.audio);
    const double expected = kSeconds * source * kMixRate / frequency;
    EXPECT_NEAR(static_cast<double>(a.audio.size() / 2), expected, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Paths, SourceTiming,
                         testing::Values(TimingCase{22050, 22050}, TimingCase{44100, 44100},
                                         TimingCase{96000, 96000}, TimingCase{22050, 30000}),
                         timingName);

} // namespace
