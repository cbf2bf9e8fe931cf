// Helpers shared by the decoder and song tests: temporary fixtures, rendering, measurements.
#pragma once

#include "source/producer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::filesystem::path file(const std::string &name) const { return path_ / name; }
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs a shell command with its output discarded. True when it exits with status 0.
bool run(const std::string &command);
std::string quoted(const std::filesystem::path &path);

std::string corpus(const std::string &relative);
std::vector<std::uint8_t> readBytes(const std::filesystem::path &path);
void writeBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);
std::vector<std::uint8_t> randomBytes(std::uint32_t seed, std::size_t count);

// Renders until the producer ends (or `maxFrames`), in chunks of `chunk` frames.
std::vector<float> renderAll(engine::Producer &producer, std::size_t chunk = 4096,
                             std::size_t maxFrames = 20'000'000);

inline std::size_t frameCount(const std::vector<float> &stereo) {
    return stereo.size() / 2;
}
std::vector<float> channel(const std::vector<float> &stereo, int which);

double rms(const std::vector<float> &samples);
double peak(const std::vector<float> &samples);
double decibels(double amplitude);
// Amplitude of the component at `frequency` (a sine of amplitude A gives about A), by Goertzel.
double toneAmplitude(const std::vector<float> &samples, double rate, double frequency);

} // namespace testsupport
