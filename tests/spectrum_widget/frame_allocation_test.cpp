// A frame allocates nothing: every heap allocation the drawing thread makes is counted while
// frames are drawn.
#include "spectrum_test_support.h"

#include "api/engine.h"

#include "call_hooks.h"

using audio_rules::allocationsDuring;

TEST_F(SpectrumFixture, TheCounterSeesAllocations) {
    static int *volatile kept = nullptr;
    EXPECT_GT(allocationsDuring([] { kept = new int(1); }), 0u);
    delete kept;
    EXPECT_GT(allocationsDuring([] { QImage(8, 8, QImage::Format_RGB32).fill(0); }), 0u);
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
    EXPECT_EQ(allocationsDuring(hundredFrames), 0u) << "off";
    spectrum->setEnabled(true);
    EXPECT_EQ(allocationsDuring(hundredFrames), 0u) << "smooth";
    spectrum->setStyle(ssBlock);
    EXPECT_EQ(allocationsDuring(hundredFrames), 0u) << "block";
    EXPECT_EQ(quiet.fetches, 200);
    engine::setCurrent(&engine);
}
