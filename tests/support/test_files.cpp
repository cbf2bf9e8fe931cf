/*
 * Helpers that build corpus paths, run shell commands through std::system and popen, and move raw
 * bytes or native floats between files and vectors; none of them keeps state between calls.
 */
#include "test_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace testing_support {

std::string corpus(const std::string &relative) {
    return std::string(VELMORINTH_CORPUS) + "/" + relative;
}

bool run(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::optional<std::string> commandOutput(const std::string &command) {
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[4096];
    // The loop ends when fread returns 0, at the end of the output or on a read error; a command
    // that printed nothing and exited with 0 gives an empty string, not nothing.
    while (const size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
}

std::string quoted(const std::filesystem::path &path) {
    return "'" + path.string() + "'";
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so both iterators compare equal at
    // once and the result is empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> readFloats(const std::filesystem::path &path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    // The size rounds down: a 10-byte file gives 2 floats.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

void writeBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> randomBytes(std::uint32_t seed, std::size_t count) {
    // The same seed and count give the same bytes everywhere, since the standard fixes mt19937's
    // sequence; each 32-bit output keeps only its low byte.
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto &byte : bytes)
        byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

} // namespace testing_support
