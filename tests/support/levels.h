// Levels and shapes of rendered audio: channels of an interleaved stereo buffer, RMS and peak
// levels, decibels, and the largest jump between neighbouring samples (where a click shows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace testing_support {

// One channel (0 left, 1 right) of interleaved stereo, frames [from, to).
std::vector<float> channel(std::span<const float> stereo, int which, size_t from = 0,
                           size_t to = SIZE_MAX);
inline size_t frameCount(std::span<const float> stereo) {
    return stereo.size() / 2;
}

double rms(std::span<const float> samples);
double rms(std::span<const double> samples);
double peak(std::span<const float> samples);
// 20 log10(amplitude), with silence read as -240 dB.
double decibels(double amplitude);
// Largest difference between neighbouring samples of one channel.
float largestStep(std::span<const float> samples);

} // namespace testing_support
