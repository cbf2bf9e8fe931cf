// A frame allocates nothing: every heap allocation of the test program is counted while frames
// are drawn.
#include "spectrum_test_support.h"

#include "api/engine.h"

#include <atomic>
#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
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

namespace {

long allocationsDuring(const std::function<void()> &work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

} // namespace

TEST_F(SpectrumFixture, TheCounterSeesAllocations) {
    static int *volatile kept = nullptr;
    EXPECT_GT(allocationsDuring([] { kept = new int(1); }), 0);
    delete kept;
    EXPECT_GT(allocationsDuring([] { QImage(8, 8, QImage::Format_RGB32).fill(0); }), 0);
}

// Hands out its spectrum without logging, so that the engine side allocates nothing either.
class QuietSpectrumEngine final : public testing_support::RecordingEngine {
  public:
    float *DspGetSpectrum() override {
        ++fetches;
        return spectrum;
    }
    int fetches = 0;
};

TEST_F(SpectrumFixture, FramesInEveryStateAllocateNothing) {
    QuietSpectrumEngine quiet;
    for (int element = 0; element < 512; ++element)
        quiet.spectrum[element] = static_cast<float>(element % 37) / 100.0f;
    engine::setCurrent(&quiet);

    const auto hundredFrames = [&] {
        for (int frame = 0; frame < 100; ++frame)
            spectrum->DrawSpectrum();
    };
    EXPECT_EQ(allocationsDuring(hundredFrames), 0) << "off";
    spectrum->setEnabled(true);
    EXPECT_EQ(allocationsDuring(hundredFrames), 0) << "smooth";
    spectrum->setStyle(ssBlock);
    EXPECT_EQ(allocationsDuring(hundredFrames), 0) << "block";
    EXPECT_EQ(quiet.fetches, 200);
    engine::setCurrent(&engine);
}
