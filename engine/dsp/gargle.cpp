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
    state_.period = std::max(2, sampleRate_ / std::max(1, params().rateHz));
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
    const int rise = i < half ? i : state_.period - i;
    return static_cast<float>(rise) / static_cast<float>(half);
}

void GargleUnit::render(float *stereo, int frames) noexcept {
    for (int n = 0; n < frames; ++n) {
        float gain = envelope(state_.shape);
        if (state_.fade.running())
            gain = between(envelope(state_.previousShape), gain, state_.fade.next());
        stereo[2 * n] *= gain;
        stereo[2 * n + 1] *= gain;
        if (++state_.counter >= state_.period) state_.counter = 0;
    }
}

} // namespace engine
