/*
 * Applies one periodic gain to both channels of each frame: a square envelope for shape 1,
 * otherwise a triangle, over a period counted in whole samples. apply() derives the period and
 * starts a fade when the shape changes; render() goes sample by sample while that fade runs,
 * otherwise in runs up to the period's end. The counter lives in state_, so a hand-over keeps the
 * phase.
 */
#include "dsp/gargle.h"

#include "dsp/dsp_primitives.h"

#include <algorithm>

namespace engine {

GargleUnit::GargleUnit(int sampleRate, const GargleParams &params)
    : EffectUnit(FxType::Gargle, params), sampleRate_(sampleRate),
      fadeFrames_(rampFrames(sampleRate)) {
    state_.shape = state_.previousShape = params.waveShape;
    apply();
}

void GargleUnit::apply() noexcept {
    // Mix rate over rateHz, at least 2, with rateHz below 1 taken as 1; at 44100 Hz and 20 Hz the
    // period is 2205 samples.
    state_.period = std::max(2, sampleRate_ / std::max(1, params().rateHz));
    // A shorter period must not leave the counter past its end, or render's run length would not
    // be positive.
    state_.counter = std::min(state_.counter, state_.period - 1);
    if (params().waveShape != state_.shape) {
        state_.previousShape = state_.shape;
        state_.shape = params().waveShape;
        state_.fade.start(fadeFrames_);
    }
}

float GargleUnit::envelope(int shape) const noexcept {
    const int half = state_.period / 2;
    const int i = state_.counter;
    if (shape == 1) return i < half ? 1.0f : 0.0f;
    // Rises from 0 to 1 over the first half and falls back after it; with period 2205, half is
    // 1102 and counter 1500 gives 705 / 1102.
    const int rise = i < half ? i : state_.period - i;
    return static_cast<float>(rise) / static_cast<float>(half);
}

void GargleUnit::render(float *stereo, int frames) noexcept {
    for (int n = 0; n < frames;) {
        if (state_.fade.running()) {
            const float gain =
                between(envelope(state_.previousShape), envelope(state_.shape), state_.fade.next());
            stereo[2 * n] *= gain;
            stereo[2 * n + 1] *= gain;
            if (++state_.counter >= state_.period) state_.counter = 0;
            ++n;
            continue;
        }
        // One shape up to the end of the period: the envelope of each sample straight from the
        // counter, as envelope() gives it.
        const int period = state_.period, half = period / 2;
        // Stopping at the period's end lets the counter wrap only between runs.
        const int run = std::min(frames - n, period - state_.counter);
        float *frame = stereo + 2 * n;
        if (state_.shape == 1) {
            for (int k = 0, i = state_.counter; k < run; ++k, ++i) {
                const float gain = i < half ? 1.0f : 0.0f;
                frame[2 * k] *= gain;
                frame[2 * k + 1] *= gain;
            }
        } else {
            const auto h = static_cast<float>(half);
            for (int k = 0, i = state_.counter; k < run; ++k, ++i) {
                const float gain = static_cast<float>(i < half ? i : period - i) / h;
                frame[2 * k] *= gain;
                frame[2 * k + 1] *= gain;
            }
        }
        state_.counter += run;
        if (state_.counter >= period) state_.counter = 0;
        n += run;
    }
}

} // namespace engine
