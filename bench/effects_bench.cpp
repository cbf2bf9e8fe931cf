// Cost of each effect alone, of the player's whole chain and of the output limiter, on stereo
// noise in 1024-frame blocks at 44.1 kHz. items_per_second is frames per second; "realtime" is how
// many times faster than playback.
#include "common/reclaimer.h"
#include "dsp/fx_system.h"
#include "dsp/peak_limiter.h"
#include "fx_bench_chains.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 1024;

using Setup = std::function<void(engine::FxSystem &)>;

// Stereo noise in [-peak, peak] through `process`, block by block; refilling the block is not
// timed.
template <typename Process>
void runOnNoise(benchmark::State &state, float peak, Process &&process) {
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-peak, peak);
    std::vector<float> source(2 * kBlock * 64);
    for (float &v : source)
        v = dist(gen);
    std::vector<float> block(2 * kBlock);
    size_t at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy_n(source.begin() + static_cast<long>(at), block.size(), block.begin());
        at = (at + block.size()) % source.size();
        state.ResumeTiming();
        process(block.data());
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void runChain(benchmark::State &state, const Setup &setup) {
    engine::Reclaimer reclaimer;
    engine::FxSystem fx(reclaimer);
    fx.prepare(kRate, kBlock);
    setup(fx);
    runOnNoise(state, 0.5f, [&](float *block) { fx.process(block, kBlock); });
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void single(benchmark::State &state, unsigned type,
            const std::function<void(engine::FxSystem &, int)> &set) {
    runChain(state, [&](engine::FxSystem &fx) {
        const int id = fx.enable(type);
        set(fx, id);
        fx.publish();
    });
}

void BM_ParamEqBand(benchmark::State &state) {
    single(state, 7, [](auto &fx, int id) { fx.setParamEQ(id, 1000, 12, 6); });
}
void BM_ParamEqBandAtZeroGain(benchmark::State &state) {
    single(state, 7, [](auto &fx, int id) { fx.setParamEQ(id, 1000, 12, 0); });
}
void BM_Chorus(benchmark::State &state) {
    single(state, 0, [](auto &fx, int id) { fx.setChorus(id, 50, 10, 25, 1.1f, 1, 16, 3); });
}
void BM_Flanger(benchmark::State &state) {
    single(state, 4, [](auto &fx, int id) { fx.setFlanger(id, 50, 100, -50, 0.25f, 1, 2, 2); });
}
void BM_Echo(benchmark::State &state) {
    single(state, 3, [](auto &fx, int id) { fx.setEcho(id, 50, 50, 500, 500, 0); });
}
void BM_Gargle(benchmark::State &state) {
    single(state, 5, [](auto &fx, int id) { fx.setGargle(id, 20, 0); });
}
void BM_I3DL2Reverb(benchmark::State &state) {
    single(state, 6, [](auto &fx, int id) {
        fx.setI3DL2Reverb(id, -1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100,
                          5000);
    });
}
void BM_PlayerChainStartValues(benchmark::State &state) {
    runChain(state, [](engine::FxSystem &fx) { bench_chains::playerChain(fx, false); });
}
void BM_PlayerChainSoxEqGains(benchmark::State &state) {
    runChain(state, [](engine::FxSystem &fx) { bench_chains::playerChain(fx, true); });
}
void BM_EmptyChain(benchmark::State &state) {
    runChain(state, [](engine::FxSystem &) {});
}

// The output limiter on the same noise scaled by `gain`: below its ceiling it only delays, above
// it the gain computation runs on every frame.
void limiter(benchmark::State &state, float gain) {
    engine::PeakLimiter limiter(kRate);
    runOnNoise(state, gain, [&](float *block) { limiter.process(block, kBlock); });
}
void BM_PeakLimiterBelowCeiling(benchmark::State &state) {
    limiter(state, 0.9f);
}
void BM_PeakLimiterLimiting(benchmark::State &state) {
    limiter(state, 4.0f);
}

} // namespace

BENCHMARK(BM_ParamEqBand);
BENCHMARK(BM_ParamEqBandAtZeroGain);
BENCHMARK(BM_Chorus);
BENCHMARK(BM_Flanger);
BENCHMARK(BM_Echo);
BENCHMARK(BM_Gargle);
BENCHMARK(BM_I3DL2Reverb);
BENCHMARK(BM_PlayerChainStartValues);
BENCHMARK(BM_PlayerChainSoxEqGains);
BENCHMARK(BM_EmptyChain);
BENCHMARK(BM_PeakLimiterBelowCeiling);
BENCHMARK(BM_PeakLimiterLimiting);
BENCHMARK_MAIN();
