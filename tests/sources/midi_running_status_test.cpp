// Running status interrupted by SysEx or meta events is written out again; everything else in a
// track is left byte for byte.
#include "source/midi_running_status.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// expected holds the track as restoreRunningStatus must return it, or nullopt where the track must
// be refused.
struct Case {
    const char *name;
    Bytes track;
    std::optional<Bytes> expected;
};

// Lets gtest print a failing case by its name rather than by its bytes.
std::ostream &operator<<(std::ostream &out, const Case &c) {
    return out << c.name;
}

// In the SysEx case the delta 0x10 after 0xf7 is followed by the data byte 62, so 0x90 is put back
// and the output grows by one byte; in the meta case only the first event after the meta event
// gains 0xc1, and the next one stays in running status.
const Case kCases[] = {
    {"plain running status is kept",
     {0x00, 0x90, 60, 100, 0x10, 62, 100, 0x00, 0xff, 0x2f, 0x00},
     Bytes{0x00, 0x90, 60, 100, 0x10, 62, 100, 0x00, 0xff, 0x2f, 0x00}},
    {"after a SysEx the status is written out",
     {0x00, 0x90, 60, 100, 0x00, 0xf0, 0x02, 0x7e, 0xf7, 0x10, 62, 100},
     Bytes{0x00, 0x90, 60, 100, 0x00, 0xf0, 0x02, 0x7e, 0xf7, 0x10, 0x90, 62, 100}},
    {"after a meta event the status is written out, once",
     {0x00, 0xc1, 5, 0x00, 0xff, 0x01, 0x01, 'a', 0x00, 7, 0x00, 8},
     Bytes{0x00, 0xc1, 5, 0x00, 0xff, 0x01, 0x01, 'a', 0x00, 0xc1, 7, 0x00, 8}},
    {"a long delta time is copied whole",
     {0x81, 0x80, 0x00, 0x90, 60, 100},
     Bytes{0x81, 0x80, 0x00, 0x90, 60, 100}},
    {"data before any status", {0x00, 60, 100}, std::nullopt},
    {"SysEx longer than the track", {0x00, 0xf0, 0x7f, 0x01}, std::nullopt},
    {"event cut after its delta time", {0x00, 0x90, 60, 100, 0x00}, std::nullopt},
    {"system real-time byte in a file", {0x00, 0xf8}, std::nullopt},
    {"delta time of five bytes", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}, std::nullopt},
};

class RunningStatus : public ::testing::TestWithParam<Case> {};

TEST_P(RunningStatus, IsRestoredOnlyWhereInterrupted) {
    const Case &c = GetParam();
    EXPECT_EQ(engine::restoreRunningStatus(c.track.data(), c.track.size()), c.expected);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_',
// as in plain_running_status_is_kept.
INSTANTIATE_TEST_SUITE_P(Tracks, RunningStatus, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name;
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

} // namespace
