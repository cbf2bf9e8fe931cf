/*
 * Runs the sound engine with non-realtime silent output for a test's lifetime and renders its mix
 * into stereo buffers, putting the default output type and full output volume back afterwards.
 */
#include "offline_engine.h"

#include "fmod.h"

#include <gtest/gtest.h>

namespace testing_support {

OfflineEngine::OfflineEngine(int channels, unsigned flags, int rate) {
    FSOUND_Close();
    // Init runs only when SetOutput succeeds, so `ok` is false if either step fails.
    ok = FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME) && FSOUND_Init(rate, channels, flags);
}

OfflineEngine::~OfflineEngine() {
    FSOUND_Close();
    FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
    FSOUND_SetOutputVolume(65535, 65535);
}

std::vector<float> render(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 123.0f);
    EXPECT_TRUE(FSOUND_RenderOffline(out.data(), frames));
    return out;
}

} // namespace testing_support
