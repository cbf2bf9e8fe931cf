// The resampler runs on the audio thread: once made, rendering never allocates, whatever happens
// (hand-overs both ways, the slowest speeds, a source that falls behind, the end of the source).
// Every heap allocation of this test program is counted while it renders.
#include "resample_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define COUNT_ALLOCATIONS 1
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
void count() {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// operator new reaches these too.
extern "C" void *malloc(size_t size) {
    count();
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}
extern "C" void *realloc(void *pointer, size_t size) {
    count();
    return __libc_realloc(pointer, size);
}
extern "C" int posix_memalign(void **out, size_t alignment, size_t size) {
    count();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : 12;
}
#endif

namespace {
using namespace resample_test;

#ifdef COUNT_ALLOCATIONS
template <typename Work> long allocationsDuring(Work work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}
#endif

TEST(Allocation, RenderingNeverAllocates) {
#ifndef COUNT_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    static std::unique_ptr<int> kept;
    ASSERT_GT(allocationsDuring([] { kept = std::make_unique<int>(1); }), 0)
        << "the counter sees nothing";

    for (int source : {22050, 44100, 192000}) {
        engine::Resampler resampler(source, kMixRate, kBlock);
        BufferSource from(fromPhase(source, 3.0, tonePhase(440)), 700, 2);
        // Away and back, to the slowest speed and back, and on until the source has ended.
        const int frequencies[] = {source, source * 2, source,         100,   source / 3,
                                   source, 40000,      source * 5 / 4, source};
        std::vector<float> out(kBlock * 2);
        const long seen = allocationsDuring([&] {
            for (int frequency : frequencies)
                for (int call = 0; call < 40; ++call)
                    resampler.render(out.data(), kBlock, frequency, from);
            for (int call = 0; call < 2000 && !resampler.ended(); ++call)
                resampler.render(out.data(), kBlock, source, from);
        });
        EXPECT_TRUE(resampler.ended()) << source;
        EXPECT_EQ(seen, 0) << source;
    }
#endif
}

TEST(Allocation, RenderingNeverAllocatesUnderRandomSpeedsAndBlockSizes) {
#ifndef COUNT_ALLOCATIONS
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
        const long seen = allocationsDuring([&] {
            for (int call = 0; call < 6000 && !resampler.ended(); ++call) {
                if (random() % 40 == 0)
                    frequency =
                        random() % 3 == 0 ? source : 50 + static_cast<int>(random() % 200000);
                resampler.render(out.data(), sizes[random() % 6], frequency, from);
            }
        });
        EXPECT_EQ(seen, 0) << source;
    }
#endif
}

} // namespace
