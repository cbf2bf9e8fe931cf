// Measuring a tone in rendered audio. Frequency and sample rate are distinct types, so the two
// cannot be swapped by accident: toneAmplitude(left, Hz(1000), SampleRate(44100)).
#pragma once

#include <span>

namespace testing_support {

struct Hz {
    explicit constexpr Hz(double hz) : value(hz) {}
    double value;
};

struct SampleRate {
    explicit constexpr SampleRate(double rate) : value(rate) {}
    double value;
};

// Amplitude of the sinusoid at `frequency` in one channel of samples: Goertzel's algorithm over a
// Hann window, scaled so that a steady sine of amplitude A reads A. The window keeps other tones
// and the signal's edges from leaking into the reading. 0 for no samples.
double toneAmplitude(std::span<const float> samples, Hz frequency, SampleRate rate);
double toneAmplitude(std::span<const double> samples, Hz frequency, SampleRate rate);

// The frequency from `from` to `to` in steps of `step` with the strongest tone.
double strongestTone(std::span<const float> samples, Hz from, Hz to, Hz step, SampleRate rate);

} // namespace testing_support
