/*
 * Computes peaking-EQ coefficients and runs the band. apply() records a target and starts a glide
 * of ramp_ frames unless the target equals the current setting. render() steps the current setting
 * towards the target once per 32-frame chunk, recomputes the coefficients and filters the chunk.
 * When no glide is left and the gain is 0 dB, passThrough() replaces the filter but still updates
 * its memory.
 */
#include "dsp/param_eq.h"

#include "dsp/dsp_primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {
constexpr int kChunk = 32;
}

BiquadCoefficients peakingCoefficients(double sampleRate, double centre, double octaves,
                                       double gainDb) {
    // At 0 dB, a is 1, so numerator and denominator coincide and the filter is the identity; +6 dB
    // gives an a of about 1.41.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * centre / sampleRate;
    const double sinW0 = std::sin(w0);
    const double alpha = sinW0 * std::sinh(std::numbers::ln2 / 2.0 * octaves * w0 / sinW0);
    const double a0 = 1.0 + alpha / a;
    BiquadCoefficients k;
    k.b0 = (1.0 + alpha * a) / a0;
    k.b1 = -2.0 * std::cos(w0) / a0;
    k.b2 = (1.0 - alpha * a) / a0;
    k.a1 = k.b1;
    k.a2 = (1.0 - alpha / a) / a0;
    return k;
}

ParamEqUnit::ParamEqUnit(int sampleRate, const ParamEqParams &params)
    : EffectUnit(FxType::ParamEq, params), sampleRate_(sampleRate), ramp_(rampFrames(sampleRate)) {
    apply();
    state_.now = target_;
    state_.rampLeft = 0;
    state_.k = peakingCoefficients(sampleRate_, std::exp(target_.logCentre), target_.octaves,
                                   target_.gainDb);
}

void ParamEqUnit::apply() noexcept {
    const ParamEqParams &p = params();
    // At 48000 Hz the centre is held to 16000 Hz. It is kept as a logarithm so that the glide
    // moves by equal ratios. A bandwidth of 12 gives one octave.
    const double centre = std::min<double>(p.center, sampleRate_ / 3.0);
    target_ = {std::log(centre), p.bandwidth / 12.0, p.gain};
    // A new target during a glide restarts a full ramp from wherever now has got to.
    state_.rampLeft = state_.now == target_ ? 0 : ramp_;
}

void ParamEqUnit::render(float *stereo, int frames) noexcept {
    // frames > 0 matters because passThrough() reads the block's last frame.
    if (frames > 0 && state_.rampLeft == 0 && state_.now.gainDb == 0.0) {
        passThrough(stereo, frames);
        return;
    }
    for (int start = 0; start < frames; start += kChunk) {
        const int len = std::min(kChunk, frames - start);
        float *chunk = stereo + 2 * start;
        if (state_.rampLeft > 0) {
            const int step = std::min(len, state_.rampLeft);
            // Covering the fraction step / rampLeft of what remains is linear and arrives exactly
            // when rampLeft reaches 0. With a ramp of 1000, the first chunk covers 32/1000 of the
            // distance and the next covers 32/968 of the rest.
            const double t = static_cast<double>(step) / state_.rampLeft;
            Setting &now = state_.now;
            now.logCentre += (target_.logCentre - now.logCentre) * t;
            now.octaves += (target_.octaves - now.octaves) * t;
            now.gainDb += (target_.gainDb - now.gainDb) * t;
            state_.rampLeft -= step;
            // Snapping to the target clears rounding, so the exact 0 dB test below can succeed.
            if (state_.rampLeft == 0) now = target_;
            state_.k =
                peakingCoefficients(sampleRate_, std::exp(now.logCentre), now.octaves, now.gainDb);
        }
        if (state_.rampLeft == 0 && state_.now.gainDb == 0.0) {
            passThrough(chunk, len);
        } else {
            filter(chunk, len);
        }
    }
}

// At 0 dB the band is an exact bypass. Its memory still follows the signal (as the identity
// filter's would), so leaving the bypass later starts from the right state.
void ParamEqUnit::passThrough(const float *stereo, int frames) noexcept {
    State &s = state_;
    for (int ch = 0; ch < 2; ++ch) {
        if (frames >= 2) {
            s.x2[ch] = s.y2[ch] = stereo[2 * (frames - 2) + ch];
        } else {
            // A one-frame block shifts the old x1 and y1 down instead.
            s.x2[ch] = s.y2[ch] = s.x1[ch];
        }
        s.x1[ch] = s.y1[ch] = stereo[2 * (frames - 1) + ch];
    }
}

// Both channels in one pass: two independent recursions keep the pipeline busy.
void ParamEqUnit::filter(float *stereo, int frames) noexcept {
    State &s = state_;
    const BiquadCoefficients k = s.k;
    double xl1 = s.x1[0], xl2 = s.x2[0], yl1 = s.y1[0], yl2 = s.y2[0];
    double xr1 = s.x1[1], xr2 = s.x2[1], yr1 = s.y1[1], yr2 = s.y2[1];
    for (int n = 0; n < frames; ++n) {
        const double xl = stereo[2 * n], xr = stereo[2 * n + 1];
        const double yl = k.b0 * xl + k.b1 * xl1 + k.b2 * xl2 - k.a1 * yl1 - k.a2 * yl2;
        const double yr = k.b0 * xr + k.b1 * xr1 + k.b2 * xr2 - k.a1 * yr1 - k.a2 * yr2;
        xl2 = xl1;
        xl1 = xl;
        yl2 = yl1;
        yl1 = yl;
        xr2 = xr1;
        xr1 = xr;
        yr2 = yr1;
        yr1 = yr;
        stereo[2 * n] = static_cast<float>(yl);
        stereo[2 * n + 1] = static_cast<float>(yr);
    }
    s.x1[0] = xl1;
    s.x2[0] = xl2;
    // Only the fed-back outputs are flushed, because the inputs leave the memory after two samples
    // anyway.
    s.y1[0] = flushTiny(yl1);
    s.y2[0] = flushTiny(yl2);
    s.x1[1] = xr1;
    s.x2[1] = xr2;
    s.y1[1] = flushTiny(yr1);
    s.y2[1] = flushTiny(yr2);
}

} // namespace engine
