// The resampler runs on the audio thread: once made, rendering never allocates, whatever happens
// (hand-overs both ways, the slowest speeds, a source that falls behind, the end of the source).
// Every heap allocation the rendering thread makes is counted.
#include "resample_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#ifdef VELMORINTH_CALL_HOOKS
#include "call_hooks.h"
using audio_rules::allocationsDuring;
#endif

namespace {
using namespace resample_test;

TEST(Allocation, RenderingNeverAllocates) {
#ifndef VELMORINTH_CALL_HOOKS
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    static std::unique_ptr<int> kept;
    ASSERT_GT(allocationsDuring([] { kept = std::make_unique<int>(1); }), 0u)
        << "the counter sees nothing";

    for (int source : {22050, 44100, 192000}) {
        engine::Resampler resampler(source, kMixRate, kBlock);
        BufferSource from(fromPhase(source, 3.0, tonePhase(440)), 700, 2);
        // Away and back, to the slowest speed and back, and on until the source has ended.
        const int frequencies[] = {source, source * 2, source,         100,   source / 3,
                                   source, 40000,      source * 5 / 4, source};
        std::vector<float> out(kBlock * 2);
        const unsigned long seen = allocationsDuring([&] {
            for (int frequency : frequencies)
                for (int call = 0; call < 40; ++call)
                    resampler.render(out.data(), kBlock, frequency, from);
            for (int call = 0; call < 2000 && !resampler.ended(); ++call)
                resampler.render(out.data(), kBlock, source, from);
        });
        EXPECT_TRUE(resampler.ended()) << source;
        EXPECT_EQ(seen, 0u) << source;
    }
#endif
}

TEST(Allocation, RenderingNeverAllocatesUnderRandomSpeedsAndBlockSizes) {
#ifndef VELMORINTH_CALL_HOOKS
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    // As a mixer drives a voice: block sizes as devices ask for them, the frequency mostly at the
    // source's own rate and sometimes anywhere, pauses in the input.
    const size_t sizes[] = {512, 441, 64, 300, 1, 512};
    for (int source : {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 192000}) {
        engine::Resampler resampler(source, kMixRate, kBlock);
        BufferSource from(fromPhase(source, 20.0, tonePhase(440)), 900, 1);
        std::mt19937 random(static_cast<unsigned>(source));
        std::vector<float> out(kBlock * 2);
        int frequency = source;
        const unsigned long seen = allocationsDuring([&] {
            for (int call = 0; call < 6000 && !resampler.ended(); ++call) {
                if (random() % 40 == 0)
                    frequency =
                        random() % 3 == 0 ? source : 50 + static_cast<int>(random() % 200000);
                resampler.render(out.data(), sizes[random() % 6], frequency, from);
            }
        });
        EXPECT_EQ(seen, 0u) << source;
    }
#endif
}

} // namespace
