// Choosing the real-time output: the sound server when one answers, SDL when none does, and a
// clean, quick initialisation error when neither can play.
#include "fmod.h"
#include "levels.h"
#include "offline_engine.h"
#include "scoped_environment.h"
#include "synthetic_sources.h"
#include "temp_dir.h"
#include "test_files.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace {

// A TCP port that accepts connections (the kernel completes them) and never says a word.
struct SilentServer {
    SilentServer() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&at), size) != 0 ||
            listen(fd, 8) != 0 || getsockname(fd, reinterpret_cast<sockaddr *>(&at), &size) != 0) {
            return;
        }
        address = "tcp:127.0.0.1:" + std::to_string(ntohs(at.sin_port));
    }
    ~SilentServer() {
        if (fd >= 0) close(fd);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    int fd = -1;
    std::string address;
};

TEST(OutputChoice, WithoutASoundServerSdlTakesOverOrInitFailsQuicklyWithTheInitError) {
    SilentServer silent;
    ASSERT_FALSE(silent.address.empty());
    struct Row {
        const char *pulseServer;
        const char *sdlDriver;
        bool opens;
    };
    const Row rows[] = {
        // SDL's own null device stands in for a sound card reached without a server.
        {"unix:/nonexistent/velmorinth", "dummy", true},
        {"unix:/nonexistent/velmorinth", "velmorinth-no-such-driver", false},
        {"unix:/nonexistent/velmorinth", "pulseaudio", false},
        // A server that takes the connection and never answers: the wait for it is bounded.
        {silent.address.c_str(), "velmorinth-no-such-driver", false},
    };
    for (const Row &row : rows) {
        const std::string label =
            std::string("PULSE_SERVER=") + row.pulseServer + " SDL_AUDIODRIVER=" + row.sdlDriver;
        FSOUND_Close();
        ScopedEnvironment environment;
        environment.set("PULSE_SERVER", row.pulseServer);
        environment.set("SDL_AUDIODRIVER", row.sdlDriver);
        ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FSOUND_Init(44100, 32, 0), row.opens) << label;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << label;
        if (row.opens) {
            // Real time on the fallback device: the engine runs and plays.
            SyntheticSources sources;
            FSOUND_STREAM *stream = FSOUND_Stream_Open("sine:440:44100:44100", FSOUND_NORMAL, 0, 0);
            ASSERT_NE(stream, nullptr) << label;
            EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0) << label;
        } else {
            EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INIT) << label;
            EXPECT_EQ(FSOUND_Stream_Open("x", 0, 0, 0), nullptr) << label;
            EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED) << label;
        }
        FSOUND_Close();
    }
}

// Without a sound server the output volume is the engine's own gain, as the device hears it: SDL's
// file device stands in for a sound card and keeps what it was given.
TEST(OutputChoice, WithTheSdlFallbackTheOutputVolumeIsTheEnginesOwnGain) {
    TempDir dir;
    const std::string device = dir.file("device.raw");
    FSOUND_Close();
    ScopedEnvironment environment;
    environment.set("PULSE_SERVER", "unix:/nonexistent/velmorinth");
    environment.set("SDL_AUDIODRIVER", "disk");
    environment.set("SDL_DISKAUDIOFILE", device);
    SyntheticSources sources;
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND));
    ASSERT_TRUE(FSOUND_Init(kRate, 32, 0)) << "error " << FSOUND_GetError();
    ASSERT_TRUE(FSOUND_SetOutputVolume(16384, 65535));
    unsigned short left = 0, right = 0;
    ASSERT_TRUE(FSOUND_GetOutputVolume(&left, &right));
    EXPECT_EQ(left, 16384);
    EXPECT_EQ(right, 65535);
    FSOUND_STREAM *stream =
        FSOUND_Stream_Open("sine:440:44100:441000", FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    FSOUND_Close();
    FSOUND_SetOutputVolume(65535, 65535);

    const std::vector<float> heard = readFloats(device);
    ASSERT_GT(heard.size(), 2u * kRate / 2) << "the device got less than half a second";
    // The last 0.2 s: well after the start.
    const size_t from = heard.size() / 2 - kRate / 5;
    const double leftLevel = toneAmplitude(channel(heard, 0, from), Hz(440), SampleRate(kRate));
    const double rightLevel = toneAmplitude(channel(heard, 1, from), Hz(440), SampleRate(kRate));
    EXPECT_NEAR(rightLevel, 0.5, 0.01);
    EXPECT_NEAR(leftLevel / rightLevel, 16384 / 65535.0, 0.005);
}

} // namespace

// The program's signals stay the program's: with the engine playing in real time on either
// output, SIGTERM still ends the process (a library catching it would leave it running).
TEST(OutputChoice, TerminationSignalStillEndsTheProcessWhileTheOutputRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        const char *label;
        const char *pulseServer; // null: the environment's own server, if any
    };
    const Row rows[] = {{"default output", nullptr},
                        {"SDL fallback", "unix:/nonexistent/velmorinth"}};
    const bool serverAnswers = run("pactl info");
    for (const Row &row : rows) {
        if (!row.pulseServer && !serverAnswers) continue; // no sound server to play on here
        EXPECT_EXIT(
            {
                if (row.pulseServer) {
                    setenv("PULSE_SERVER", row.pulseServer, 1);
                    setenv("SDL_AUDIODRIVER", "dummy", 1);
                }
                FSOUND_Close();
                FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
                if (!FSOUND_Init(44100, 32, 0)) std::_Exit(3);
                raise(SIGTERM);
                std::this_thread::sleep_for(std::chrono::seconds(3));
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGTERM), "")
            << row.label;
    }
}
