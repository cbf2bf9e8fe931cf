// The whole program on a real X display with a window manager, started as a user starts it and
// driven through the window manager: closing the player window (Alt+F4) leaves the 488-byte
// snapshot beside the executable and ends the run; closing the background window (the close
// command a task bar sends) ends it without the snapshot; minimising the player window leaves the
// background window where it is, and after a restore both windows are there.
#include "running_player.h"

#include <gtest/gtest.h>

namespace {

using shell_tests::isViewable;
using shell_tests::RunningPlayer;
using shell_tests::waitUntil;
using testing_support::run;
using namespace std::chrono_literals;

#define SKIP_WITHOUT_DISPLAY()                                                                     \
    if (!shell_tests::displayAvailable())                                                          \
    GTEST_SKIP() << "needs an X display with xdotool (scripts/services.sh start_display)"

TEST(WholeProgram, ClosingThePlayerWindowWritesTheSnapshotAndEnds) {
    SKIP_WITHOUT_DISPLAY();
    RunningPlayer player;
    ASSERT_TRUE(player.started()) << "the two windows did not show";

    ASSERT_TRUE(run("xdotool windowactivate --sync " + player.playerWindow +
                    " key --clearmodifiers alt+F4"));
    ASSERT_TRUE(player.endsWithin(30s)) << "the program did not end after its player window closed";
    EXPECT_EQ(player.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.process.exitCode(), 0);

    QFile file(RunningPlayer::snapshotPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no Velmorinth.last beside the program";
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 488);
    EXPECT_EQ(bytes.at(480), 1) << "the background box starts checked";
    EXPECT_EQ(bytes.mid(482, 2), QByteArray::fromHex("8000")) << "channel volume 128";
}

TEST(WholeProgram, ClosingTheBackgroundWindowEndsTheRunWithoutWritingTheSnapshot) {
    SKIP_WITHOUT_DISPLAY();
    if (!run("command -v wmctrl")) GTEST_SKIP() << "needs wmctrl";
    RunningPlayer player;
    ASSERT_TRUE(player.started()) << "the two windows did not show";

    // What a task bar's close command does: ask the window manager to close the window.
    ASSERT_TRUE(run("wmctrl -i -c " + player.backgroundWindow));
    ASSERT_TRUE(player.endsWithin(30s)) << "closing the background window did not end the run";
    EXPECT_EQ(player.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.process.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(RunningPlayer::snapshotPath()))
        << "the player window's close handler ran";
}

TEST(WholeProgram, MinimisingAndRestoringThePlayerWindowKeepsTheBackgroundWindow) {
    SKIP_WITHOUT_DISPLAY();
    RunningPlayer player;
    ASSERT_TRUE(player.started()) << "the two windows did not show";

    ASSERT_TRUE(run("xdotool windowminimize --sync " + player.playerWindow));
    ASSERT_TRUE(waitUntil([&] { return !isViewable(player.playerWindow); }))
        << "the player window did not go away";
    // Give the program time to react to its window going away.
    QThread::msleep(1000);
    EXPECT_TRUE(isViewable(player.backgroundWindow)) << "the background window went with it";

    ASSERT_TRUE(run("xdotool windowactivate --sync " + player.playerWindow));
    EXPECT_TRUE(waitUntil([&] { return isViewable(player.playerWindow); }))
        << "the player window did not come back";
    EXPECT_TRUE(waitUntil([&] { return isViewable(player.backgroundWindow); }, 5s))
        << "the background window is gone";
    EXPECT_EQ(player.process.state(), QProcess::Running);
}

} // namespace
