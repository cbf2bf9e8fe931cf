// The loader fuzzer's saved inputs (tests/sources/regressions): its seeds, and every input it once
// found a fault with. Each must be refused for a reason a file can have, or play to its end with
// finite samples.
#include "failures.h"
#include "fuzz_input.h"
#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testing_support;
using engine::Fault;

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

bool isLoadOutcome(const std::optional<Fault> &refusal) {
    return !refusal || refusal == Fault::UnknownFormat || refusal == Fault::DamagedFile ||
           refusal == Fault::OutOfMemory;
}

TEST(FuzzRegressions, SavedInputsAreRefusedOrPlayCleanly) {
    std::vector<std::filesystem::path> inputs = savedInputs();
    // Over no inputs this test would pass without checking anything.
    ASSERT_FALSE(inputs.empty()) << "no saved inputs in tests/sources/regressions";
    TempDir dir;
    for (const auto &saved : inputs) {
        SCOPED_TRACE(saved.filename().string());
        std::vector<std::uint8_t> bytes = readBytes(saved);
        fuzzinput::Input input = fuzzinput::split(bytes.data(), bytes.size());
        std::string path = fuzzinput::writeInput(dir.file("input").string(), input);
        ASSERT_FALSE(path.empty());
        fuzzinput::Outcome outcome = fuzzinput::exercise(path, 10 * 44100);
        EXPECT_TRUE(isLoadOutcome(outcome.songRefusal)) << faultText(outcome.songRefusal);
        EXPECT_TRUE(isLoadOutcome(outcome.streamRefusal)) << faultText(outcome.streamRefusal);
        EXPECT_FALSE(outcome.nonFinite);
        std::filesystem::remove(path);
    }
}

} // namespace
