// I3DL2 reverb: the dry signal passes at unity and the room effect (early reflections plus late
// reverberation) is added at the levels the parameters give.
//
// Input -> one-pole low-pass (RoomHF at HFReference) -> input delay line. Early reflections are
// five taps per channel between ReflectionsDelay and ReflectionsDelay + ReverbDelay. The late
// reverberation is fed from ReflectionsDelay + ReverbDelay through four all-pass diffusers per
// channel into a feedback delay network of eight lines mixed by an 8x8 Hadamard matrix. Each line
// ends in a shelving filter whose gains give a -60 dB decay after DecayTime below HFReference and
// after DecayTime * DecayHFRatio above it. Density scales the line lengths (the buffers hold the
// longest, so no tap ever wraps); Diffusion sets the diffusers' coefficient. RoomRolloffFactor
// only matters for 3D sources and is ignored.
#pragma once

#include "dsp/dsp_primitives.h"
#include "dsp/fx_unit.h"

namespace engine {

class ReverbUnit final : public ParamUnit<ReverbParams> {
  public:
    static constexpr int kLines = 8;
    static constexpr int kEarlyTaps = 5;
    static constexpr int kDiffusers = 4;

    ReverbUnit(int sampleRate, const ReverbParams &params);
    void process(float *stereo, int frames) noexcept override;
    void takeOver(FxUnit &previous) noexcept override;

  private:
    struct Decay {
        float logTime = 0, hfRatio = 1, logReference = 0;
        bool operator==(const Decay &) const = default;
    };
    // Double precision: at a low HF reference the poles sit very close to the unit circle.
    struct Shelf {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        float run(float in) {
            const double x = in;
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return static_cast<float>(y);
        }
    };
    struct State {
        float lowPass[2] = {};
        LinearRamp lowPassCoefficient, earlyGain, lateGain, diffusion;
        DelayLine input[2];
        CrossfadeTap early[2][kEarlyTaps];
        CrossfadeTap lateInput[2];
        DelayLine diffusers[2][kDiffusers];
        DelayLine lines[kLines];
        CrossfadeTap lineTaps[kLines];
        Shelf shelves[kLines];
        float inputGain = 0;
        Decay decay;
        int decayRampLeft = 0;
    };
    void apply() noexcept;
    void updateDecay() noexcept;
    bool stepLineLengths() noexcept;
    void run(float *stereo, int frames) noexcept;

    int sampleRate_;
    int ramp_;
    bool applyPending_ = false;
    int diffuserDelays_[2][kDiffusers];
    Decay decayTarget_;
    int lineLengths_[kLines] = {};
    State state_;
};

} // namespace engine
