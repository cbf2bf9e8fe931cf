/*
 * Test helpers on the standard library: a temporary directory that removes itself, a shell runner,
 * corpus paths, raw byte file input and output, seeded random bytes, and measurements on rendered
 * audio. Audio buffers are interleaved stereo, two floats per frame, as renderAll fills them from
 * a producer. channel picks one side out of such a buffer, and rms, peak, decibels and
 * toneAmplitude measure the result.
 */
#include "audio_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own writable buffer is passed
    // and afterwards kept as the path.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmorinth-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner permissions are added first so that remove_all can still enter and delete folders a
    // test made unreadable or unwritable. Errors are collected and ignored instead of thrown.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

bool run(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::filesystem::path &path) {
    return "'" + path.string() + "'";
}

std::string corpus(const std::string &relative) {
    return std::string(VELMORINTH_CORPUS) + "/" + relative;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> randomBytes(std::uint32_t seed, std::size_t count) {
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto &byte : bytes)
        byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

std::vector<float> renderAll(engine::Producer &producer, std::size_t chunk, std::size_t maxFrames) {
    std::vector<float> out;
    std::vector<float> buffer(2 * chunk);
    // The loop counts in frames and caps each request at what is left. With chunk 4096 and
    // maxFrames 10000 it asks for 4096, 4096 and then 1808 frames. A producer that returns 0
    // frames stops the loop early.
    while (out.size() / 2 < maxFrames) {
        std::size_t got =
            producer.render(buffer.data(), std::min(chunk, maxFrames - out.size() / 2));
        out.insert(out.end(), buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(2 * got));
        if (got == 0) break;
    }
    return out;
}

std::vector<float> channel(const std::vector<float> &stereo, int which) {
    std::vector<float> out(stereo.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = stereo[2 * i + which];
    return out;
}

double rms(const std::vector<float> &samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / samples.size());
}

double peak(const std::vector<float> &samples) {
    double top = 0.0;
    for (float s : samples)
        top = std::max(top, std::fabs(double(s)));
    return top;
}

double decibels(double amplitude) {
    // Amplitudes below 1e-12, silence included, are clamped, so the floor is -240 dB instead of
    // minus infinity.
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

double toneAmplitude(const std::vector<float> &samples, double rate, double frequency) {
    if (samples.empty()) return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    // Goertzel recurrence for the one frequency bin at w radians per sample.
    for (float x : samples) {
        double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // power is the squared magnitude of that bin. A sine of amplitude A over N samples gives a
    // magnitude near A·N/2, so 2·sqrt(power)/N returns about A. Rounding can make power slightly
    // negative, hence the clamp.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / samples.size();
}

} // namespace testsupport
