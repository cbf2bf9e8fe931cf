// The wave-volume procedures over the system layer: packing of the two channels, and the messages
// when the output cannot change its volume.
#include "recording_message_boxes.h"
#include "recording_system_volume.h"
#include "test_application.h"
#include "wave_volume.h"

#include <gtest/gtest.h>

using testing_support::RecordingSystemVolumeScope;

namespace {

// Each test gets a fresh recording system-volume layer and message-box recorder. SetUp also zeroes
// the four wave-volume globals, so values from an earlier test cannot carry over.
class WaveVolumeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testApplication();
        WaveOutCaps = 0;
        PackedWaveVolume = 0;
        WaveVolumeLeft = 0;
        WaveVolumeRight = 0;
    }
    RecordingSystemVolumeScope volume;
    RecordingMessageBoxes boxes;
};

TEST_F(WaveVolumeTest, ReadSplitsLeftLowHalfAndRightHighHalf) {
    // Left comes from the low 16 bits and right from the high 16 bits, so 0x4000'8000 splits into
    // left 0x8000 and right 0x4000.
    volume.fake.packedWaveVolume = 0x4000'8000;
    ReadWaveVolume();
    EXPECT_EQ(WaveVolumeLeft, 0x8000);
    EXPECT_EQ(WaveVolumeRight, 0x4000);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WaveVolumeTest, WritePutsLeftInLowHalf) {
    // 1000 is 0x03E8. With right 0xFFFF in the high half, the packed value is 0xFFFF03E8, which is
    // both passed to the system and kept in PackedWaveVolume.
    WaveVolumeLeft = 1000;
    WaveVolumeRight = 0xFFFF;
    WriteWaveVolume();
    EXPECT_EQ(volume.fake.callsStartingWith("waveOutSetVolume"),
              std::vector<std::string>{"waveOutSetVolume(0xFFFF03E8)"});
    EXPECT_EQ(PackedWaveVolume, 0xFFFF03E8u);
}

TEST_F(WaveVolumeTest, WithoutVolumeCapabilityTellsTheUserAndKeepsTheChannels) {
    // Left-right volume support without the plain volume capability makes both procedures refuse,
    // and neither touches the system volume.
    volume.fake.waveCaps = WAVECAPS_LRVOLUME; // only the volume bit counts
    volume.fake.packedWaveVolume = 0x1234'5678;
    WaveVolumeLeft = 11;
    WaveVolumeRight = 22;

    ReadWaveVolume();
    WriteWaveVolume();

    EXPECT_EQ(WaveVolumeLeft, 11);
    EXPECT_EQ(WaveVolumeRight, 22);
    EXPECT_TRUE(volume.fake.callsStartingWith("waveOutGetVolume").empty());
    EXPECT_TRUE(volume.fake.callsStartingWith("waveOutSetVolume").empty());
    // One box comes from the refused read and then one from the refused write, in call order.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8("Nem lehet a hangerőt lekérdezni !"));
    EXPECT_EQ(boxes.shown[1].text, QString::fromUtf8("Nem lehet a hangerőt beállítani !"));
    for (const auto &box : boxes.shown) {
        EXPECT_EQ(box.caption, "Velmorinth");
        EXPECT_EQ(box.icon, MessageBoxes::Icon::None);
    }
}

// The first read runs with the fake's default devices, so its capability query succeeds. After the
// devices are gone the write still reaches the system, because it uses the flags stored by that
// earlier query.
TEST_F(WaveVolumeTest, AFailedCapabilityQueryKeepsTheFlagsOfTheLastGoodOne) {
    ReadWaveVolume();
    volume.fake.waveDevices = 0; // the query now fails
    WaveVolumeLeft = WaveVolumeRight = 500;
    WriteWaveVolume();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(volume.fake.callsStartingWith("waveOutSetVolume").size(), 1u);
}

} // namespace
