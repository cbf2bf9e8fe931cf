// Runs the player's effect chain over raw stereo float samples (what `sox in.wav -t f32 -` writes)
// in 1024-frame blocks and prints how long the processing alone took. Reading the file is not
// timed. Used by effects_vs_sox.sh.
//
//   render_chain <samples.f32> [--sox-eq] [--repeat N]
#include "core/reclaimer.h"
#include "dsp/fx_system.h"
#include "fx_bench_chains.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
        for (size_t done = 0; done < frames; done += kBlock)
            fx.process(audio.data() + 2 * done,
                       static_cast<int>(std::min<size_t>(kBlock, frames - done)));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        double check = 0;
        for (size_t i = 0; i < audio.size(); i += 4096)
            check += audio[i];
        std::printf("%.4f seconds for %zu frames (checksum %.3f)\n", took.count(), frames, check);
    }
    return 0;
}
