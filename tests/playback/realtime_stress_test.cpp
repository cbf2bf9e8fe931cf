// One thread keeps changing everything the program can change while the engine mixes in real time
// (silent output: a real audio thread and decode thread, no device). Built to run under the thread
// and address sanitizers: the point is that nothing races, leaks or crashes.
#include "fmod.h"
#include "synthetic_sources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

using namespace testing_support;

namespace {

TEST(RealTimeStress, ControlThreadHammersTheEngineWhileItMixes) {
    SyntheticSources sources;
    FSOUND_Close();
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND));
    ASSERT_TRUE(
        FSOUND_Init(44100, 16, FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX));
    FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), 1);

    std::vector<FSOUND_STREAM *> streams;
    for (const char *material : {"sine:440:44100:30000", "noise:22050:50000", "dc:0.3:8000:500",
                                 "ramp:48000:100000", "sine:1000:96000:3000"}) {
        streams.push_back(FSOUND_Stream_Open(material, FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0));
        streams.push_back(FSOUND_Stream_Open(material, FSOUND_NORMAL, 0, 0));
    }
    FMUSIC_MODULE *song = FMUSIC_LoadSong("noise:44100:20000");
    ASSERT_NE(song, nullptr);

    std::mt19937 random(1234);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<int> fxIds;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    // Bounded by time (sanitized builds run far slower) and by count.
    for (int operations = 0; operations < 20000 && std::chrono::steady_clock::now() < end;
         ++operations) {
        const int channel = pick(16);
        switch (pick(14)) {
        case 0:
        case 1:
            FSOUND_Stream_Play(FSOUND_FREE, streams[pick(10)]);
            break;
        case 2:
            FSOUND_Stream_Stop(streams[pick(10)]);
            break;
        case 3:
            FSOUND_SetFrequency(channel, 100 + pick(200000));
            break;
        case 4:
            FSOUND_SetVolume(channel, pick(256));
            break;
        case 5:
            FSOUND_SetPan(channel, pick(257) - 1);
            break;
        case 6:
            FSOUND_SetPaused(channel, static_cast<signed char>(pick(2)));
            break;
        case 7: {
            // The player's chain rebuild.
            FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 1);
            FSOUND_FX_Disable(FSOUND_SYSTEMCHANNEL);
            fxIds.clear();
            for (unsigned type : {7u, 0u, 4u, 3u, 5u, 6u}) {
                if (pick(2)) fxIds.push_back(FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, type));
            }
            FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 0);
            break;
        }
        case 8:
            if (!fxIds.empty())
                FSOUND_FX_SetEcho(fxIds[pick(static_cast<int>(fxIds.size()))], 50, 50, 100, 200, 0);
            break;
        case 9:
            FSOUND_SetOutputVolume(static_cast<unsigned short>(pick(65536)), 65535);
            break;
        case 10:
            pick(2) ? FMUSIC_PlaySong(song) : FMUSIC_StopSong(song);
            break;
        case 11:
            FSOUND_DSP_GetSpectrum();
            break;
        case 12:
            FSOUND_Stream_Play(channel, streams[pick(10)]);
            break;
        case 13:
            std::this_thread::sleep_for(std::chrono::microseconds(pick(3000)));
            break;
        }
    }
    // Still consistent: a fresh play is accepted and reports its rate.
    const int channel = FSOUND_Stream_Play(0, streams[0]);
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(FSOUND_GetFrequency(channel), 44100);
    FSOUND_Close();
    FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
    FSOUND_SetOutputVolume(65535, 65535);
}

} // namespace
