// CPU cost of real-time playback of a file: plays it (looping) for a while and reads the process's
// CPU time from /proc. Usage: playback_cpu_bench FILE [seconds=30] [output=2]
#include "playback_realtime_common.h"

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [seconds] [output]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    const int output = argc > 3 ? std::atoi(argv[3]) : FSOUND_OUTPUT_DSOUND;
    if (!playback_bench::startEngine(output)) return 1;
    const int channel = playback_bench::playLooping(argv[1]);
    if (channel < 0) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(1)); // start-up is not playback

    const double cpuBefore = playback_bench::processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = playback_bench::processCpuSeconds() - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

    std::printf("played %.1f s of %s on output %d\n", wall, argv[1], output);
    std::printf("CPU %.3f s = %.2f %% of one core (target < 1 %%)\n", cpu, 100.0 * cpu / wall);
    std::printf("output latency %d ms, underruns %llu, decode starvations %llu\n",
                VELMORINTH_GetOutputLatencyMs(), VELMORINTH_GetUnderrunCount(),
                VELMORINTH_GetDecodeStarvationCount());
    FSOUND_Close();
    return 0;
}
