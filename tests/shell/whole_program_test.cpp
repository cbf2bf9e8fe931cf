// The whole program on a real X display with a window manager: started as a user starts it and
// closed through the window manager (Alt+F4 on the player window), it leaves the 488-byte
// snapshot beside the executable and ends.
#include "pulse_sink.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

std::filesystem::path programPath() {
    // The test program lives in tests/ of the build tree, the player at its top.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
           "velmorinth";
}

bool displayAvailable() {
    return qEnvironmentVariableIsSet("DISPLAY") && shell_tests::runCommand("xdpyinfo") &&
           shell_tests::runCommand("command -v xdotool");
}

// The X window ids of the player window (970 x 498) of `pid`, polled until it shows.
std::string waitForPlayerWindow(qint64 pid) {
    const std::string search = "xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                               " --name '^Velmorinth$'";
    for (int attempt = 0; attempt < 150; ++attempt) {
        if (const auto ids = shell_tests::runCommand(search)) {
            std::istringstream lines(*ids);
            for (std::string id; std::getline(lines, id);) {
                const auto geometry = shell_tests::runCommand("xdotool getwindowgeometry " + id);
                if (geometry && geometry->find("970x498") != std::string::npos) return id;
            }
        }
        QThread::msleep(200);
    }
    return {};
}

TEST(WholeProgram, ClosingThePlayerWindowWritesTheSnapshotAndEnds) {
    if (!displayAvailable())
        GTEST_SKIP() << "needs an X display with xdotool (scripts/services.sh start_display)";
    // The program reads and sets the main volume when it activates.
    const shell_tests::SinkVolumeGuard sink;
    const auto program = programPath();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    const QString snapshot = QString::fromStdString((program.parent_path() / "Velmorinth.last"));
    QFile::remove(snapshot);

    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // No session bus: a player the user runs must neither take this one's place nor be taken.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmorinth-no-bus");
    player.setProcessEnvironment(environment);
    player.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(player.waitForStarted(10000));

    const std::string window = waitForPlayerWindow(player.processId());
    if (window.empty()) {
        player.kill();
        player.waitForFinished();
        FAIL() << "the player window did not show";
    }
    ASSERT_TRUE(shell_tests::runCommand("xdotool windowactivate --sync " + window +
                                        " key --clearmodifiers alt+F4"));
    const bool ended = player.waitForFinished(30000);
    if (!ended) player.kill();
    ASSERT_TRUE(ended) << "the program did not end after its player window closed";
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0);

    QFile file(snapshot);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no Velmorinth.last beside the program";
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 488);
    EXPECT_EQ(bytes.at(480), 1) << "the background box starts checked";
    EXPECT_EQ(bytes.mid(482, 2), QByteArray::fromHex("8000")) << "channel volume 128";
    file.close();
    QFile::remove(snapshot);
}

} // namespace
