/*
 * Renders the chorus and the flanger. The constructor sizes the delay lines, lets apply() set
 * every ramp target and then snaps each ramp to its target, so the first block plays at the given
 * settings. run() works in 32-frame chunks. The per-chunk ramps and the LFO phase move once per
 * chunk. The LFO is interpolated per sample between the end value saved in lfoValue and the new
 * end value. A chunk with no wet signal goes through fill(), which only keeps the lines fed.
 */
#include "dsp/modulated_delay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// The LFO is evaluated exactly at chunk boundaries and interpolated linearly inside a chunk; at
// 10 Hz and 32 samples the error is far below a thousandth of the swing.
constexpr int kChunk = 32;

// Triangle in the same phase convention as sin(2 pi p): 0 at p = 0, 1 at 1/4, -1 at 3/4.
float triangle(double p) {
    // Taking the fractional part lets callers pass phases outside [0, 1), such as a negative
    // offset: p = -0.25 gives x = 0.75 and returns -1, as sin(2 pi * -0.25) does.
    const double x = p - std::floor(p);
    if (x < 0.25) return static_cast<float>(4.0 * x);
    if (x < 0.75) return static_cast<float>(2.0 - 4.0 * x);
    return static_cast<float>(4.0 * x - 4.0);
}

// Phase index 0..4 (-180, -90, 0, +90, +180 degrees of the right LFO against the left) as offsets
// in cycles: +-180 put the half-cycle on the right or on the left channel respectively.
void phaseOffsets(int index, float &left, float &right) {
    static constexpr float kLeft[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f};
    static constexpr float kRight[5] = {0.5f, -0.25f, 0.0f, 0.25f, 0.0f};
    // The index must lie in 0..4, and apply() clamps it. Index 1 gives the right LFO triangle(p -
    // 0.25), a quarter cycle behind the left.
    left = kLeft[index];
    right = kRight[index];
}

} // namespace

ModulatedDelayUnit::ModulatedDelayUnit(FxType type, int sampleRate, const ModDelayParams &params)
    : EffectUnit(type, params), flanger_(type == FxType::Flanger), sampleRate_(sampleRate),
      ramp_(rampFrames(sampleRate)), rampChunks_(std::max(1, ramp_ / kChunk)) {
    const double maxDelayMs = flanger_ ? 4.0 : 20.0;
    // The line holds 1.5 times the longest delay plus 8 samples. A chorus at 44100 Hz gets 1.5 *
    // 20 * 44.1 = 1323 + 8 = 1331 samples, and a flanger gets 264 + 8 = 272.
    const size_t longest = static_cast<size_t>(1.5 * maxDelayMs * sampleRate / 1000.0) + 8;
    state_.lines[0].allocate(longest);
    // The chorus only ever uses lines[0].
    if (flanger_) state_.lines[1].allocate(longest);
    apply();
    for (LinearRamp *r : {&state_.wet, &state_.feedback, &state_.centre, &state_.swing,
                          &state_.phaseOffset[0], &state_.phaseOffset[1], &state_.waveMix})
        r->reset(r->target());
    // Seeds the chunk-start LFO values from phase 0 with the snapped offsets, so the first chunk
    // interpolates from the true start rather than from 0.
    for (int ch = 0; ch < 2; ++ch)
        state_.lfoValue[ch] = lfoAt(ch, state_.phase);
}

void ModulatedDelayUnit::apply() noexcept {
    const ModDelayParams &p = params();
    // 10 ms at 48000 Hz is 480 samples. The centre is then 482, and a depth of 50 gives a swing of
    // 120, so reads move between 362 and 602 samples back.
    const float delaySamples = p.delay * static_cast<float>(sampleRate_) / 1000.0f;
    state_.wet.setTarget(p.wetDryMix / 100.0f, ramp_);
    state_.feedback.setTarget(p.feedback / 100.0f, ramp_);
    state_.centre.setTarget(delaySamples + 2.0f, ramp_);
    state_.swing.setTarget(p.depth / 100.0f * delaySamples / 2.0f, ramp_);
    float left = 0.0f, right = 0.0f;
    phaseOffsets(std::clamp(p.phase, 0, 4), left, right);
    // These ramps are stepped once per chunk, so they get ramp_ / 32 steps (at least one) and
    // glide about as long as the per-sample ramps.
    state_.phaseOffset[0].setTarget(left, rampChunks_);
    state_.phaseOffset[1].setTarget(right, rampChunks_);
    state_.waveMix.setTarget(p.waveform == 1 ? 1.0f : 0.0f, rampChunks_);
}

float ModulatedDelayUnit::lfoAt(int channel, double phase) const noexcept {
    const double p = phase + state_.phaseOffset[channel].value();
    const float tri = triangle(p);
    const float mix = state_.waveMix.value();
    if (mix <= 0.0f) return tri;
    const float sine = static_cast<float>(std::sin(2.0 * std::numbers::pi * p));
    return tri + (sine - tri) * mix;
}

void ModulatedDelayUnit::render(float *stereo, int frames) noexcept {
    if (flanger_) {
        run<true>(stereo, frames);
    } else {
        run<false>(stereo, frames);
    }
}

// No wet signal and no feedback, and nothing ramping: what comes out is the dry path alone, and the
// delay lines only need to be kept filled for when the wet mix comes up.
bool ModulatedDelayUnit::silentWet() const noexcept {
    // The per-sample ramps must be settled too, because fill() never steps them and a moving ramp
    // would stall while chunks are skipped.
    const State &s = state_;
    return !s.wet.ramping() && !s.feedback.ramping() && !s.centre.ramping() && !s.swing.ramping() &&
           s.wet.value() == 0.0f && s.feedback.value() == 0.0f;
}

// What the per-sample loop does with a wet mix and feedback of 0.
template <bool Flanger> void ModulatedDelayUnit::fill(float *stereo, int frames) noexcept {
    // The flanger still shifts its dry history, so it outputs the input two samples late, as the
    // full loop does at wet 0. The chorus leaves the frames as they are.
    State &s = state_;
    for (int n = 0; n < frames; ++n) {
        float *frame = stereo + 2 * n;
        if constexpr (Flanger) {
            for (int ch = 0; ch < 2; ++ch) {
                s.lines[ch].write(flushTiny(frame[ch]));
                s.lines[ch].advance();
                const float dry = s.dryHistory[ch][1];
                s.dryHistory[ch][1] = s.dryHistory[ch][0];
                s.dryHistory[ch][0] = frame[ch];
                frame[ch] = dry;
            }
        } else {
            s.lines[0].write(flushTiny(0.5f * (frame[0] + frame[1])));
            s.lines[0].advance();
        }
    }
}

template <bool Flanger> void ModulatedDelayUnit::run(float *stereo, int frames) noexcept {
    State &s = state_;
    const double phaseStep = params().frequency / static_cast<double>(sampleRate_);
    for (int start = 0; start < frames; start += kChunk) {
        const int len = std::min(kChunk, frames - start);
        // These ramps step before the end value is computed, so a change of phase offset or
        // waveform glides in through the interpolation instead of jumping.
        s.phaseOffset[0].next();
        s.phaseOffset[1].next();
        s.waveMix.next();
        s.phase += phaseStep * len;
        s.phase -= std::floor(s.phase);
        float lfo[2], lfoStep[2];
        for (int ch = 0; ch < 2; ++ch) {
            const float end = lfoAt(ch, s.phase);
            lfo[ch] = s.lfoValue[ch];
            // lfo is advanced before use, so the first sample gets start + step and the last one
            // lands on the end value. From 0.2 to 0.6 over 32 samples, the step is 0.0125.
            lfoStep[ch] = (end - lfo[ch]) / static_cast<float>(len);
            s.lfoValue[ch] = end;
        }
        // This check comes after the LFO update, so phase and lfoValue stay continuous through
        // silent chunks.
        if (silentWet()) {
            fill<Flanger>(stereo + 2 * start, len);
            continue;
        }
        for (int n = start; n < start + len; ++n) {
            float *frame = stereo + 2 * n;
            const float wet = s.wet.next();
            const float fb = s.feedback.next();
            const float centre = s.centre.next();
            const float swing = s.swing.next();
            // Feedback is read at the unmodulated centre, truncated to whole samples.
            const size_t feedbackTap = static_cast<size_t>(centre);
            lfo[0] += lfoStep[0];
            lfo[1] += lfoStep[1];
            float delayed[2];
            if constexpr (Flanger) {
                for (int ch = 0; ch < 2; ++ch) {
                    DelayLine &line = s.lines[ch];
                    delayed[ch] = line.readFractional(centre + lfo[ch] * swing);
                    line.write(flushTiny(fb * line.read(feedbackTap) + frame[ch]));
                    line.advance();
                    const float dry = s.dryHistory[ch][1];
                    s.dryHistory[ch][1] = s.dryHistory[ch][0];
                    s.dryHistory[ch][0] = frame[ch];
                    // Crossfades from the input of two samples back to the delayed signal by the
                    // wet amount.
                    frame[ch] = dry + (delayed[ch] - dry) * wet;
                }
            } else {
                DelayLine &line = s.lines[0];
                delayed[0] = line.readFractional(centre + lfo[0] * swing);
                // Both channels read the one mono line at their own LFO positions, so the phase
                // setting acts here. Each channel keeps its own undelayed dry signal.
                delayed[1] = line.readFractional(centre + lfo[1] * swing);
                const float mono = 0.5f * (frame[0] + frame[1]);
                line.write(flushTiny(fb * line.read(feedbackTap) + mono));
                line.advance();
                frame[0] += (delayed[0] - frame[0]) * wet;
                frame[1] += (delayed[1] - frame[1]) * wet;
            }
        }
    }
}

} // namespace engine
