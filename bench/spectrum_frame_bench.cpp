// One frame of the player's spectrum display on the user-interface thread: fetching the engine's
// spectrum (the engine runs its FFT inside that call) and composing 80 bars or 20 blocks in the
// back buffer. The engine runs in non-real-time mode on a playing stream.
#include "fmod.h"
#include "mini_spectrum.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

TMiniSpectrum *display = nullptr;

void drawFrames(benchmark::State &state, TSpectrumStyle style) {
    display->setStyle(style);
    for (auto _ : state)
        display->DrawSpectrum();
}

void BM_SpectrumFrameSmooth(benchmark::State &state) {
    drawFrames(state, ssSmooth);
}
BENCHMARK(BM_SpectrumFrameSmooth)->Unit(benchmark::kMicrosecond);

void BM_SpectrumFrameBlock(benchmark::State &state) {
    drawFrames(state, ssBlock);
}
BENCHMARK(BM_SpectrumFrameBlock)->Unit(benchmark::kMicrosecond);

// The fetch alone, for comparison.
void BM_SpectrumFetch(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(FSOUND_DSP_GetSpectrum());
}
BENCHMARK(BM_SpectrumFetch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME) || !FSOUND_Init(44100, 128, 6)) {
        std::fprintf(stderr, "engine would not start (error %d)\n", FSOUND_GetError());
        return 1;
    }
    FSOUND_STREAM *stream = FSOUND_Stream_Open(VELMORINTH_CORPUS "/wav/Front_Center.wav",
                                               FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0);
    if (!stream || FSOUND_Stream_Play(FSOUND_FREE, stream) < 0) {
        std::fprintf(stderr, "stream would not play (error %d)\n", FSOUND_GetError());
        return 1;
    }
    auto owned = std::make_unique<TMiniSpectrum>();
    display = owned.get();
    display->setEnabled(true);
    // Half a second of sound, so that the analysed window holds music.
    std::vector<float> mix(2 * 22050);
    FSOUND_RenderOffline(mix.data(), 22050);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    owned.reset();
    FSOUND_Close();
    return 0;
}
