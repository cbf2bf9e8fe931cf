// The player started as its own process on the real X display, as a user starts it, and its two
// windows found there with xdotool. The display, the sound server's sink and the snapshot beside
// the program are shared with other tests: the player holds them while it runs.
#pragma once

#include "display_lock.h"
#include "pulse_sink.h"
#include "test_files.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/types.h>

namespace shell_tests {

inline bool displayAvailable() {
    return qEnvironmentVariableIsSet("DISPLAY") && testing_support::run("xdpyinfo") &&
           testing_support::run("command -v xdotool");
}

// Polls `condition` every 100 ms until it holds or `timeout` has passed.
inline bool waitUntil(const std::function<bool()> &condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        QThread::msleep(100);
    }
}

// Whether the X server shows `window` (mapped, and its ancestors too).
inline bool isViewable(const std::string &window) {
    const auto info = testing_support::commandOutput("xwininfo -id " + window);
    return info && info->find("Map State: IsViewable") != std::string::npos;
}

class RunningPlayer {
  public:
    static std::filesystem::path programPath() {
        // The test program lives in tests/ of the build tree, the player at its top.
        return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
               "velmorinth";
    }
    static QString snapshotPath() {
        return QString::fromStdString(programPath().parent_path() / "Velmorinth.last");
    }

    RunningPlayer() {
        QFile::remove(snapshotPath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // No session bus: a player the user runs must neither take this one's place nor be taken.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmorinth-no-bus");
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(programPath().string()), {});
        if (!process.waitForStarted(10000)) return;
        waitUntil([this] {
            playerWindow = visibleWindowOfSize("970x498");
            backgroundWindow = visibleWindowOfSize("970x521");
            return !playerWindow.empty() && !backgroundWindow.empty();
        });
    }
    ~RunningPlayer() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        QFile::remove(snapshotPath());
    }
    RunningPlayer(const RunningPlayer &) = delete;
    RunningPlayer &operator=(const RunningPlayer &) = delete;

    // Both windows showed.
    bool started() const { return !playerWindow.empty() && !backgroundWindow.empty(); }
    bool endsWithin(std::chrono::milliseconds timeout) {
        return process.waitForFinished(static_cast<int>(timeout.count()));
    }

    pid_t pid() const { return static_cast<pid_t>(process.processId()); }

    // Waits until the player window holds the focus (its activation handler has run by then, or
    // runs right after).
    bool playerActive() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const auto active = testing_support::commandOutput("xdotool getactivewindow");
            if (active && std::stoul(*active) == std::stoul(playerWindow)) {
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

    // "Load file", the path typed into the file dialog, then "Play".
    bool loadAndPlay(const std::string &path) {
        using testing_support::run;
        if (!run("xdotool windowactivate --sync " + playerWindow + " mousemove --window " +
                 playerWindow + " 776 424 click 1"))
            return false;
        QThread::msleep(1500); // the dialog opens
        // Separate calls: "type" takes every word after it as text.
        if (!run("xdotool type --delay 5 '" + path + "'") || !run("xdotool key Return"))
            return false;
        QThread::msleep(1000);
        return run("xdotool mousemove --window " + playerWindow + " 776 452 click 1");
    }

    // How many windows of the program show (a message box would make a third).
    int windowsShown() const {
        const auto ids = testing_support::commandOutput(
            "xdotool search --all --onlyvisible --pid " + std::to_string(pid()) + " --class .");
        if (!ids) return 0;
        std::istringstream lines(*ids);
        int count = 0;
        for (std::string id; std::getline(lines, id);)
            ++count;
        return count;
    }

    // A middle click puts the wave-volume slider's thumb where the pointer is, `x` pixels into it.
    bool middleClickWaveSlider(int x) {
        return testing_support::run("xdotool mousemove --window " + playerWindow + " " +
                                    std::to_string(817 + x) + " 464 click 2");
    }

    // Closes the player window through the window manager; the wave slider's position from the
    // snapshot the program writes, if it ended as it should.
    std::optional<int> closeAndReadWaveSlider() {
        if (!testing_support::run("xdotool windowactivate --sync " + playerWindow +
                                  " key --clearmodifiers alt+F4"))
            return std::nullopt;
        if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
        QFile file(snapshotPath());
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray bytes = file.readAll();
        if (bytes.size() != 488) return std::nullopt;
        return static_cast<uint8_t>(bytes[484]) | static_cast<uint8_t>(bytes[485]) << 8;
    }

    QProcess process;
    // X window ids in decimal, as xdotool prints them.
    std::string playerWindow;
    std::string backgroundWindow;

  private:
    static std::string hex(const std::string &decimal) {
        std::ostringstream text;
        text << "0x" << std::hex << std::stoul(decimal);
        return text.str();
    }

    bool focusPassesThroughTheBackground() {
        QProcess spy;
        spy.start("xprop", {"-root", "-spy", "_NET_ACTIVE_WINDOW"});
        if (!spy.waitForStarted(5000) || !spy.waitForReadyRead(5000)) return false;
        spy.readAll(); // the window active now
        if (!testing_support::run("xdotool windowactivate " + backgroundWindow)) return false;
        const std::string background = "# " + hex(backgroundWindow) + "\n";
        const std::string player = "# " + hex(playerWindow) + "\n";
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

    // The first visible window of the process with the given size ("970x498").
    std::string visibleWindowOfSize(const std::string &size) const {
        const auto ids =
            testing_support::commandOutput("xdotool search --all --onlyvisible --pid " +
                                           std::to_string(process.processId()) + " --name '.*'");
        if (!ids) return {};
        std::istringstream lines(*ids);
        for (std::string id; std::getline(lines, id);) {
            const auto geometry = testing_support::commandOutput("xdotool getwindowgeometry " + id);
            if (geometry && geometry->find(size) != std::string::npos) return id;
        }
        return {};
    }

    testing_support::DisplayLock display_;
    // The program reads and sets the main volume when it activates.
    testing_support::SinkVolumeGuard sink_;
};

} // namespace shell_tests
