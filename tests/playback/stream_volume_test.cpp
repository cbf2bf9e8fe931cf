// The output volume on a sound server is our stream's own volume there: what the desktop's
// per-application controls (here pactl) set, the engine reads, and what the engine sets, they
// show. Against a server of the test's own, so that no other test's stream or sink is touched.
#include "fmod.h"
#include "private_sound_server.h"
#include "sound_server_probe.h"
#include "synthetic_sources.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

struct EngineClosed {
    ~EngineClosed() { FSOUND_Close(); }
};

class StreamVolume : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!run("command -v pulseaudio")) GTEST_SKIP() << "needs pulseaudio";
        ASSERT_TRUE(server.start());
        initEngine();
    }
    void initEngine() {
        FSOUND_Close();
        ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
        ASSERT_TRUE(FSOUND_Init(44100, 32, FSOUND_INIT_ENABLESYSTEMCHANNELFX))
            << "error " << FSOUND_GetError();
        index = ourStreamIndex();
        ASSERT_GE(index, 0) << "no stream of ours on the server";
    }
    bool setOutside(const std::string &volumes) {
        return run("pactl set-sink-input-volume " + std::to_string(index) + " " + volumes);
    }

    PrivateSoundServer server{{"module-stream-restore"}};
    EngineClosed closed;
    SyntheticSources sources;
    long index = -1;
};

// Nothing has played yet in any of these: the stream is there from the start, resting.
TEST_F(StreamVolume, AVolumeSetOutsideReadsOnTheSlidersScale) {
    struct Row {
        const char *outside; // as pactl takes it
        unsigned short left, right;
    };
    const Row rows[] = {
        {"50%", 32768, 32768}, // 32767.5 by the linear map, to the nearest
        {"0 65536", 0, 65535},          {"1000 1000", 1000, 1000},
        {"150%", 65535, 65535}, // above 100 %: the top of the scale, never wrapped
        {"65537 131072", 65535, 65535},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.outside);
        ASSERT_TRUE(setOutside(row.outside));
        unsigned short left = 1, right = 1;
        ASSERT_TRUE(FSOUND_GetOutputVolume(&left, &right)) << "error " << FSOUND_GetError();
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(right, row.right);
    }
}

TEST_F(StreamVolume, AVolumeSetHereShowsOutsideForEachChannel) {
    struct Row {
        unsigned short left, right;
        std::vector<long> shown; // the server's steps, 65536 = 100 %
    };
    const Row rows[] = {
        {1000, 1000, {1000, 1000}}, // about 1.5 %
        {65535, 0, {65536, 0}},
        {40000, 16384, {40001, 16384}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.left << " " << row.right);
        ASSERT_TRUE(FSOUND_SetOutputVolume(row.left, row.right)) << "error " << FSOUND_GetError();
        EXPECT_EQ(ourStreamVolumes(), row.shown);
        unsigned short left = 1, right = 1;
        ASSERT_TRUE(FSOUND_GetOutputVolume(&left, &right));
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(right, row.right);
    }
}

TEST_F(StreamVolume, StaysWhileTheStreamRestsWakesAndTheChainIsRebuilt) {
    ASSERT_TRUE(FSOUND_SetOutputVolume(30000, 20000));
    const std::vector<long> set = ourStreamVolumes();
    ASSERT_EQ(set.size(), 2u);
    EXPECT_TRUE(eventually([] {
        return ourPlaybackStream().find("Corked: yes") != std::string::npos;
    })) << "nothing plays, yet the stream keeps running";

    FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 1);
    FSOUND_FX_Disable(FSOUND_SYSTEMCHANNEL);
    FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, 3);
    FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 0);
    FSOUND_STREAM *stream = FSOUND_Stream_Open("sine:440:44100:44100", FSOUND_NORMAL, 0, 0);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_TRUE(
        eventually([] { return ourPlaybackStream().find("Corked: no") != std::string::npos; }));

    EXPECT_EQ(ourStreamIndex(), index) << "the stream was made anew";
    EXPECT_EQ(ourStreamVolumes(), set);
}

// The server remembers a volume per program; a new stream of ours starts at it, unasked.
TEST_F(StreamVolume, ANewStreamStartsWhereTheServerRemembersThisProgram) {
    ASSERT_TRUE(setOutside("20000 20000"));
    initEngine(); // closes the first stream, opens a new one
    EXPECT_EQ(ourStreamVolumes(), (std::vector<long>{20000, 20000}));
}

} // namespace
