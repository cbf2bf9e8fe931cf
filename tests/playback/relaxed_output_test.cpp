// A relaxed output keeps a long queue at the sound server, and going back to the short one lets the
// queue drain without a break in the sound. Checked on what the server reports for our stream and
// on its sink's monitor; skipped only when no PulseAudio server answers.
#include "fmod.h"
#include "monitor_recording.h"
#include "sound_server_probe.h"
#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// The largest queue the server reports for our stream over `span`, read every 50 ms.
long longestQueueMs(std::chrono::milliseconds span) {
    long longest = -1;
    for (auto end = std::chrono::steady_clock::now() + span; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(50ms)) {
        longest = std::max(longest, ourStreamQueueMs());
    }
    return longest;
}

// Polls the queue until `wanted` holds; the last reading either way.
long queueOnceItHolds(const std::function<bool(long)> &wanted, std::chrono::milliseconds within) {
    long queue = ourStreamQueueMs();
    for (auto end = std::chrono::steady_clock::now() + within;
         !wanted(queue) && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms)) {
        queue = ourStreamQueueMs();
    }
    return queue;
}

// A 660 Hz tone of `seconds` playing on the default output (queue of at most 250 ms, as the player
// asks); with `relaxedFirst` the output relaxes before it starts.
class RelaxedOutput : public testing::Test {
  protected:
    void play(int seconds, bool relaxedFirst) {
        const std::string tone = dir.file("tone.wav");
        ASSERT_TRUE(run("sox -n -r 44100 -c 2 -b 16 " + tone + " synth " + std::to_string(seconds) +
                        " sine 660 vol 0.5"));
        FSOUND_Close();
        if (relaxedFirst) {
            ASSERT_TRUE(FSOUND_SetOutputRelaxed(1));
        }
        ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
        ASSERT_TRUE(FSOUND_SetBufferSize(250));
        ASSERT_TRUE(FSOUND_Init(44100, 128, 6)) << "error " << FSOUND_GetError();
        FSOUND_STREAM *stream = FSOUND_Stream_Open(tone.c_str(), FSOUND_NORMAL, 0, 0);
        ASSERT_NE(stream, nullptr) << "error " << FSOUND_GetError();
        ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    }
    void TearDown() override {
        FSOUND_SetOutputRelaxed(0);
        FSOUND_Close();
    }
    TempDir dir;
};

TEST_F(RelaxedOutput, TheQueueGrowsWhileRelaxedAndShrinksBackWithoutABreak) {
    if (!run("pactl info")) GTEST_SKIP() << "no PulseAudio server answers";
    ASSERT_NO_FATAL_FAILURE(play(20, false));
    ASSERT_GE(queueOnceItHolds([](long q) { return q > 0; }, 3s), 0) << "no stream of ours";

    // A loaded machine may have taught the output a longer short queue (it doubles after an
    // underflow), so the short queue is read rather than assumed.
    const long shortQueue = longestQueueMs(1s);
    ASSERT_GT(shortQueue, 0);
    ASSERT_LT(shortQueue, 100) << "the short queue";

    // The server holds what the sink has not yet taken of the queue: its longest stretch is the
    // queue less the sink's share.
    ASSERT_TRUE(FSOUND_SetOutputRelaxed(1));
    EXPECT_GE(queueOnceItHolds([](long q) { return q >= 100; }, 2s), 100) << "relaxed";
    const long relaxedQueue = longestQueueMs(1s);
    EXPECT_GE(relaxedQueue, 100);
    EXPECT_LE(relaxedQueue, 250) << "never past the relaxed queue";
    std::printf("queue held by the server: %ld ms short, %ld ms relaxed\n", shortQueue,
                relaxedQueue);

    const std::string recorded = dir.file("monitor.raw");
    MonitorRecording recording(recorded);
    ASSERT_TRUE(recording.started());
    std::this_thread::sleep_for(300ms); // the recorder connects
    ASSERT_TRUE(FSOUND_SetOutputRelaxed(0));
    // Within what the sink takes meanwhile; an underflow on a loaded machine may double the short
    // queue on the way.
    const long drained = 2 * shortQueue;
    const long back = queueOnceItHolds([&](long q) { return q <= drained; }, 2s);
    std::this_thread::sleep_for(500ms);
    recording.stop();
    EXPECT_LE(back, drained) << "the queue drains to the short one";
    EXPECT_LT(back, relaxedQueue);
    expectToneRecorded(recorded, 660);
}

TEST_F(RelaxedOutput, ChosenBeforeInitTheFirstStreamAsksForTheLongQueue) {
    if (!run("pactl info")) GTEST_SKIP() << "no PulseAudio server answers";
    ASSERT_NO_FATAL_FAILURE(play(5, true));
    EXPECT_GE(queueOnceItHolds([](long q) { return q >= 100; }, 3s), 100);
}

} // namespace
