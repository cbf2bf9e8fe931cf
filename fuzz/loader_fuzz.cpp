// libFuzzer harness over the song loader and the stream opener: every input becomes a file that
// both are offered, and whatever opens is rendered a little, rewound and dropped.
#include "fuzz_input.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratchStem() {
    static const std::string stem = [] {
        std::string pattern = "/tmp/velmorinth-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern + "/input";
    }();
    return stem;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzinput::Input input = fuzzinput::split(data, size);
    std::string path = fuzzinput::writeInput(scratchStem(), input);
    if (path.empty()) std::abort();
    fuzzinput::Outcome outcome = fuzzinput::exercise(path, 8192);
    ::unlink(path.c_str());
    // Non-finite samples would poison every effect downstream: treat them as a fault.
    if (outcome.nonFinite) std::abort();
    return 0;
}
