// Cost of the spectrum: one analysis (window, 1024-point FFT, 512 magnitudes) on the control
// thread, and what capture() costs the audio thread per 1024-frame block, active and inactive.
#include "spectrum/spectrum_analyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> tone(int frames) {
    std::vector<float> s(2 * static_cast<size_t>(frames));
    for (int n = 0; n < frames; ++n)
        s[2 * n] = s[2 * n + 1] = 0.5f * std::sin(0.05f * n);
    return s;
}

void BM_SpectrumAnalysis(benchmark::State &state) {
    engine::SpectrumAnalyzer analyser;
    analyser.setActive(true);
    const auto block = tone(1024);
    analyser.capture(block.data(), 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyser.spectrum());
}

void BM_CaptureActive(benchmark::State &state) {
    engine::SpectrumAnalyzer analyser;
    analyser.setActive(true);
    const auto block = tone(1024);
    for (auto _ : state)
        analyser.capture(block.data(), 1024);
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_CaptureInactive(benchmark::State &state) {
    engine::SpectrumAnalyzer analyser;
    const auto block = tone(1024);
    for (auto _ : state) {
        analyser.capture(block.data(), 1024);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

} // namespace

BENCHMARK(BM_SpectrumAnalysis);
BENCHMARK(BM_CaptureActive);
BENCHMARK(BM_CaptureInactive);
BENCHMARK_MAIN();
