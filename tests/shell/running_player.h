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
#include <sstream>
#include <string>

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

    QProcess process;
    // X window ids in decimal, as xdotool prints them.
    std::string playerWindow;
    std::string backgroundWindow;

  private:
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
    testing_support::SinkVolumeGuard
        sink_; // the program reads and sets the main volume when it activates
};

} // namespace shell_tests
