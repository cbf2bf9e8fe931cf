// I3DL2 reverb: the dry signal passes at unity and the room effect (early reflections plus late
// reverberation) is added at the levels the parameters give.
//
// Input -> one-pole low-pass (RoomHF at HFReference) -> input delay line. Early reflections are
// five taps per channel between ReflectionsDelay and ReflectionsDelay + ReverbDelay. The late
// reverberation is fed from ReflectionsDelay + ReverbDelay through four all-pass diffusers per
// channel into a feedback delay network of eight lines mixed by an 8x8 Hadamard matrix. Each line
// ends in a shelving filter whose gains give a -60 dB decay after DecayTime below HFReference and
// after DecayTime * DecayHFRatio above it. Density scales the line lengths (the buffers hold the
// longest, so no tap ever wraps); Diffusion sets the diffusers' coefficient. Short decay times
// shorten the lines and hold the diffusers' ring down, so the tail keeps the set decay rate.
// RoomRolloffFactor only matters for 3D sources and is ignored.
#pragma once

#include "dsp/dsp_primitives.h"
#include "dsp/fx_unit.h"

namespace engine {

class ReverbUnit final : public EffectUnit<ReverbUnit, ReverbParams> {
  public:
    static constexpr int kLines = 8;
    static constexpr int kEarlyTaps = 5;
    static constexpr int kDiffusers = 4;

    ReverbUnit(int sampleRate, const ReverbParams &params);

    // Damping shelves of the eight lines, side by side so they can run together. Double
    // precision: at a low HF reference the poles sit very close to the unit circle.
    struct Shelves {
        double b0[kLines] = {}, b1[kLines] = {}, b2[kLines] = {}, a1[kLines] = {}, a2[kLines] = {};
        double z1[kLines] = {}, z2[kLines] = {};
    };

  private:
    friend class EffectUnit<ReverbUnit, ReverbParams>;
    struct Decay {
        float logTime = 0, hfRatio = 1, logReference = 0;
        bool operator==(const Decay &) const = default;
    };
    struct State {
        float lowPass[2] = {};
        LinearRamp lowPassCoefficient, earlyGain, lateGain, diffusion;
        DelayBank<2> input;
        CrossfadeTap early[2][kEarlyTaps];
        CrossfadeTap lateInput[2];
        DelayBank<2 * kDiffusers> diffusers; // channel * kDiffusers + stage
        DelayBank<kLines> lines;
        CrossfadeTap lineTaps[kLines];
        Shelves shelves;
        float inputGain = 0;
        Decay decay;
        int decayRampLeft = 0;
    };
    void apply() noexcept;
    void render(float *stereo, int frames) noexcept;
    void updateDecay() noexcept;
    bool stepLineLengths() noexcept;
    bool moving() const noexcept;
    template <bool Moving> void run(float *stereo, int frames) noexcept;
    bool chunkFits() const noexcept;
    void runChunk(float *stereo) noexcept;
    void flushState() noexcept;

    int sampleRate_;
    int ramp_;
    int diffuserDelays_[2][kDiffusers];
    Decay decayTarget_;
    int lineLengths_[kLines] = {};
    State state_;
};

} // namespace engine
