// The effect chain on the final mix and its units. Control-thread calls stage changes; publish()
// hands the staged chain to the audio thread whole (the old one is crossfaded out over the next
// block and retired through the Reclaimer, never freed on the audio thread). Units at the head of
// the new chain that match the old chain's head type for type carry on from their predecessors'
// state, so rebuilding the same effects keeps reverb and echo tails. Parameter setters reach the
// live units at once, without locks, and are ramped there (about 10 ms), so nothing clicks.
#pragma once

#include "dsp/mix_processor.h"

#include <memory>

namespace engine {

class Reclaimer;

class FxSystem final : public MixProcessor {
  public:
    explicit FxSystem(Reclaimer &reclaimer);
    ~FxSystem() override;

    // Control thread, while process() is not running. Sets the mix rate and the largest block
    // process() works in at once (longer buffers are split). Drops every unit.
    void prepare(int sampleRate, int maxBlockFrames);

    // Control thread. Appends a unit of an FSOUND_FX_* type to the staged chain; returns its id
    // (never reused within a run) or -1 for a type we do not have.
    int enable(unsigned type);
    // Control thread. Empties the staged chain.
    void disableAll();
    // Control thread. Makes the staged chain the one the audio thread runs.
    void publish();

    // Control thread. False for an id that is not in the staged chain or is of another type;
    // values out of range are clamped.
    bool setParamEQ(int id, float center, float bandwidth, float gain);
    bool setChorus(int id, float wetDryMix, float depth, float feedback, float frequency,
                   int waveform, float delay, int phase);
    bool setFlanger(int id, float wetDryMix, float depth, float feedback, float frequency,
                    int waveform, float delay, int phase);
    bool setEcho(int id, float wetDryMix, float feedback, float leftDelay, float rightDelay,
                 int panDelay);
    bool setGargle(int id, int rateHz, int waveShape);
    bool setI3DL2Reverb(int id, int room, int roomHF, float roomRolloffFactor, float decayTime,
                        float decayHFRatio, int reflections, float reflectionsDelay, int reverb,
                        float reverbDelay, float diffusion, float density, float hfReference);

    // Audio thread: interleaved stereo in place. Sets flush-to-zero for its own duration.
    void process(float *stereo, int frames) noexcept override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
