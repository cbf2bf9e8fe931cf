// Parameter sets of the six effects, in the units of the C interface, with the values a fresh unit
// holds. clamped() brings every field into its documented range (see fmod.h).
#pragma once

namespace engine {

// Effect types as FSOUND_FX_Enable numbers them.
enum class FxType : unsigned {
    Chorus = 0,
    Echo = 3,
    Flanger = 4,
    Gargle = 5,
    I3DL2Reverb = 6,
    ParamEq = 7,
};

struct ParamEqParams {
    float center = 8000.0f;  // Hz
    float bandwidth = 12.0f; // semitones
    float gain = 0.0f;       // dB
};

// Chorus and flanger share one design and one parameter set; only the delay range differs.
struct ModDelayParams {
    float wetDryMix = 50.0f; // % wet
    float depth = 10.0f;     // % of the delay swung by the LFO
    float feedback = 25.0f;  // %
    float frequency = 1.1f;  // Hz
    int waveform = 1;        // 0 triangle, 1 sine
    float delay = 16.0f;     // ms
    int phase = 3;           // right LFO vs left: 0..4 = -180, -90, 0, +90, +180 degrees
};

struct EchoParams {
    float wetDryMix = 50.0f;  // % wet
    float feedback = 50.0f;   // %
    float leftDelay = 500.0f; // ms
    float rightDelay = 500.0f;
    int panDelay = 0; // 1: echoes alternate sides
};

struct GargleParams {
    int rateHz = 20;
    int waveShape = 0; // 0 triangle, 1 square
};

struct ReverbParams {
    int room = -1000;  // mB
    int roomHF = -100; // mB
    float roomRolloffFactor = 0.0f;
    float decayTime = 1.49f; // s
    float decayHFRatio = 0.83f;
    int reflections = -2602;         // mB
    float reflectionsDelay = 0.007f; // s
    int reverb = 200;                // mB
    float reverbDelay = 0.011f;      // s
    float diffusion = 100.0f;        // %
    float density = 100.0f;          // %
    float hfReference = 5000.0f;     // Hz
};

ParamEqParams clamped(const ParamEqParams &p);
ModDelayParams clampedChorus(const ModDelayParams &p);
ModDelayParams clampedFlanger(const ModDelayParams &p);
EchoParams clamped(const EchoParams &p);
GargleParams clamped(const GargleParams &p);
ReverbParams clamped(const ReverbParams &p);

// A flanger unit starts with its own defaults, which differ from the chorus's.
inline ModDelayParams flangerDefaults() {
    ModDelayParams p;
    p.depth = 100.0f;
    p.feedback = -50.0f;
    p.frequency = 0.25f;
    p.delay = 2.0f;
    p.phase = 2;
    return p;
}

} // namespace engine
