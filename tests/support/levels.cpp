/*
 * Splits one channel out of interleaved stereo and measures samples in double precision: RMS,
 * peak, decibels, and the largest step between neighbouring samples.
 */
#include "levels.h"

#include <algorithm>
#include <cmath>

namespace testing_support {
namespace {

template <typename Sample> double rootMeanSquare(std::span<const Sample> samples) {
    // An empty span gives 0 rather than dividing by zero.
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (Sample s : samples)
        sum += static_cast<double>(s) * static_cast<double>(s);
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

} // namespace

std::vector<float> channel(std::span<const float> stereo, int which, size_t from, size_t to) {
    std::vector<float> out;
    // `to` is clamped to the frame count, so the SIZE_MAX default reads up to the end; a `from` at
    // or past `to` gives an empty vector.
    to = std::min(to, stereo.size() / 2);
    for (size_t i = from; i < to; ++i)
        out.push_back(stereo[2 * i + static_cast<size_t>(which)]);
    return out;
}

double rms(std::span<const float> samples) {
    return rootMeanSquare(samples);
}

double rms(std::span<const double> samples) {
    return rootMeanSquare(samples);
}

double peak(std::span<const float> samples) {
    double top = 0.0;
    for (float s : samples)
        top = std::max(top, std::fabs(static_cast<double>(s)));
    return top;
}

double decibels(double amplitude) {
    // Amplitudes at or below 1e-12, zero included, read as -240 dB instead of minus infinity.
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

float largestStep(std::span<const float> samples) {
    float worst = 0.0f;
    // The loop starts at 1, so fewer than two samples give 0.
    for (size_t i = 1; i < samples.size(); ++i)
        worst = std::max(worst, std::fabs(samples[i] - samples[i - 1]));
    return worst;
}

} // namespace testing_support
