// Rendering and measuring helpers for the effect tests: an FxSystem driven offline, test
// signals, and the measurements the oracle checks need (levels, band levels, decay times).
#pragma once

#include "common/reclaimer.h"
#include "dsp/fx_system.h"
#include "levels.h"
#include "tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace dsp_test {

using testing_support::Hz;
using testing_support::rms;
using testing_support::SampleRate;
using testing_support::toneAmplitude;

constexpr int kRate = 44100;
using Stereo = std::vector<float>; // interleaved L R

constexpr double kPi = std::numbers::pi;

// An effect system with no audio thread: chains are retired at once.
struct Rig {
    explicit Rig(int rate = kRate, int block = 1024) : block(block) {
        reclaimer.setAudioRunning(false);
        fx.prepare(rate, block);
    }
    // Publishes and lets the swap's crossfade pass on a block of silence, so what is rendered
    // next runs through the new chain alone.
    void publish() {
        fx.publish();
        Stereo quiet(2 * static_cast<size_t>(block), 0.0f);
        fx.process(quiet.data(), block);
    }
    // Stages a chain of one unit of `type` (publish() makes it live) and returns its id.
    // Parameters set before publishing are the unit's from its first sample, with no ramp.
    int only(unsigned type) {
        fx.disableAll();
        return fx.enable(type);
    }
    void render(Stereo &audio) { render(audio, block); }
    void render(Stereo &audio, int blockFrames) {
        const int frames = static_cast<int>(audio.size() / 2);
        for (int done = 0; done < frames; done += blockFrames)
            fx.process(audio.data() + 2 * done, std::min(blockFrames, frames - done));
    }
    engine::Reclaimer reclaimer;
    engine::FxSystem fx{reclaimer};
    int block;
};

inline Stereo silence(double seconds, int rate = kRate) {
    return Stereo(2 * static_cast<size_t>(seconds * rate), 0.0f);
}

inline Stereo impulse(double seconds, float left = 1.0f, float right = 1.0f, int rate = kRate) {
    Stereo s = silence(seconds, rate);
    s[0] = left;
    s[1] = right;
    return s;
}

inline Stereo sine(double hz, double seconds, float amplitude = 0.5f, int rate = kRate,
                   bool left = true, bool right = true) {
    Stereo s = silence(seconds, rate);
    for (size_t n = 0; n < s.size() / 2; ++n) {
        const float v = amplitude * static_cast<float>(std::sin(2 * kPi * hz * n / rate));
        s[2 * n] = left ? v : 0.0f;
        s[2 * n + 1] = right ? v : 0.0f;
    }
    return s;
}

inline Stereo whiteNoise(double seconds, float amplitude = 0.5f, uint32_t seed = 1,
                         int rate = kRate) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    Stereo s = silence(seconds, rate);
    for (float &v : s)
        v = dist(gen);
    return s;
}

inline std::vector<double> channel(const Stereo &s, int ch, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size() / 2);
    std::vector<double> out;
    for (size_t n = from; n < to; ++n)
        out.push_back(s[2 * n + ch]);
    return out;
}

inline double dB(double ratio) {
    return 20.0 * std::log10(ratio);
}

// Second-order band-pass (constant 0 dB peak), run twice: a 1/3-octave analysis filter.
inline std::vector<double> thirdOctave(const std::vector<double> &x, double hz, int rate = kRate) {
    const double q = 4.32;
    const double w0 = 2 * kPi * hz / rate, alpha = std::sin(w0) / (2 * q), a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w0) / a0,
                 a2 = (1 - alpha) / a0;
    std::vector<double> y = x;
    for (int pass = 0; pass < 2; ++pass) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double &v : y) {
            const double in = v;
            const double out = b0 * in + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

// Reverberation time from an impulse response: Schroeder backward integration, a least-squares
// line through the decay curve between -5 and -35 dB, extrapolated to -60 dB (seconds).
inline double rt60(const std::vector<double> &ir, int rate = kRate) {
    std::vector<double> energy(ir.size() + 1, 0.0);
    for (size_t n = ir.size(); n-- > 0;)
        energy[n] = energy[n + 1] + ir[n] * ir[n];
    const double total = energy[0];
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (size_t n = 0; n < ir.size(); ++n) {
        const double level = 10 * std::log10(energy[n] / total);
        if (level > -5 || level < -35) continue;
        const double t = static_cast<double>(n) / rate;
        sx += t;
        sy += level;
        sxx += t * t;
        sxy += t * level;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

inline double energy(const std::vector<double> &x) {
    double e = 0;
    for (double v : x)
        e += v * v;
    return e;
}

// Largest step between neighbouring samples of one channel.
inline double maxStep(const Stereo &s, int ch, size_t from = 1, size_t to = SIZE_MAX) {
    double worst = 0;
    to = std::min(to, s.size() / 2);
    for (size_t n = std::max<size_t>(from, 1); n < to; ++n)
        worst = std::max(worst, static_cast<double>(std::fabs(s[2 * n + ch] - s[2 * n - 2 + ch])));
    return worst;
}

} // namespace dsp_test
