// The whole program while its sound server restarts, on a real X display with a window manager:
// it plays a file, the server is killed (as in a crash) and started again at the same address.
// Meanwhile the program shows no message and keeps answering (the player window's activation
// goes through); once the server is back the file is heard on its sink within 3 s. The server is
// the test's own, so killing it disturbs no other test.
#include "monitor_recording.h"
#include "private_sound_server.h"
#include "running_player.h"
#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace testing_support;

namespace {

TEST(SoundServerRestartProgram, ThePlayerPlaysOnWithoutAWordWhenTheServerComesBack) {
    if (!qEnvironmentVariableIsSet("DISPLAY") || !run("xdpyinfo") || !run("command -v xdotool"))
        GTEST_SKIP() << "needs an X display with xdotool (scripts/services.sh start_display)";
    if (!run("command -v pulseaudio") || !run("command -v parecord"))
        GTEST_SKIP() << "needs pulseaudio and parecord";
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    TempDir dir;
    const std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(run("sox -n -r 44100 -c 2 -b 16 " + tone + " synth 30 sine 880 vol 0.5"));

    shell_tests::RunningPlayer player;
    ASSERT_TRUE(player.started()) << "the player's windows did not show";
    ASSERT_TRUE(player.playerActive());
    ASSERT_TRUE(player.loadAndPlay(tone));
    expectToneWithinThreeSeconds(std::chrono::steady_clock::now(), 880);

    server.kill();
    EXPECT_TRUE(player.activateThroughTheBackground()) << "the program does not answer";
    EXPECT_EQ(player.windowsShown(), 2) << "a message showed";
    std::this_thread::sleep_for(std::chrono::seconds(1));

    ASSERT_TRUE(server.start());
    expectToneWithinThreeSeconds(std::chrono::steady_clock::now(), 880);
    EXPECT_EQ(player.windowsShown(), 2) << "a message showed";
}

} // namespace
