// Runs the player's effect chain over raw stereo float samples (what `sox in.wav -t f32 -` writes)
// in 1024-frame blocks and prints how long the processing alone took. Reading the file is not
// timed. Used by effects_vs_sox.sh.
//
//   render_chain <samples.f32> [--sox-eq] [--repeat N]
//
// Prints per run: wall seconds, this thread's CPU seconds, frames.
#include "common/reclaimer.h"
#include "dsp/fx_system.h"
#include "fx_bench_chains.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <samples.f32> [--sox-eq] [--repeat N]\n", argv[0]);
        return 2;
    }
    bool soxEq = false;
    int repeat = 1;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sox-eq") == 0) soxEq = true;
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = std::stoi(argv[++i]);
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    const size_t frames = bytes.size() / (2 * sizeof(float));
    std::vector<float> input(2 * frames);
    std::memcpy(input.data(), bytes.data(), input.size() * sizeof(float));

    constexpr int kBlock = 1024;
    for (int run = 0; run < repeat; ++run) {
        engine::Reclaimer reclaimer;
        engine::FxSystem fx(reclaimer);
        fx.prepare(44100, kBlock);
        bench_chains::playerChain(fx, soxEq);
        std::vector<float> audio = input;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        for (size_t done = 0; done < frames; done += kBlock)
            fx.process(audio.data() + 2 * done,
                       static_cast<int>(std::min<size_t>(kBlock, frames - done)));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cpu = threadCpuSeconds() - cpuStart;
        double check = 0;
        for (size_t i = 0; i < audio.size(); i += 4096)
            check += audio[i];
        std::printf("%.4f %.4f %zu (wall s, cpu s, frames; checksum %.3f)\n", took.count(), cpu,
                    frames, check);
    }
    return 0;
}
