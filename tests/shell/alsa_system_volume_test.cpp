// The real system-volume layer: the wave volume as the engine's output gain, and the main volume
// through ALSA's default mixer against a running sound server.
#include "pulse_sink.h"
#include "recording_engine.h"
#include "system_volume.h"

#include <gtest/gtest.h>

using testing_support::RecordingEngineScope;

namespace {

// The low 16 bits of the packed word are the left side and the high 16 bits the right. 0x4000'8000
// splits into 0x8000 = 32768 on the left and 0x4000 = 16384 on the right, which is the argument
// order the engine call records.
TEST(RealWaveVolume, IsTheEngineOutputGainWithLeftInTheLowHalf) {
    RecordingEngineScope engine;
    SystemVolume &layer = systemVolume();

    // An engine with output makes the layer report exactly one wave device, with both the volume
    // and the separate left/right capability bits.
    EXPECT_EQ(layer.waveOutGetNumDevs(), 1u);
    EXPECT_EQ(layer.waveOutGetDevCaps(), WAVECAPS_VOLUME | WAVECAPS_LRVOLUME);
    EXPECT_EQ(layer.waveOutSetVolume(0x4000'8000u), 0);
    EXPECT_EQ(engine.fake.callsStartingWith("FSOUND_SetOutputVolume"),
              std::vector<std::string>{"FSOUND_SetOutputVolume(32768, 16384)"});
    uint32_t packed = 0;
    // Read back through the engine: the packed word comes from what the fake engine reports, not
    // from the value just written.
    EXPECT_EQ(layer.waveOutGetVolume(packed), 0);
    EXPECT_EQ(packed, 0xFFFF'FFFFu); // the recording engine reports unity on both sides
}

TEST(RealWaveVolume, AnEngineWithoutOutputHasNoDeviceAndNoCapabilities) {
    RecordingEngineScope engine;
    // Both output-volume entry points answering 0 is how the fake engine stands for one without
    // output.
    engine.fake.setDefault("FSOUND_GetOutputVolume", 0);
    engine.fake.setDefault("FSOUND_SetOutputVolume", 0);
    SystemVolume &layer = systemVolume();

    EXPECT_EQ(layer.waveOutGetNumDevs(), 0u);
    EXPECT_EQ(layer.waveOutGetDevCaps(), 0u);
    // A nonzero starting value shows that a failed read leaves the caller's word as it was.
    uint32_t packed = 0x1234;
    EXPECT_NE(layer.waveOutGetVolume(packed), 0);
    EXPECT_EQ(packed, 0x1234u);
    EXPECT_NE(layer.waveOutSetVolume(0), 0);
}

TEST(RealWaveVolume, TheMixerRefusesUnknownHandlesAndDevices) {
    SystemVolume &layer = systemVolume();
    MixerHandle handle = 0;
    // Device 1 is refused even when a default mixer exists, and the made-up handle 987654 is
    // refused by every call that takes a handle.
    EXPECT_NE(layer.mixerOpen(handle, 1), 0);
    uint32_t value = 0;
    EXPECT_NE(layer.mixerGetControlDetails(987654, 1, value), 0);
    EXPECT_NE(layer.mixerSetControlDetails(987654, 1, 5), 0);
    EXPECT_NE(layer.mixerClose(987654), 0);
}

// Each test starts with an open handle on mixer device 0 and the volume control of its line.
// Without a sound server the tests are skipped, not failed.
class RealMixer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing_support::soundServerAnswers())
            GTEST_SKIP() << "no sound server answers pactl info";
        ASSERT_GE(layer.mixerGetNumDevs(), 1u) << "ALSA's default mixer does not reach the server";
        ASSERT_EQ(layer.mixerOpen(handle, 0), 0);
        ASSERT_EQ(layer.mixerGetLineInfo(lineId), 0);
        ASSERT_EQ(
            layer.mixerGetLineControls(handle, lineId, MIXERCONTROL_CONTROLTYPE_VOLUME, control),
            0);
    }
    // A test that closes the handle itself sets it to 0, so it is not closed a second time here.
    void TearDown() override {
        if (handle) layer.mixerClose(handle);
    }

    SystemVolume &layer = systemVolume();
    // Built before SetUp and destroyed after TearDown, so the sink lock covers the whole test and
    // the volume is put back last.
    testing_support::SinkVolumeGuard restoreSink;
    MixerHandle handle = 0;
    uint32_t lineId = 0;
    MixerControl control;
};

TEST_F(RealMixer, BoundsAreTheServerVolumeScale) {
    EXPECT_NE(control.dwControlID, 0u);
    EXPECT_EQ(control.dwMinimum, 0u);
    EXPECT_EQ(control.dwMaximum, 65536u); // the pulse plugin's 100 %
}

TEST_F(RealMixer, WritingTheControlChangesTheSinkVolume) {
    // 0 comes last so the bottom of the range is written as well as values inside it.
    for (uint32_t value : {20000u, 45000u, 0u}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(layer.mixerSetControlDetails(handle, control.dwControlID, value), 0);
        // The control's value reaches the sink unscaled, because the control's bounds match the
        // sink's raw scale.
        EXPECT_EQ(testing_support::defaultSinkVolume(), static_cast<long>(value));
    }
}

TEST_F(RealMixer, AChangeMadeElsewhereShowsOnTheNextRead) {
    ASSERT_TRUE(testing_support::setDefaultSinkVolume(30000));
    uint32_t value = 0;
    // The value must be fetched from the server at each read. A value cached when the handle was
    // opened would still read 50000-style stale numbers here.
    ASSERT_EQ(layer.mixerGetControlDetails(handle, control.dwControlID, value), 0);
    EXPECT_EQ(value, 30000u);

    // Also through a handle opened afresh, as each activation does.
    ASSERT_TRUE(testing_support::setDefaultSinkVolume(12345));
    MixerHandle fresh = 0;
    ASSERT_EQ(layer.mixerOpen(fresh, 0), 0);
    // Each open yields a handle distinct from those still open.
    EXPECT_NE(fresh, handle);
    ASSERT_EQ(layer.mixerGetControlDetails(fresh, control.dwControlID, value), 0);
    EXPECT_EQ(value, 12345u);
    EXPECT_EQ(layer.mixerClose(fresh), 0);
}

TEST_F(RealMixer, ValuesAboveTheMaximumAreClamped) {
    // 65536 + 5000 = 70536 is asked for, and the sink must end at 65536.
    EXPECT_EQ(layer.mixerSetControlDetails(handle, control.dwControlID, control.dwMaximum + 5000),
              0);
    EXPECT_EQ(testing_support::defaultSinkVolume(), static_cast<long>(control.dwMaximum));
}

TEST_F(RealMixer, AClosedHandleIsGone) {
    ASSERT_EQ(layer.mixerClose(handle), 0);
    uint32_t value = 0;
    EXPECT_NE(layer.mixerGetControlDetails(handle, control.dwControlID, value), 0);
    // The handle is already closed, so TearDown must not close it again.
    handle = 0;
}

} // namespace
