// Cost of playing streams through the whole engine in non-real-time mode: decode + resample + mix
// of a 60-second MP3 (VELMORINTH_BENCH_MP3, or one made with sox and ffmpeg on first use), and the
// mixer alone over synthetic voices.
#include "core/source_factory.h"
#include "fmod.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 4096;

// Takes the path in VELMORINTH_BENCH_MP3 when it is set. Otherwise it uses a file in the temp
// directory, made once by sox (60 s of pink noise and two sines, stereo 44.1 kHz) and encoded at
// 192 kbps by ffmpeg, and later runs reuse it. If sox fails, ffmpeg is not run and no MP3 appears
// at the path.
std::string benchMp3() {
    if (const char *given = std::getenv("VELMORINTH_BENCH_MP3")) return given;
    const std::string path =
        (std::filesystem::temp_directory_path() / "velmorinth-bench-60s.mp3").string();
    if (!std::filesystem::exists(path)) {
        const std::string wav = path + ".wav";
        std::system(("sox -n -r 44100 -c 2 -b 16 " + wav +
                     " synth 60 pinknoise mix sine 220 sine 330 norm -3 >/dev/null 2>&1 && "
                     "ffmpeg -nostdin -y -i " +
                     wav + " -c:a libmp3lame -b:a 192k " + path + " >/dev/null 2>&1; rm -f " + wav)
                        .c_str());
    }
    return path;
}

// Starts the engine fresh in non-real-time mode for the object's lifetime. Closing any earlier
// session first means sessions never overlap. `ok` is true only if both output and init succeeded.
struct OfflineSession {
    explicit OfflineSession(int channels = 32) {
        FSOUND_Close();
        ok = FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME) && FSOUND_Init(kRate, channels, 6);
    }
    ~OfflineSession() { FSOUND_Close(); }
    bool ok = false;
};

void BM_Mp3StreamDecodeAndMix(benchmark::State &state) {
    const std::string path = benchMp3();
    std::vector<float> buffer(kBlock * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        // A new session in each iteration, so every iteration plays the whole file from the start,
        // with engine setup and teardown inside the timed loop.
        OfflineSession session;
        FSOUND_STREAM *stream = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL, 0, 0);
        if (!session.ok || !stream) {
            state.SkipWithError("cannot open the MP3");
            return;
        }
        const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
        FSOUND_SetPan(channel, FSOUND_STEREOPAN);
        FSOUND_SetVolume(channel, 128);
        // Until the stream has ended (its channel is free again).
        while (FSOUND_GetFrequency(channel) != 0) {
            // Whole blocks are counted, so the last one may run past the stream's end by up to
            // 4095 frames.
            FSOUND_RenderOffline(buffer.data(), kBlock);
            frames += kBlock;
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    // `frames` sums over all iterations, so audio_s is the total, not the amount per iteration;
    // x_realtime divides it by the measured time, so 2.0 means audio rendered twice as fast as it
    // plays.
    state.counters["audio_s"] = benchmark::Counter(static_cast<double>(frames) / kRate);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
}
// One iteration plays 60 s of audio, so the 2 s minimum decides how many iterations run.
BENCHMARK(BM_Mp3StreamDecodeAndMix)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Synthetic voices: nothing to decode, so this is the mixer's own cost.
class Noise final : public engine::Producer {
  public:
    explicit Noise(int rate) : rate_(rate) {}
    int sampleRate() const override { return rate_; }
    size_t render(float *stereo, size_t frames) override {
        for (size_t i = 0; i < frames * 2; ++i) {
            seed_ = seed_ * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 fall in [0, 1), so samples fall in [-0.5, 0.5); e.g.
            // seed 0x80000000 gives 0x800000 / 16777216 - 0.5 = 0.
            stereo[i] = static_cast<float>(seed_ >> 8) / 16777216.0f - 0.5f;
        }
        return frames;
    }
    bool rewind() override { return true; }

  private:
    int rate_;
    uint32_t seed_ = 1;
};

// The "path" given to FSOUND_Stream_Open here is the rate as decimal text, e.g. "48000"; atoi
// yields 0 for text that is not a number.
std::unique_ptr<engine::Producer> openNoise(const char *path) {
    return std::make_unique<Noise>(std::atoi(path));
}

// Arguments: voices, source rate (44100 plays unresampled).
void BM_MixVoices(benchmark::State &state) {
    // Every stream opened while this factory is set comes from openNoise; it is reset only after
    // the inner scope has closed the session.
    engine::setSourceFactories(&openNoise, nullptr);
    {
        // 128 channels leave room for the 32 voices of the largest case.
        OfflineSession session(128);
        const std::string rate = std::to_string(state.range(1));
        for (int v = 0; v < state.range(0); ++v) {
            const int channel =
                FSOUND_Stream_Play(FSOUND_FREE, FSOUND_Stream_Open(rate.c_str(), 0, 0, 0));
            // Odd-numbered voices keep the stereo image and even ones take pan 100.
            FSOUND_SetPan(channel, v % 2 ? FSOUND_STEREOPAN : 100);
            FSOUND_SetVolume(channel, 200);
        }
        std::vector<float> buffer(kBlock * 2);
        for (auto _ : state) {
            FSOUND_RenderOffline(buffer.data(), kBlock);
            benchmark::DoNotOptimize(buffer.data());
        }
        // Each iteration renders one 4096-frame block, so 1000 iterations are 4096000 / 44100,
        // about 92.9 s of audio.
        state.counters["x_realtime"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
    }
    engine::setSourceFactories(nullptr, nullptr);
}
// With 1 and with 8 voices, an unresampled rate is paired with a resampled one, so resampling's
// share shows by difference.
BENCHMARK(BM_MixVoices)
    ->Args({1, 44100})
    ->Args({1, 48000})
    ->Args({8, 44100})
    ->Args({8, 22050})
    ->Args({32, 48000});

} // namespace

BENCHMARK_MAIN();
