// Latency reached and underruns over a long real-time playback while the player's usual changes
// keep coming: frequency, volume and pan every 100 ms, an effect-chain rebuild every 5 s.
// Usage: playback_latency_bench FILE [seconds=120] [output=2]
#include "playback_realtime_common.h"

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [seconds] [output]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 120;
    const int output = argc > 3 ? std::atoi(argv[3]) : FSOUND_OUTPUT_DSOUND;
    if (!playback_bench::startEngine(output)) return 1;
    const int channel = playback_bench::playLooping(argv[1]);
    if (channel < 0) return 1;
    // The base frequency is read once, so each tick's frequency is an offset from it and the
    // changes never add up.
    const int base = FSOUND_GetFrequency(channel);
    FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), 1);

    const auto start = std::chrono::steady_clock::now();
    for (int tick = 1; tick <= seconds * 10; ++tick) {
        // Sleeping until start plus 100 ms per tick keeps late wake-ups from drifting the
        // schedule.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * tick));
        // The offset runs from -20 to 19 two-hundredths of base; with base 44100 and tick 1, (-19
        // * 44100) / 200 truncates to -4189, giving 39911.
        FSOUND_SetFrequency(channel, base + (tick % 40 - 20) * base / 200);
        FSOUND_SetVolume(channel, 100 + tick % 100);
        // The pan changes to 128 only on ticks that also rebuild the chain.
        FSOUND_SetPan(channel, tick % 50 == 0 ? 128 : FSOUND_STEREOPAN);
        FSOUND_DSP_GetSpectrum();
        if (tick % 50 == 0) { // the player's chain rebuild
            // The system channel stays paused while its effects are torn down and enabled again:
            // three EQ bands, chorus, echo and reverb.
            FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 1);
            FSOUND_FX_Disable(FSOUND_SYSTEMCHANNEL);
            for (unsigned type : {7u, 7u, 7u, 0u, 3u, 6u})
                FSOUND_FX_Enable(FSOUND_SYSTEMCHANNEL, type);
            FSOUND_SetPaused(FSOUND_SYSTEMCHANNEL, 0);
        }
        if (tick % 100 == 0) {
            std::printf("%4d s: latency %d ms, underruns %llu, decode starvations %llu\n",
                        tick / 10, VELMORINTH_GetOutputLatencyMs(), VELMORINTH_GetUnderrunCount(),
                        VELMORINTH_GetDecodeStarvationCount());
            // Flushing shows each ten-second line at once when the output is piped.
            std::fflush(stdout);
        }
    }
    std::printf("final: latency %d ms, underruns %llu over %d s\n", VELMORINTH_GetOutputLatencyMs(),
                VELMORINTH_GetUnderrunCount(), seconds);
    FSOUND_Close();
    return 0;
}
