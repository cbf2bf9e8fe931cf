// Sources, signals and measurements for the resampler's tests: a source over a prepared buffer
// (which can also fall behind), rendering with a frequency that changes over time, and the fit of
// a known waveform to the output (its level and everything that is not it).
#pragma once

#include "levels.h"
#include "resample/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

namespace resample_test {

using testing_support::channel;
using testing_support::decibels;
using testing_support::rms;

using Stereo = std::vector<float>; // interleaved L R
constexpr double kPi = std::numbers::pi;
constexpr int kMixRate = 44100;
constexpr size_t kBlock = 512;

// Hands out a prepared buffer. With a burst size it gives at most that many frames at a time and
// then nothing for `gap` calls, like a decoder that keeps falling behind.
class BufferSource final : public engine::ResamplerSource {
  public:
    explicit BufferSource(Stereo frames, size_t burst = 0, int gap = 0)
        : frames_(std::move(frames)), burst_(burst), gap_(gap) {}

    size_t read(float *stereo, size_t frames, bool &ended) noexcept override {
        if (burst_ > 0 && waiting_-- > 0) return 0;
        waiting_ = gap_;
        const size_t left = frames_.size() / 2 - position_;
        size_t n = std::min(frames, left);
        if (burst_ > 0) n = std::min(n, burst_);
        std::copy_n(frames_.begin() + static_cast<ptrdiff_t>(position_ * 2), n * 2, stereo);
        position_ += n;
        ended = position_ == frames_.size() / 2;
        return n;
    }

  private:
    Stereo frames_;
    size_t position_ = 0;
    size_t burst_;
    int gap_;
    int waiting_ = 0;
};

// The source's frequency for the output block starting at a frame.
using Schedule = std::function<int(size_t frame)>;

struct Rendered {
    Stereo audio;
    size_t shortBlocks = 0; // blocks the resampler could not fill
};

// Renders up to `frames` output frames in blocks, until the resampler has ended or `patience`
// calls in a row gave nothing.
inline Rendered render(engine::Resampler &resampler, engine::ResamplerSource &source, size_t frames,
                       const Schedule &frequencyAt, int patience = 1) {
    Rendered out;
    out.audio.resize(frames * 2);
    size_t done = 0;
    int emptyInARow = 0;
    while (done < frames && !resampler.ended()) {
        const size_t n = std::min(kBlock, frames - done);
        const size_t got =
            resampler.render(out.audio.data() + done * 2, n, frequencyAt(done), source);
        done += got;
        if (got < n) ++out.shortBlocks;
        emptyInARow = got == 0 ? emptyInARow + 1 : 0;
        if (emptyInARow >= patience) break;
    }
    out.audio.resize(done * 2);
    return out;
}

inline Schedule constant(int frequency) {
    return [frequency](size_t) { return frequency; };
}

// A stereo signal of sin(phase(t)) at `rate`: `left` on the left, `right` on the right, with
// raised-cosine fades of `fade` seconds at both ends.
inline Stereo fromPhase(int rate, double seconds, const std::function<double(double)> &phase,
                        double left = 0.5, double right = 0.25, double fade = 0.0) {
    const auto frames = static_cast<size_t>(seconds * rate);
    Stereo s(frames * 2);
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        double gain = 1.0;
        const double edge = std::min(t, seconds - t);
        if (edge < fade) gain = 0.5 - 0.5 * std::cos(kPi * edge / fade);
        const double v = std::sin(phase(t)) * gain;
        s[2 * n] = static_cast<float>(left * v);
        s[2 * n + 1] = static_cast<float>(right * v);
    }
    return s;
}

inline std::function<double(double)> tonePhase(double hz) {
    return [hz](double t) { return 2 * kPi * hz * t; };
}

// Exponential sweep from f0 to f1 over `seconds`; its frequency at t is f0 * (f1/f0)^(t/seconds).
struct Sweep {
    double f0, f1, seconds;
    double rate() const { return std::log(f1 / f0) / seconds; }
    double phase(double t) const { return 2 * kPi * f0 * (std::exp(rate() * t) - 1) / rate(); }
    double frequency(double t) const { return f0 * std::exp(rate() * t); }
};

// Least-squares fit of the waveform sin(phase) to one channel over frames [from, to) of a signal
// at `rate`, its amplitude and phase free and, with `drift`, also free to change steadily across
// the stretch (as a sweep's level does where the response begins to fall). Gives the fitted
// amplitude (at the middle of the stretch) and the RMS of what is left: everything that is not
// the waveform.
struct Fit {
    double amplitude = 0;
    double residual = 0;
};
inline Fit fit(const Stereo &audio, int channel, size_t from, size_t to, int rate,
               const std::function<double(double)> &phase, bool drift = false) {
    const int terms = drift ? 4 : 2;
    const double middle = 0.5 * static_cast<double>(from + to);
    const double half = 0.5 * static_cast<double>(to - from);
    const auto basis = [&](size_t n, double *b) {
        const double p = phase(static_cast<double>(n) / rate);
        const double u = (static_cast<double>(n) - middle) / half;
        b[0] = std::sin(p);
        b[1] = std::cos(p);
        b[2] = u * b[0];
        b[3] = u * b[1];
    };
    // Normal equations, solved by Gaussian elimination.
    double m[4][5] = {};
    for (size_t n = from; n < to; ++n) {
        double b[4];
        basis(n, b);
        for (int i = 0; i < terms; ++i) {
            for (int j = 0; j < terms; ++j)
                m[i][j] += b[i] * b[j];
            m[i][terms] += b[i] * audio[2 * n + channel];
        }
    }
    for (int i = 0; i < terms; ++i)
        for (int j = i + 1; j < terms; ++j) {
            const double f = m[j][i] / m[i][i];
            for (int k = i; k <= terms; ++k)
                m[j][k] -= f * m[i][k];
        }
    double c[4] = {};
    for (int i = terms - 1; i >= 0; --i) {
        double v = m[i][terms];
        for (int k = i + 1; k < terms; ++k)
            v -= m[i][k] * c[k];
        c[i] = v / m[i][i];
    }
    double left = 0;
    for (size_t n = from; n < to; ++n) {
        double b[4];
        basis(n, b);
        double d = audio[2 * n + channel];
        for (int i = 0; i < terms; ++i)
            d -= c[i] * b[i];
        left += d * d;
    }
    return {std::hypot(c[0], c[1]), std::sqrt(left / static_cast<double>(to - from))};
}

} // namespace resample_test
