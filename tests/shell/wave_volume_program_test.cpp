// "Wave volume" in the whole program on a real X display with a window manager and the sound
// server's null sink: it is the volume of the player's own stream in the server, so the desktop's
// per-application volume (here pactl) shows in the slider at the player window's next activation,
// and the slider's moves show there. The slider's position is read from the snapshot the program
// writes when its window is closed.
#include "../playback/sound_server_probe.h"
#include "pulse_sink.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using shell_tests::runCommand;

// The server's steps for a slider position: 0 .. 65535 onto 0 .. 65536 (100 %), to the nearest.
long serverSteps(long position) {
    return std::lround(position * 65536.0 / 65535.0);
}

// The player as a user starts it, with its two windows found on the display.
class RunningPlayer {
  public:
    RunningPlayer() {
        program_ = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                   "Velmorinth";
        snapshot_ = QString::fromStdString(program_.parent_path() / "Velmorinth.last");
        QFile::remove(snapshot_);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        process_.setProcessEnvironment(environment);
        process_.start(QString::fromStdString(program_.string()), {});
        if (!process_.waitForStarted(10000)) return;
        pid_ = static_cast<pid_t>(process_.processId());
        // The player window (970 x 498) and the background window behind it.
        for (int attempt = 0; attempt < 150 && (player_.empty() || background_.empty());
             ++attempt) {
            QThread::msleep(200);
            const auto ids = runCommand("xdotool search --all --onlyvisible --pid " +
                                        std::to_string(pid_) + " --class .");
            if (!ids) continue;
            std::istringstream lines(*ids);
            for (std::string id; std::getline(lines, id);) {
                const auto geometry = runCommand("xdotool getwindowgeometry " + id);
                if (!geometry) continue;
                if (geometry->find("970x498") != std::string::npos)
                    player_ = id;
                else if (geometry->find("970x") != std::string::npos)
                    background_ = id;
            }
        }
    }
    ~RunningPlayer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
        QFile::remove(snapshot_);
    }

    bool started() const { return !player_.empty() && !background_.empty(); }

    static std::string hex(const std::string &decimal) {
        std::ostringstream text;
        text << "0x" << std::hex << std::stoul(decimal);
        return text.str();
    }
    pid_t pid() const { return pid_; }

    // Waits until the player window holds the focus (its activation handler has run by then, or
    // runs right after).
    bool playerActive() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const auto active = runCommand("xdotool getactivewindow");
            if (active && std::stoul(*active) == std::stoul(player_)) {
                QThread::msleep(300);
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

    // The focus goes to the background window, which passes it on to the player window: the
    // player window's activation, as a user brings it about. Watched on the window manager's
    // record of the active window, where both changes show in order; the window manager may skip
    // the background's turn there, and then it is asked again.
    bool activateThroughTheBackground() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (focusPassesThroughTheBackground()) {
                QThread::msleep(300); // the program handles the focus it was given
                return true;
            }
        }
        return false;
    }

    // A middle click puts the wave-volume slider's thumb where the pointer is, `x` pixels into it.
    bool middleClickWaveSlider(int x) {
        return runCommand("xdotool mousemove --window " + player_ + " " + std::to_string(817 + x) +
                          " 464 click 2")
            .has_value();
    }

    // Closes the player window through the window manager; the wave slider's position from the
    // snapshot the program writes, if it ended as it should.
    std::optional<int> closeAndReadWaveSlider() {
        if (!runCommand("xdotool windowactivate --sync " + player_ +
                        " key --clearmodifiers alt+F4"))
            return std::nullopt;
        if (!process_.waitForFinished(30000) || process_.exitCode() != 0) return std::nullopt;
        QFile file(snapshot_);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray bytes = file.readAll();
        if (bytes.size() != 488) return std::nullopt;
        return static_cast<uint8_t>(bytes[484]) | static_cast<uint8_t>(bytes[485]) << 8;
    }

  private:
    bool focusPassesThroughTheBackground() {
        QProcess spy;
        spy.start("xprop", {"-root", "-spy", "_NET_ACTIVE_WINDOW"});
        if (!spy.waitForStarted(5000) || !spy.waitForReadyRead(5000)) return false;
        spy.readAll(); // the window active now
        if (!runCommand("xdotool windowactivate " + background_)) return false;
        const std::string background = "# " + hex(background_) + "\n";
        const std::string player = "# " + hex(player_) + "\n";
        const auto passed = [&](const std::string &seen) {
            const size_t first = seen.find(background);
            return first != std::string::npos && seen.find(player, first) != std::string::npos;
        };
        std::string seen;
        for (int round = 0; round < 20 && !passed(seen); ++round) {
            spy.waitForReadyRead(100);
            seen += spy.readAll().toStdString();
        }
        spy.kill();
        spy.waitForFinished();
        return passed(seen);
    }

    std::filesystem::path program_;
    QString snapshot_;
    QProcess process_;
    pid_t pid_ = 0;
    std::string player_;
    std::string background_;
};

class WaveVolumeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("DISPLAY") || !runCommand("xdpyinfo") ||
            !runCommand("command -v xdotool"))
            GTEST_SKIP() << "needs an X display with xdotool (scripts/services.sh start_display)";
        if (!shell_tests::soundServerAnswers()) GTEST_SKIP() << "needs a sound server";
        ASSERT_TRUE(player.started()) << "the player's windows did not show";
        // The first activation has read the volume and set the slider from it.
        ASSERT_TRUE(player.playerActive());
        index = audio_test::ourStreamIndex(player.pid());
        ASSERT_GE(index, 0) << "the player has no stream in the server";
    }
    bool setOutside(const std::string &volumes) {
        return runCommand("pactl set-sink-input-volume " + std::to_string(index) + " " + volumes)
            .has_value();
    }
    std::vector<long> volumes() { return audio_test::ourStreamVolumes(player.pid()); }

    // The program reads and sets the main volume when it activates.
    shell_tests::SinkVolumeGuard sink;
    RunningPlayer player;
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
