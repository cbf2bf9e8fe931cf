// Chorus and flanger: a delay line read at a position swung by a low-frequency oscillator, mixed
// with the dry signal. The delay centres on Delay + 2 samples and swings by +-(Depth/100)(Delay/2).
// The chorus runs one delay line fed with (L + R) / 2; the flanger runs one per channel and mixes
// with its input delayed by two samples, so its wet path lags its dry path by exactly Delay.
#pragma once

#include "dsp/dsp_primitives.h"
#include "dsp/fx_unit.h"

namespace engine {

class ModulatedDelayUnit final : public EffectUnit<ModulatedDelayUnit, ModDelayParams> {
  public:
    // type: FxType::Chorus or FxType::Flanger.
    ModulatedDelayUnit(FxType type, int sampleRate, const ModDelayParams &params);

  private:
    friend class EffectUnit<ModulatedDelayUnit, ModDelayParams>;
    struct State {
        DelayLine lines[2];
        float dryHistory[2][2] = {}; // flanger: the last two inputs per channel
        double phase = 0.0;          // LFO phase in cycles, [0, 1)
        float lfoValue[2] = {};      // LFO value per channel at the end of the last chunk
        LinearRamp wet, feedback, centre, swing; // per sample
        LinearRamp phaseOffset[2], waveMix;      // per chunk; waveMix 0 triangle .. 1 sine
    };
    void apply() noexcept;
    void render(float *stereo, int frames) noexcept;
    float lfoAt(int channel, double phase) const noexcept;
    template <bool Flanger> void run(float *stereo, int frames) noexcept;
    bool silentWet() const noexcept;
    template <bool Flanger> void fill(float *stereo, int frames) noexcept;

    bool flanger_;
    int sampleRate_;
    int ramp_;
    int rampChunks_;
    State state_;
};

} // namespace engine
