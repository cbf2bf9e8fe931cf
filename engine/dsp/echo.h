// Echo: one delay line per channel with feedback. The input enters scaled by sqrt(1 - f^2) so the
// echo train carries the energy of the input. With PanDelay each line is fed from the other
// channel's echo, so successive echoes alternate sides.
#pragma once

#include "common/ramp.h"
#include "dsp/dsp_primitives.h"
#include "dsp/fx_unit.h"

namespace engine {

class EchoUnit final : public EffectUnit<EchoUnit, EchoParams> {
  public:
    EchoUnit(int sampleRate, const EchoParams &params);

  private:
    friend class EffectUnit<EchoUnit, EchoParams>;
    // Where an output channel's echo is read: which line, how far back. A change (new delay or
    // PanDelay switched) crossfades from the old tap to the new one.
    struct Tap {
        int line = 0;
        int delay = 1;
    };
    struct TapFade {
        Tap current, next;
        Ramp fade;
    };
    struct State {
        DelayLine lines[2];
        TapFade taps[2];
        LinearRamp wet, feedback, inputGain;
    };
    void apply() noexcept;
    void render(float *stereo, int frames) noexcept;
    float readTap(int channel) noexcept;
    bool steady() const noexcept;
    void runChunk(float *stereo) noexcept;

    int sampleRate_;
    int ramp_;
    int fade_;
    Tap targets_[2];
    State state_;
};

} // namespace engine
