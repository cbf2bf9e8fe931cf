// Inputs the loader fuzzer once found faults with, kept as fixtures: each must now be refused
// with a proper code or play to its end with finite samples.
#include "../../fuzz/fuzz_input.h"
#include "audio_test_support.h"
#include "fmodtypes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

std::vector<std::filesystem::path> savedInputs() {
    std::vector<std::filesystem::path> inputs;
    for (const auto &entry : std::filesystem::directory_iterator(
             std::filesystem::path(VELMORINTH_SOURCE_DIR) / "tests/sources/regressions"))
        if (entry.is_regular_file() && entry.path().filename() != "README.md")
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

bool isLoadOutcome(int error) {
    return error == 0 || error == FMOD_ERR_FILE_FORMAT || error == FMOD_ERR_FILE_BAD ||
           error == FMOD_ERR_MEMORY;
}

TEST(FuzzRegressions, SavedInputsAreRefusedOrPlayCleanly) {
    std::vector<std::filesystem::path> inputs = savedInputs();
    TempDir dir;
    for (const auto &saved : inputs) {
        SCOPED_TRACE(saved.filename().string());
        std::vector<std::uint8_t> bytes = readBytes(saved);
        fuzzinput::Input input = fuzzinput::split(bytes.data(), bytes.size());
        std::string path = fuzzinput::writeInput(dir.file("input").string(), input);
        ASSERT_FALSE(path.empty());
        fuzzinput::Outcome outcome = fuzzinput::exercise(path, 10 * 44100);
        EXPECT_TRUE(isLoadOutcome(outcome.songError)) << outcome.songError;
        EXPECT_TRUE(isLoadOutcome(outcome.streamError)) << outcome.streamError;
        EXPECT_FALSE(outcome.nonFinite);
        std::filesystem::remove(path);
    }
}

} // namespace
