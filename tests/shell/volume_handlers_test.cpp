// The player window's activation and its two system-volume sliders, against a scripted system.
#include "player_window_fixture.h"
#include "wave_volume.h"

#include <QSlider>

#include <gtest/gtest.h>

namespace {

class VolumeHandlers : public PlayerWindowFixture {
  protected:
    void SetUp() override {
        // Zeroes the wave globals before the base SetUp builds the window. Then it clears the
        // messages and recorded calls that start-up produced, so each test sees only its own.
        WaveOutCaps = 0;
        PackedWaveVolume = 0;
        WaveVolumeLeft = WaveVolumeRight = 0;
        PlayerWindowFixture::SetUp();
        ASSERT_EQ(startup, StartupResult::Ok);
        boxes.shown.clear();
        system.clearCalls();
    }
    void activate() { form1->FormActivate(form1.get()); }
    // Collects every recorded volume write, wave and mixer alike, for tests that need none at all.
    std::vector<std::string> writes() const {
        auto found = system.callsStartingWith("waveOutSetVolume");
        const auto mixer = system.callsStartingWith("mixerSetControlDetails");
        found.insert(found.end(), mixer.begin(), mixer.end());
        return found;
    }

    // The scripted system that the fixture's scope installs. Tests set its answers and read its
    // call log through this reference.
    testing_support::RecordingSystemVolume &system = systemVolumeScope.fake;
};

struct WaveCase {
    const char *name;
    uint32_t packed;
    int position;
    std::vector<std::string> written;
};

// Test listings show the case's name rather than its bytes.
void PrintTo(const WaveCase &c, std::ostream *out) {
    *out << c.name;
}

class WaveVolumeOnActivation : public VolumeHandlers,
                               public ::testing::WithParamInterface<WaveCase> {};

TEST_P(WaveVolumeOnActivation, SliderTakesTheRoundedDownAverageAndBothChannelsFollow) {
    system.packedWaveVolume = GetParam().packed;
    activate();
    // Position is the rounded-down average of the two halves, as the test's name states. 0x4000
    // (16384) and 0x8000 (32768) average 24576, written as 0x6000 to both halves. 1 and 2 average
    // 1.5, which gives 1. 0x9C (156) and 0x64 (100) average 128.
    EXPECT_EQ(form1->trkWave->value(), GetParam().position);
    EXPECT_EQ(system.callsStartingWith("waveOutSetVolume"), GetParam().written);
    EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveVolumeOnActivation,
    ::testing::Values(
        WaveCase{"HalfAndQuarter", 0x4000'8000, 24576, {"waveOutSetVolume(0x60006000)"}},
        WaveCase{"BothFullDoNotOverflow", 0xFFFF'FFFF, 65535, {"waveOutSetVolume(0xFFFFFFFF)"}},
        WaveCase{"OneAndTwoRoundDown", 0x0002'0001, 1, {"waveOutSetVolume(0x00010001)"}},
        // The design position is 128: an average equal to it moves nothing and writes nothing.
        WaveCase{"UnbalancedAtTheSliderStaysUnbalanced", 0x009C'0064, 128, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VolumeHandlers, MovingWaveVolumeSetsBothChannels) {
    // 1000 is 0x03E8, so both 16-bit halves of the written word carry it.
    form1->trkWave->setValue(1000);
    EXPECT_EQ(system.callsStartingWith("waveOutSetVolume"),
              std::vector<std::string>{"waveOutSetVolume(0x03E803E8)"});
}

TEST_F(VolumeHandlers, MasterControlBoundsBecomeTheMainVolumeRange) {
    // The triple is control id, minimum and maximum: the id appears in the write, and the bounds
    // become the slider's range.
    system.masterControl = {7, 0, 65535};
    system.masterValue = 40000;
    activate();
    EXPECT_EQ(form1->trkMain->minimum(), 0);
    EXPECT_EQ(form1->trkMain->maximum(), 65535);
    EXPECT_EQ(form1->trkMain->value(), 40000);
    // The slider moves from its design position to 40000, and that move is written once.
    EXPECT_EQ(system.callsStartingWith("mixerSetControlDetails"),
              std::vector<std::string>{"mixerSetControlDetails(h1, 7, 40000)"});
}

TEST_F(VolumeHandlers, APositionOutsideTheNewBoundsIsWrittenBeforeTheValueIsRead) {
    system.masterControl = {3, 200, 300};
    system.masterValue = 250;
    activate();
    // Setting the range 200..300 pulls the slider from its design position 128 up to 200. That
    // emits a value change whose write comes before the control is read.
    const std::vector<std::string> expected{"mixerGetNumDevs()",
                                            "mixerOpen(0)",
                                            "mixerGetLineInfo()",
                                            "mixerGetLineControls(h1, 4294901760, 0x50030001)",
                                            "mixerSetControlDetails(h1, 3, 200)",
                                            "mixerGetControlDetails(h1, 3)"};
    EXPECT_EQ(system.callsStartingWith("mixer"), expected);
    // The read sees the value just written: the slider's bound.
    EXPECT_EQ(form1->trkMain->value(), 200);
}

TEST_F(VolumeHandlers, ASecondActivationWithoutChangesWritesNothing) {
    system.packedWaveVolume = 0x4000'8000;
    system.masterValue = 40000;
    activate();
    system.clearCalls();
    activate();
    // Both volumes already match the sliders, so the second activation moves nothing and writes
    // nothing.
    EXPECT_TRUE(writes().empty());
    // Each activation takes a fresh mixer handle and gives the old one back.
    EXPECT_EQ(system.openHandles, std::vector<MixerHandle>{2});
    EXPECT_EQ(form1->MixerHandle, 2u);
}

TEST_F(VolumeHandlers, AChangeInTheSystemShowsAtTheNextActivation) {
    activate();
    system.masterValue = 1234;
    system.packedWaveVolume = 0x2000'2000;
    activate();
    EXPECT_EQ(form1->trkMain->value(), 1234);
    EXPECT_EQ(form1->trkWave->value(), 0x2000);
}

TEST_F(VolumeHandlers, WithoutVolumeCapabilityBothMessagesAppearAtTheFirstActivation) {
    system.waveCaps = 0;
    activate();
    const std::vector<ShownMessage> expected{
        {QString::fromUtf8("Nem lehet a hangerőt lekérdezni !"), "Velmorinth",
         MessageBoxes::Icon::None},
        {QString::fromUtf8("Nem lehet a hangerőt beállítani !"), "Velmorinth",
         MessageBoxes::Icon::None}};
    EXPECT_EQ(boxes.shown, expected);
    // The failed read leaves the wave slider at 0. Moving it there from 128 tries a write, which
    // gives the second message.
    EXPECT_EQ(form1->trkWave->value(), 0);

    boxes.shown.clear();
    activate(); // the slider is at 0 already: only the read fails
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], expected[0]);

    boxes.shown.clear();
    form1->trkWave->setValue(77);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], expected[1]);
    EXPECT_TRUE(system.callsStartingWith("waveOutSetVolume").empty());
}

struct MissingMaster {
    const char *name;
    void (*breakSystem)(testing_support::RecordingSystemVolume &);
};

void PrintTo(const MissingMaster &c, std::ostream *out) {
    *out << c.name;
}

class WithoutMasterControl : public VolumeHandlers,
                             public ::testing::WithParamInterface<MissingMaster> {};

TEST_P(WithoutMasterControl, MainVolumeKeepsItsDesignRangeAndDrivesNothing) {
    // Each case makes one step of the mixer lookup fail: no device, open, line, or volume control.
    GetParam().breakSystem(system);
    activate();
    EXPECT_EQ(form1->trkMain->minimum(), 0);
    EXPECT_EQ(form1->trkMain->maximum(), 255);
    // Without a master control, the slider keeps the design range 0..255 at 128. Moving it writes
    // nothing and shows no message.
    EXPECT_EQ(form1->trkMain->value(), 128);
    form1->trkMain->setValue(200);
    EXPECT_TRUE(system.callsStartingWith("mixerSetControlDetails").empty());
    EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutMasterControl,
    ::testing::Values(MissingMaster{"NoMixerDevice", [](auto &s) { s.mixerDevices = 0; }},
                      MissingMaster{"OpenFails", [](auto &s) { s.openResult = 1; }},
                      MissingMaster{"NoLine", [](auto &s) { s.lineInfoResult = 1; }},
                      MissingMaster{"NoVolumeControl", [](auto &s) { s.lineControlsResult = 1; }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VolumeHandlers, AFailedReadLeavesMainVolumeWhereItWas) {
    system.masterControl = {7, 0, 1000};
    system.controlDetailsResult = 1;
    activate();
    // The bounds are applied before the read. The failed read then leaves the slider's value at
    // 128, which fits within 0..1000, so nothing is written.
    EXPECT_EQ(form1->trkMain->maximum(), 1000);
    EXPECT_EQ(form1->trkMain->value(), 128);
}

TEST_F(VolumeHandlers, ActivationRebuildsTheEffectChain) {
    engine.clearCalls();
    // Each activation disables the effects and sets them up again, reverb included.
    activate();
    EXPECT_FALSE(engine.callsStartingWith("FSOUND_FX_Disable").empty());
    EXPECT_FALSE(engine.callsStartingWith("FSOUND_FX_SetI3DL2Reverb").empty());
}

} // namespace
