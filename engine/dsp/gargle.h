// Gargle: unipolar amplitude modulation, the same envelope on both channels. The period is a whole
// number of samples, floor(rate / RateHz), as the original effect counts it.
#pragma once

#include "dsp/fx_unit.h"

namespace engine {

class GargleUnit final : public ParamUnit<GargleParams> {
  public:
    GargleUnit(int sampleRate, const GargleParams &params);
    void process(float *stereo, int frames) noexcept override;
    void takeOver(FxUnit &previous) noexcept override;

  private:
    struct State {
        int period = 2;
        int counter = 0;
        int shape = 0;
        // A change of wave shape fades from the old envelope to the new one.
        int previousShape = 0;
        int fadeLeft = 0;
    };
    void apply() noexcept;
    float envelope(int shape) const noexcept;

    int sampleRate_;
    int fadeFrames_;
    bool applyPending_ = false;
    State state_;
};

} // namespace engine
