/*
 * Clamps each effect's parameters into its range before they reach a unit, with NaN floats going
 * to the lower bound through clampF.
 */
#include "dsp/fx_params.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// NaN is mapped to the lower bound so that nothing downstream ever sees it.
float clampF(float v, float lo, float hi) {
    if (std::isnan(v)) return lo;
    return std::clamp(v, lo, hi);
}

ModDelayParams clampedModDelay(const ModDelayParams &p, float maxDelay) {
    ModDelayParams c;
    c.wetDryMix = clampF(p.wetDryMix, 0.0f, 100.0f);
    c.depth = clampF(p.depth, 0.0f, 100.0f);
    // Feedback may be negative here, unlike the echo's 0 to 100.
    c.feedback = clampF(p.feedback, -99.0f, 99.0f);
    c.frequency = clampF(p.frequency, 0.0f, 10.0f);
    c.waveform = std::clamp(p.waveform, 0, 1);
    // The maximum delay is the only difference between the two callers: 20 ms for chorus, 4 ms for
    // flanger.
    c.delay = clampF(p.delay, 0.0f, maxDelay);
    c.phase = std::clamp(p.phase, 0, 4);
    return c;
}

} // namespace

ParamEqParams clamped(const ParamEqParams &p) {
    return {clampF(p.center, 80.0f, 16000.0f), clampF(p.bandwidth, 1.0f, 36.0f),
            clampF(p.gain, -15.0f, 15.0f)};
}

ModDelayParams clampedChorus(const ModDelayParams &p) {
    return clampedModDelay(p, 20.0f);
}
ModDelayParams clampedFlanger(const ModDelayParams &p) {
    return clampedModDelay(p, 4.0f);
}

EchoParams clamped(const EchoParams &p) {
    return {clampF(p.wetDryMix, 0.0f, 100.0f), clampF(p.feedback, 0.0f, 100.0f),
            clampF(p.leftDelay, 1.0f, 2000.0f), clampF(p.rightDelay, 1.0f, 2000.0f),
            std::clamp(p.panDelay, 0, 1)};
}

GargleParams clamped(const GargleParams &p) {
    // Integer fields need no NaN guard and go straight to std::clamp.
    return {std::clamp(p.rateHz, 1, 1000), std::clamp(p.waveShape, 0, 1)};
}

ReverbParams clamped(const ReverbParams &p) {
    ReverbParams c;
    // Levels in millibels stop at -10000, where millibelsToGain gives exactly zero.
    c.room = std::clamp(p.room, -10000, 0);
    c.roomHF = std::clamp(p.roomHF, -10000, 0);
    c.roomRolloffFactor = clampF(p.roomRolloffFactor, 0.0f, 10.0f);
    c.decayTime = clampF(p.decayTime, 0.1f, 20.0f);
    c.decayHFRatio = clampF(p.decayHFRatio, 0.1f, 2.0f);
    c.reflections = std::clamp(p.reflections, -10000, 1000);
    c.reflectionsDelay = clampF(p.reflectionsDelay, 0.0f, 0.3f);
    c.reverb = std::clamp(p.reverb, -10000, 2000);
    c.reverbDelay = clampF(p.reverbDelay, 0.0f, 0.1f);
    c.diffusion = clampF(p.diffusion, 0.0f, 100.0f);
    c.density = clampF(p.density, 0.0f, 100.0f);
    c.hfReference = clampF(p.hfReference, 20.0f, 20000.0f);
    return c;
}

} // namespace engine
