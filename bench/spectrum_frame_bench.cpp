// One frame of the player's spectrum display on the user-interface thread: fetching the engine's
// spectrum (the engine runs its FFT inside that call), composing 80 bars or 20 blocks in the back
// buffer and getting it to the screen. The engine runs in non-real-time mode on a playing stream.
//
// With an X display (DISPLAY set) the display shows in a window there, and the frames go to the
// screen as the timer's ticks send them (straight onto the window); beside them, the same frame
// through a repaint of the widget (the toolkit's backing store and its flush), for comparison in
// one run. Without a display the frames are only composed (offscreen).
#include "fmod.h"
#include "mini_spectrum.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

TMiniSpectrum *display = nullptr;

void drawFrames(benchmark::State &state, TSpectrumStyle style) {
    display->setStyle(style);
    for (auto _ : state)
        display->DrawSpectrum();
    QCoreApplication::processEvents();
}

void BM_SpectrumFrameSmooth(benchmark::State &state) {
    drawFrames(state, ssSmooth);
}
BENCHMARK(BM_SpectrumFrameSmooth)->Unit(benchmark::kMicrosecond);

void BM_SpectrumFrameBlock(benchmark::State &state) {
    drawFrames(state, ssBlock);
}
BENCHMARK(BM_SpectrumFrameBlock)->Unit(benchmark::kMicrosecond);

// A fresh frame (the paint composes one) shown by a repaint through the toolkit.
void BM_SpectrumFrameByRepaint(benchmark::State &state) {
    display->setStyle(ssSmooth);
    for (auto _ : state)
        display->repaint();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SpectrumFrameByRepaint)->Unit(benchmark::kMicrosecond);

// The fetch alone, for comparison.
void BM_SpectrumFetch(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(FSOUND_DSP_GetSpectrum());
}
BENCHMARK(BM_SpectrumFetch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    const bool onDisplay = std::getenv("DISPLAY") != nullptr;
    qputenv("QT_QPA_PLATFORM", onDisplay ? "xcb" : "offscreen");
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
    // A small window holding the display, as the player's panel does.
    auto host = std::make_unique<QWidget>();
    host->resize(80, 32);
    display = new TMiniSpectrum(host.get());
    display->setEnabled(true);
    if (onDisplay) {
        host->show();
        for (int round = 0; round < 50; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::printf("frames %s\n", onDisplay ? "on the X display" : "composed offscreen");
    // Half a second of sound, so that the analysed window holds music.
    std::vector<float> mix(2 * 22050);
    FSOUND_RenderOffline(mix.data(), 22050);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    host.reset();
    FSOUND_Close();
    return 0;
}
