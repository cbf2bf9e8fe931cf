// The whole program as a user runs it on a real X display with a window manager: started, its
// two windows found, driven through the window system, and closed through the window manager.
#pragma once

#include "pulse_sink.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/types.h>

namespace shell_tests {

// The player as a user starts it, with its two windows found on the display. One at a time on
// the display: tests that run one hold a SinkLock.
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

    // "Load file", the path typed into the file dialog, then "Play".
    bool loadAndPlay(const std::string &path) {
        if (!runCommand("xdotool windowactivate --sync " + player_ + " mousemove --window " +
                        player_ + " 776 424 click 1"))
            return false;
        QThread::msleep(1500); // the dialog opens
        // Separate calls: "type" takes every word after it as text.
        if (!runCommand("xdotool type --delay 5 '" + path + "'") ||
            !runCommand("xdotool key Return"))
            return false;
        QThread::msleep(1000);
        return runCommand("xdotool mousemove --window " + player_ + " 776 452 click 1").has_value();
    }

    // How many windows of the program show (a message box would make a third).
    int windowsShown() {
        const auto ids = runCommand("xdotool search --all --onlyvisible --pid " +
                                    std::to_string(pid_) + " --class .");
        if (!ids) return 0;
        std::istringstream lines(*ids);
        int count = 0;
        for (std::string id; std::getline(lines, id);)
            ++count;
        return count;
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

} // namespace shell_tests
