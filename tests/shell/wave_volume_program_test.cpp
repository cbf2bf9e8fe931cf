// "Wave volume" in the whole program on a real X display with a window manager and the sound
// server's null sink: it is the volume of the player's own stream in the server, so the desktop's
// per-application volume (here pactl) shows in the slider at the player window's next activation,
// and the slider's moves show there. The slider's position is read from the snapshot the program
// writes when its window is closed.
#include "pulse_sink.h"
#include "running_player.h"
#include "sound_server_probe.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using shell_tests::RunningPlayer;
using testing_support::run;

// The server's steps for a slider position: 0 .. 65535 onto 0 .. 65536 (100 %), to the nearest.
long serverSteps(long position) {
    return std::lround(position * 65536.0 / 65535.0);
}

class WaveVolumeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("DISPLAY") || !run("xdpyinfo") || !run("command -v xdotool"))
            GTEST_SKIP() << "needs an X display with xdotool (scripts/services.sh start_display)";
        if (!testing_support::soundServerAnswers()) GTEST_SKIP() << "needs a sound server";
        ASSERT_TRUE(player.started()) << "the player's windows did not show";
        // The first activation has read the volume and set the slider from it.
        ASSERT_TRUE(player.playerActive());
        index = testing_support::ourStreamIndex(player.pid());
        ASSERT_GE(index, 0) << "the player has no stream in the server";
    }
    bool setOutside(const std::string &volumes) {
        return run("pactl set-sink-input-volume " + std::to_string(index) + " " + volumes);
    }
    std::vector<long> volumes() { return testing_support::ourStreamVolumes(player.pid()); }

    RunningPlayer player; // holds the display and the sink's volume while it runs
    long index = -1;
};

TEST_F(WaveVolumeProgram, AVolumeSetOutsideShowsInTheSliderAtTheNextActivation) {
    ASSERT_TRUE(setOutside("50%"));
    ASSERT_TRUE(player.activateThroughTheBackground());
    // The slider moved, so both channels were set to its position.
    const std::vector<long> written = volumes();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], written[1]);
    EXPECT_NEAR(written[0], 32768, 1);

    const auto slider = player.closeAndReadWaveSlider();
    ASSERT_TRUE(slider) << "the program did not close with its snapshot";
    EXPECT_TRUE(*slider == 32767 || *slider == 32768) << *slider;
    EXPECT_EQ(written[0], serverSteps(*slider));
}

TEST_F(WaveVolumeProgram, UnbalancedAtTheSlidersAverageStaysAndTheSliderDrivesBothChannels) {
    ASSERT_TRUE(setOutside("50%"));
    ASSERT_TRUE(player.activateThroughTheBackground());
    const std::vector<long> balanced = volumes();
    ASSERT_EQ(balanced.size(), 2u);
    // The slider's position, from the server's steps it was written as.
    const long position = std::lround(balanced[0] * 65535.0 / 65536.0);

    const std::vector<long> unbalanced = {serverSteps(position + 12000),
                                          serverSteps(position - 12000)};
    ASSERT_TRUE(setOutside(std::to_string(unbalanced[0]) + " " + std::to_string(unbalanced[1])));
    ASSERT_TRUE(player.activateThroughTheBackground());
    EXPECT_EQ(volumes(), unbalanced) << "an average equal to the slider must write nothing";

    // Activations do read: another volume set outside moves the slider and is written back.
    ASSERT_TRUE(setOutside("25%"));
    ASSERT_TRUE(player.activateThroughTheBackground());
    const std::vector<long> quarter = volumes();
    ASSERT_EQ(quarter.size(), 2u);
    EXPECT_EQ(quarter[0], quarter[1]);
    EXPECT_NEAR(quarter[0], 16384, 1);

    // Two steps of the thumb from the left end: about 1000 of 65535, both channels about 1.5 %.
    ASSERT_TRUE(player.middleClickWaveSlider(9));
    QThread::msleep(500);
    const std::vector<long> low = volumes();
    const auto slider = player.closeAndReadWaveSlider();
    ASSERT_TRUE(slider) << "the program did not close with its snapshot";
    EXPECT_GT(*slider, 600);
    EXPECT_LT(*slider, 1400);
    EXPECT_EQ(low, (std::vector<long>{serverSteps(*slider), serverSteps(*slider)}));
}

} // namespace
