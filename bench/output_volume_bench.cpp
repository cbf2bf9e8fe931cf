// What the wave volume costs the caller's (user-interface) thread: reading and setting the output
// volume on the sound server (our stream's volume there, a round trip to the server each) beside
// the engine's own gain (the SDL and no-sound outputs). The first needs a sound server
// (scripts/services.sh start_sound) and is skipped without one.
#include "fmod.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void readAndSet(benchmark::State &state, int output) {
    if (output == FSOUND_OUTPUT_DSOUND && std::system("pactl info >/dev/null 2>&1") != 0) {
        state.SkipWithError("no sound server answers");
        return;
    }
    FSOUND_Close();
    if (!FSOUND_SetOutput(output) || !FSOUND_Init(44100, 32, 0)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    unsigned short level = 30000;
    for (auto _ : state) {
        unsigned short left = 0, right = 0;
        benchmark::DoNotOptimize(FSOUND_GetOutputVolume(&left, &right));
        level = static_cast<unsigned short>(level == 30000 ? 31000 : 30000);
        benchmark::DoNotOptimize(FSOUND_SetOutputVolume(level, level));
    }
    FSOUND_SetOutputVolume(65535, 65535);
    FSOUND_Close();
}

void BM_OutputVolumeOnTheSoundServer(benchmark::State &state) {
    readAndSet(state, FSOUND_OUTPUT_DSOUND);
}
void BM_OutputVolumeAsTheEnginesGain(benchmark::State &state) {
    readAndSet(state, FSOUND_OUTPUT_NOSOUND);
}

BENCHMARK(BM_OutputVolumeOnTheSoundServer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutputVolumeAsTheEnginesGain)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
