// A PulseAudio server of the test's own with a null sink as its default, under a runtime path of
// its own: it can be killed, stopped and started again without disturbing the server other tests
// share. For its lifetime the process (and every program it starts) talks to this server only.
#pragma once

#include "scoped_environment.h"
#include "sound_server_probe.h"
#include "temp_dir.h"
#include "test_files.h"

#include <chrono>
#include <csignal>
#include <initializer_list>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace testing_support {

class PrivateSoundServer {
  public:
    // `modules`: further modules to load, e.g. "module-stream-restore".
    explicit PrivateSoundServer(std::initializer_list<const char *> modules = {})
        : modules_(modules) {
        environment_.set("PULSE_RUNTIME_PATH", dir_.file("runtime").string());
        environment_.set("PULSE_STATE_PATH", dir_.file("state").string());
        environment_.set("PULSE_SERVER", "unix:" + dir_.file("runtime/native").string());
    }
    ~PrivateSoundServer() { kill(); }
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // Starts the server and waits until it answers; false when it does not within 10 s.
    bool start() {
        std::vector<std::string> args = {"pulseaudio",
                                         "--daemonize=no",
                                         "--exit-idle-time=-1",
                                         "--use-pid-file=no",
                                         "--log-target=stderr",
                                         "--log-level=error",
                                         "-n",
                                         "-L",
                                         "module-native-protocol-unix auth-anonymous=1",
                                         "-L",
                                         "module-null-sink sink_name=velmorinth_private"};
        if (getuid() == 0) {
            args.insert(args.begin() + 1, {"--system=false", "--disallow-exit"});
        }
        for (const char *module : modules_) {
            args.push_back("-L");
            args.push_back(module);
        }
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (run("pactl info")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Ends the server at once, as a crash would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // The server stops answering (it is stopped, not gone), then goes on.
    void freeze() { ::kill(pid_, SIGSTOP); }
    void thaw() { ::kill(pid_, SIGCONT); }

  private:
    TempDir dir_;
    ScopedEnvironment environment_;
    std::vector<const char *> modules_;
    pid_t pid_ = -1;
};

// Polls (up to 5 s) until `done` says yes.
template <typename Done> bool eventually(Done done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

} // namespace testing_support
