/*
 * Measures the amplitude at one frequency with a Hann-windowed Goertzel filter, and finds the
 * strongest of a grid of frequencies by measuring each in turn.
 */
#include "tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace testing_support {
namespace {

template <typename Sample>
double goertzel(std::span<const Sample> x, Hz frequency, SampleRate rate) {
    const size_t n = x.size();
    // With one sample the window's n - 1 would be zero and the division would give NaN.
    if (n < 2) return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency.value / rate.value;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double hann =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (n - 1));
        windowSum += hann;
        const double s = static_cast<double>(x[i]) * hann + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // This is the squared magnitude of the DFT term at w, taken from the last two states; rounding
    // can push it slightly below 0, hence the clamp.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A real sine puts half its amplitude at +w, and the Hann sum is about n/2, so doubling and
    // dividing by the sum reads amplitude A as A.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

} // namespace

double toneAmplitude(std::span<const float> samples, Hz frequency, SampleRate rate) {
    return goertzel(samples, frequency, rate);
}

double toneAmplitude(std::span<const double> samples, Hz frequency, SampleRate rate) {
    return goertzel(samples, frequency, rate);
}

double strongestTone(std::span<const float> samples, Hz from, Hz to, Hz step, SampleRate rate) {
    double best = from.value, bestAmplitude = -1.0;
    for (double hz = from.value; hz <= to.value; hz += step.value) {
        const double amplitude = toneAmplitude(samples, Hz(hz), rate);
        // The strict comparison keeps the lowest frequency when two tie.
        if (amplitude > bestAmplitude) {
            bestAmplitude = amplitude;
            best = hz;
        }
    }
    return best;
}

} // namespace testing_support
