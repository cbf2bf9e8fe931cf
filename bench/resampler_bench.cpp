// The voice's resampling, side by side at the rates files come in, converting to the 44.1 kHz
// mix: today's libsamplerate fastest sinc, libsoxr at high quality, FFmpeg's swresample, and our
// Resampler on its fixed-ratio path (the source's own rate) and its variable one (any other
// frequency). Time per 512-frame output block of stereo music-like material; each case also reports
// its measured quality on tones up to 0.45 of the lower rate: the worst passband deviation and the
// worst level of anything else in the output (images, aliases, noise), relative to the tone.
//
//   build/bench/resampler_bench [--benchmark_filter=...]
#include "resample/resampler.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>
extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kMixRate = 44100;
constexpr size_t kBlock = 512;
constexpr double kPi = std::numbers::pi;

// Endless stereo input, played round and round: by default a few seconds of noise under two
// tones; or one steady tone, long enough never to come round while it is measured.
class LoopingInput final : public engine::ResamplerSource {
  public:
    explicit LoopingInput(int rate, double toneHz = 0) {
        const double seconds = toneHz > 0 ? 1.5 * rate / kMixRate + 1.0 : 4.0;
        frames_ = size_t(rate * seconds);
        data_.resize(frames_ * 2);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        for (size_t n = 0; n < frames_; ++n) {
            const double t = double(n) / rate;
            if (toneHz > 0) {
                data_[2 * n] = data_[2 * n + 1] = float(0.5 * std::sin(2 * kPi * toneHz * t));
                continue;
            }
            data_[2 * n] = float(0.3 * std::sin(2 * kPi * 440 * t)) + noise(random);
            data_[2 * n + 1] = float(0.3 * std::sin(2 * kPi * 3000 * t)) + noise(random);
        }
    }
    size_t read(float *stereo, size_t frames, bool &ended) noexcept override {
        ended = false;
        for (size_t done = 0; done < frames;) {
            const size_t n = std::min(frames - done, frames_ - position_);
            std::copy_n(data_.data() + position_ * 2, n * 2, stereo + done * 2);
            done += n;
            position_ = (position_ + n) % frames_;
        }
        return frames;
    }
    // A contiguous stretch of `frames` frames from where reading stands (the buffer is far
    // longer than any ask); `advance` then moves on by what was taken.
    const float *peek(size_t frames) {
        if (position_ + frames > frames_) position_ = 0;
        return data_.data() + position_ * 2;
    }
    void advance(size_t frames) { position_ += frames; }

  private:
    size_t frames_ = 0;
    std::vector<float> data_;
    size_t position_ = 0;
};

// One way of converting: fills `frames` output frames, taking input from `in`.
using Convert = std::function<void(float *out, size_t frames)>;
using Make = std::function<Convert(int source, LoopingInput &in)>;

Convert makeLibsamplerate(int source, LoopingInput &in) {
    int error = 0;
    std::shared_ptr<SRC_STATE> state(src_new(SRC_SINC_FASTEST, 2, &error), src_delete);
    if (!state) throw std::runtime_error(src_strerror(error));
    auto pending = std::make_shared<std::vector<float>>();
    return [state, pending, source, &in](float *out, size_t frames) {
        size_t done = 0;
        while (done < frames) {
            if (pending->size() < 2 * 256) {
                const float *p = in.peek(1024);
                pending->insert(pending->end(), p, p + 2048);
                in.advance(1024);
            }
            SRC_DATA data{};
            data.data_in = pending->data();
            data.input_frames = long(pending->size() / 2);
            data.data_out = out + done * 2;
            data.output_frames = long(frames - done);
            data.src_ratio = double(kMixRate) / source;
            src_process(state.get(), &data);
            pending->erase(pending->begin(), pending->begin() + data.input_frames_used * 2);
            done += size_t(data.output_frames_gen);
        }
    };
}

Convert makeSoxr(int source, LoopingInput &in) {
    soxr_error_t error = nullptr;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    std::shared_ptr<soxr> state(
        soxr_create(source, kMixRate, 2, &error, nullptr, &quality, nullptr), soxr_delete);
    if (error) throw std::runtime_error(error);
    return [state, source, &in](float *out, size_t frames) {
        size_t done = 0;
        while (done < frames) {
            const size_t feed = (frames - done) * source / kMixRate + 16;
            size_t used = 0, made = 0;
            soxr_process(state.get(), in.peek(feed), feed, &used, out + done * 2, frames - done,
                         &made);
            in.advance(used);
            done += made;
        }
    };
}

Convert makeSwresample(int source, LoopingInput &in) {
    SwrContext *raw = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, kMixRate, &stereo, AV_SAMPLE_FMT_FLT,
                        source, 0, nullptr);
    if (!raw || swr_init(raw) < 0) throw std::runtime_error("swresample");
    std::shared_ptr<SwrContext> state(raw, [](SwrContext *s) { swr_free(&s); });
    return [state, source, &in](float *out, size_t frames) {
        size_t done = 0;
        while (done < frames) {
            auto *target = reinterpret_cast<uint8_t *>(out + done * 2);
            int got = swr_convert(state.get(), &target, int(frames - done), nullptr, 0);
            if (got <= 0) {
                // swresample takes all the input it is given.
                const int feed = int((frames - done) * source / kMixRate + 16);
                const auto *p = reinterpret_cast<const uint8_t *>(in.peek(size_t(feed)));
                got = swr_convert(state.get(), &target, int(frames - done), &p, feed);
                in.advance(size_t(feed));
            }
            done += size_t(std::max(got, 0));
        }
    };
}

// Our Resampler at `speedOverOwn` times the source's own rate.
Make makeResampler(double speedOverOwn) {
    return [speedOverOwn](int source, LoopingInput &in) -> Convert {
        auto resampler = std::make_shared<engine::Resampler>(source, kMixRate, kBlock);
        const int frequency = int(std::lround(source * speedOverOwn));
        return [resampler, frequency, &in](float *out, size_t frames) {
            resampler->render(out, frames, frequency, in);
        };
    };
}

struct Quality {
    double passbandDb = 0;    // the worst deviation of a tone's level
    double spuriousDb = -400; // the worst level of everything else
};

// Tones across the passband; each fitted (a*sin + b*cos at the frequency it comes out at) over
// the middle of the output, the left channel.
Quality measure(const Make &make, int source, double speedOverOwn) {
    Quality q;
    const int lower = std::min(source, kMixRate);
    for (double share : {0.02, 0.1, 0.25, 0.4, 0.45}) {
        const double hz = share * lower;
        LoopingInput tone(source, hz);
        Convert convert = make(source, tone);
        std::vector<float> out(kMixRate * 2);
        for (size_t done = 0; done < kMixRate; done += kBlock)
            convert(out.data() + done * 2, std::min<size_t>(kBlock, kMixRate - done));
        const double heard = hz * speedOverOwn;
        double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
        const size_t from = kMixRate / 4, to = 3 * kMixRate / 4;
        for (size_t n = from; n < to; ++n) {
            const double p = 2 * kPi * heard * n / kMixRate, s = std::sin(p), c = std::cos(p);
            ss += s * s, sc += s * c, cc += c * c, xs += out[2 * n] * s, xc += out[2 * n] * c;
        }
        const double det = ss * cc - sc * sc;
        const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
        double left = 0;
        for (size_t n = from; n < to; ++n) {
            const double p = 2 * kPi * heard * n / kMixRate;
            const double d = out[2 * n] - a * std::sin(p) - b * std::cos(p);
            left += d * d;
        }
        const double level = 20 * std::log10(std::hypot(a, b) / 0.5);
        const double spurious =
            20 * std::log10(std::sqrt(left / double(to - from)) / (0.5 / std::sqrt(2.0)));
        if (std::abs(level) > std::abs(q.passbandDb)) q.passbandDb = level;
        q.spuriousDb = std::max(q.spuriousDb, spurious);
    }
    return q;
}

void run(benchmark::State &state, const Make &make, double speedOverOwn) {
    const int source = int(state.range(0));
    const Quality q = measure(make, source, speedOverOwn);
    LoopingInput in(source);
    Convert convert = make(source, in);
    std::vector<float> out(kBlock * 2);
    for (int i = 0; i < 200; ++i) // past the start-up latency
        convert(out.data(), kBlock);
    for (auto _ : state) {
        convert(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["passband_dB"] = q.passbandDb;
    state.counters["spurious_dB"] = q.spuriousDb;
    // Percent of one core that playing in real time takes (the library shows it with an 's').
    state.counters["core_pct"] = benchmark::Counter(kBlock / (100.0 * kMixRate),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// Making a voice's resampler: on the control thread when a sound starts, warm-up included.
void construct(benchmark::State &state) {
    const int source = int(state.range(0));
    for (auto _ : state) {
        engine::Resampler resampler(source, kMixRate, kBlock);
        benchmark::DoNotOptimize(&resampler);
    }
}

void rates(benchmark::internal::Benchmark *b) {
    for (int rate : {22050, 48000, 8000, 96000, 192000, 44100})
        b->Arg(rate);
    b->ArgName("from");
}

} // namespace

BENCHMARK_CAPTURE(run, libsamplerate_fastest, Make(makeLibsamplerate), 1.0)->Apply(rates);
BENCHMARK_CAPTURE(run, soxr_hq, Make(makeSoxr), 1.0)->Apply(rates);
BENCHMARK_CAPTURE(run, swresample_default, Make(makeSwresample), 1.0)->Apply(rates);
BENCHMARK_CAPTURE(run, resampler_fixed, makeResampler(1.0), 1.0)->Apply(rates);
BENCHMARK_CAPTURE(run, resampler_variable, makeResampler(1.01), 1.01)->Apply(rates);

BENCHMARK(construct)->Apply(rates)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
