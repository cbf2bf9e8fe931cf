// Gargle: unipolar amplitude modulation, the same envelope on both channels. The period is a whole
// number of samples, floor(rate / RateHz), as the original effect counts it.
#pragma once

#include "common/ramp.h"
#include "dsp/fx_unit.h"

namespace engine {

class GargleUnit final : public EffectUnit<GargleUnit, GargleParams> {
  public:
    GargleUnit(int sampleRate, const GargleParams &params);

  private:
    friend class EffectUnit<GargleUnit, GargleParams>;
    struct State {
        int period = 2;
        int counter = 0;
        int shape = 0;
        // A change of wave shape fades from the old envelope to the new one.
        int previousShape = 0;
        Ramp fade;
    };
    void apply() noexcept;
    void render(float *stereo, int frames) noexcept;
    float envelope(int shape) const noexcept;

    int sampleRate_;
    int fadeFrames_;
    State state_;
};

} // namespace engine
