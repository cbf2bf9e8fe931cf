// One band of the parametric equaliser: a peaking biquad (Bristow-Johnson's cookbook design) in
// double precision. The centre is held to a third of the sample rate; a gain of 0 dB passes the
// signal untouched. A parameter change glides: gain in dB and the centre on a log scale, with the
// coefficients recomputed every 32 samples until the target is reached.
#pragma once

#include "dsp/fx_unit.h"

namespace engine {

struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// Normalised peaking-EQ coefficients for a centre in Hz, a bandwidth in octaves between the
// half-gain points and a gain in dB.
BiquadCoefficients peakingCoefficients(double sampleRate, double centre, double octaves,
                                       double gainDb);

class ParamEqUnit final : public EffectUnit<ParamEqUnit, ParamEqParams> {
  public:
    ParamEqUnit(int sampleRate, const ParamEqParams &params);

  private:
    friend class EffectUnit<ParamEqUnit, ParamEqParams>;
    struct Setting {
        double logCentre = 0, octaves = 1, gainDb = 0;
        bool operator==(const Setting &) const = default;
    };
    struct State {
        Setting now;
        int rampLeft = 0;
        BiquadCoefficients k;
        double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
    };
    void apply() noexcept;
    void render(float *stereo, int frames) noexcept;
    void filter(float *stereo, int frames) noexcept;
    void passThrough(const float *stereo, int frames) noexcept;

    int sampleRate_;
    int ramp_;
    Setting target_;
    State state_;
};

} // namespace engine
