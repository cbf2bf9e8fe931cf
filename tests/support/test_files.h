// Files for tests: the audio corpus kept in the repository, fixtures made with shell tools, raw
// bytes in and out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A file of the test corpus (tests/data/corpus), by its path inside it.
std::string corpus(const std::string &relative);

// Runs a shell command with its output discarded. True when it exits with status 0.
bool run(const std::string &command);
// What a shell command printed on its standard output (its errors discarded); nothing when it
// could not run or did not exit with status 0.
std::optional<std::string> commandOutput(const std::string &command);
// `path` quoted for a shell command.
std::string quoted(const std::filesystem::path &path);

std::vector<std::uint8_t> readBytes(const std::filesystem::path &path);
// A file of raw native-endian 32-bit floats (what a recorder or SDL's file device writes); a
// trailing partial sample is dropped.
std::vector<float> readFloats(const std::filesystem::path &path);
void writeBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);
std::vector<std::uint8_t> randomBytes(std::uint32_t seed, std::size_t count);

} // namespace testing_support
