/*
 * Checks the seam by which engine calls reach a RecordingEngineScope's fake. Each call is logged
 * as its name and arguments. A scripted return applies once, and unscripted calls return 1. The
 * public constants must keep the values callers pass.
 */
#include "fmod.h"
#include "recording_engine.h"

#include <gtest/gtest.h>

using testing_support::RecordingEngineScope;

TEST(EngineSeam, CallsReachTheInstalledEngineWithTheirArguments) {
    RecordingEngineScope scope;
    scope.fake.script("FSOUND_FX_Enable", 7);
    EXPECT_EQ(FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, FSOUND_FX_PARAMEQ), 7);
    EXPECT_EQ(FSOUND_FX_SetParamEQ(7, 80.0f, 12.0f, -1.5f), 1);
    // The pause argument -1 reaches the engine as 1, as the recorded call shows.
    EXPECT_EQ(FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, -1), 1);
    EXPECT_EQ(scope.fake.calls,
              (std::vector<std::string>{"FSOUND_FX_Enable(-1000, 7)",
                                        "FSOUND_FX_SetParamEQ(7, 80, 12, -1.5)",
                                        "FSOUND_SetPaused(-1000, 1)"}));
}

TEST(EngineSeam, ScriptedFailuresComeBackAsZero) {
    RecordingEngineScope scope;
    scope.fake.script("FSOUND_SetMixer", 0);
    EXPECT_EQ(FSOUND_SetMixer(FSOUND_MIXER_QUALITY_AUTODETECT), 0);
    // The scripted 0 was used up by the first call, so the same call now returns the default 1.
    EXPECT_EQ(FSOUND_SetMixer(FSOUND_MIXER_QUALITY_AUTODETECT), 1);
}

TEST(EngineSeam, ConstantsHaveTheValuesCallersPass) {
    EXPECT_EQ(FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 306);
    EXPECT_EQ(FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX, 6);
    EXPECT_EQ(FSOUND_OUTPUT_DSOUND, 2);
    EXPECT_EQ(FSOUND_MIXER_QUALITY_AUTODETECT, 4);
    EXPECT_EQ(FSOUND_SYSTEMCHANNEL, -1000);
    EXPECT_EQ(FSOUND_FREE, -1);
    EXPECT_EQ(FSOUND_STEREOPAN, -1);
}
