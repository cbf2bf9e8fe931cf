// The decoding thread keeps a playing voice's ring ahead of the audio thread in real time (silent
// output: a real audio thread and decode thread, no device). It sleeps as long as the ring lasts
// at the voice's frequency, so a frequency raised during that sleep must wake it.
#include "api/engine_stats.h"
#include "fmod.h"
#include "synthetic_sources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

TEST(DecodeAhead, AFrequencyRaisedWhileTheThreadSleepsIsFollowedBeforeTheRingRunsDry) {
    if (Sanitized) GTEST_SKIP() << "real-time deadlines mean nothing in a sanitized build";
    SyntheticSources sources;
    FSOUND_Close();
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND));
    ASSERT_TRUE(FSOUND_Init(44100, 16, 0));
    FSOUND_STREAM *stream = FSOUND_Stream_Open("sine:440:44100:20000000", FSOUND_NORMAL, 0, 0);
    ASSERT_NE(stream, nullptr);
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_GE(channel, 0);
    std::this_thread::sleep_for(1200ms); // the thread settles into its long sleeps

    const unsigned long long before = VELMORINTH_GetDecodeStarvationCount();
    // Each raise lands at another point of the thread's sleep; most points would leave the ring
    // dry at four times the rate if the thread slept on.
    for (int raise = 0; raise < 4; ++raise) {
        ASSERT_TRUE(FSOUND_SetFrequency(channel, 44100));
        std::this_thread::sleep_for(900ms + 70ms * raise);
        ASSERT_TRUE(FSOUND_SetFrequency(channel, 4 * 44100));
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(VELMORINTH_GetDecodeStarvationCount() - before, 0u);
    FSOUND_Stream_Close(stream);
    FSOUND_Close();
}

} // namespace
