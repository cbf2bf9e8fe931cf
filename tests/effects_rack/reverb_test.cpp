// The I3DL2 reverb panel: twelve rows, four sent as integers, eight as floats.
#include "rack_fixture.h"

using namespace rack_test;

namespace {

// Raw start positions of the twelve rows in panel order, matching the slider starts checked in the
// layout test.
const int Starts[12] = {-1000, 0, 0, 149, 830, -2602, 7, 200, 11, 1000, 1000, 5000};
// The start positions as the engine log prints them. The millibel rows 1, 2, 6 and 8 go out as
// integers, and the rest go out as floats scaled down: 149 becomes 1.49, which prints as
// 1.49000001.
const std::vector<std::string> StartArgs = {
    "-1000",        "0",   "0",   "1.49000001", "0.829999983", "-2602", "0.00700000022", "200",
    "0.0109999999", "100", "100", "5000"};

class ReverbTest : public RackTest {
  protected:
    // Each test starts after one rebuild, with the log cleared, so that only the calls caused by
    // the test are recorded.
    void SetUp() override {
        rack.OnChange(nullptr);
        fake().clearCalls();
    }
    QSlider *row(int r) const {
        QSlider *const rows[12] = {rack.ReverbRoom,
                                   rack.ReverbRoomHf,
                                   rack.ReverbRoomRolloffFactor,
                                   rack.ReverbDecayTime,
                                   rack.ReverbDecayHFRatio,
                                   rack.ReverbReflections,
                                   rack.ReverbReflectionsDelay,
                                   rack.ReverbReverb,
                                   rack.ReverbReverbDelay,
                                   rack.ReverbDiffusion,
                                   rack.ReverbDensity,
                                   rack.ReverbHFReference};
        return rows[r];
    }
    // The log's first argument is the effect id; after the SetUp rebuild it reads -1.
    static std::string expected(std::vector<std::string> args) {
        args.insert(args.begin(), "-1");
        return call("FSOUND_FX_SetI3DL2Reverb", args);
    }
};

} // namespace

// Row 3 divides by 10, row 4 by 100, rows 5, 7 and 9 by 1000, and rows 10 and 11 by 10: position
// 1999 on row 4 is sent as 19.9899998 and shown as 19.99.
TEST_F(ReverbTest, EveryRowConvertsAtItsEnds) {
    struct Case {
        int row;
        int position;
        std::string sent;
        std::string label;
    };
    const Case cases[] = {
        {0, -9999, "-9999", "-9999"},
        {0, 0, "0", "0"},
        {1, -9999, "-9999", "-9999"},
        {1, -1, "-1", "-1"},
        {2, 100, "10", "10"},
        {2, 1, "0.100000001", "0.1"},
        {3, 10, "0.100000001", "0.1"},
        {3, 2000, "20", "20"},
        {3, 1999, "19.9899998", "19.99"},
        {4, 100, "0.100000001", "0.1"},
        {4, 2000, "2", "2"},
        {4, 1999, "1.99899995", "1.999"},
        {5, -9999, "-9999", "-9999"},
        {5, 1000, "1000", "1000"},
        {6, 300, "0.300000012", "0.3"},
        {6, 0, "0", "0"},
        {6, 1, "0.00100000005", "0.001"},
        {7, 2000, "2000", "2000"},
        {7, -9999, "-9999", "-9999"},
        {8, 0, "0", "0"},
        {8, 100, "0.100000001", "0.1"},
        {9, 0, "0", "0"},
        {9, 999, "99.9000015", "99.9"},
        {10, 0, "0", "0"},
        {10, 1, "0.100000001", "0.1"},
        {11, 20000, "20000", "20000"},
        {11, 20, "20", "20"},
    };
    // Each case expects exactly one call with only its own row changed, so the row is put back to
    // its start before the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row + 1 << " at " << c.position);
        fake().clearCalls();
        row(c.row)->setValue(c.position);
        std::vector<std::string> args = StartArgs;
        args[c.row] = c.sent;
        EXPECT_EQ(calls(), std::vector<std::string>{expected(args)});
        EXPECT_EQ(text(rack.ReverbPlbl[c.row]), c.label);
        row(c.row)->setValue(Starts[c.row]);
    }
}

// After the rebuild in SetUp, the labels use dots and drop trailing zeros (0.83 rather than 0,83).
TEST_F(ReverbTest, StartPositionsShowInTheHandlersNotation) {
    const char *const labels[12] = {"-1000", "0",   "0",     "1.49", "0.83", "-2602",
                                    "0.007", "200", "0.011", "100",  "100",  "5000"};
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(text(rack.ReverbPlbl[r]), labels[r]) << "row " << r + 1;
}

// Each of the four millibel rows stops at -9999; setValue(-10000) is clamped to the minimum.
TEST_F(ReverbTest, MillibelRowsStopAtMinus9999) {
    for (int r : {0, 1, 5, 7}) {
        row(r)->setValue(-10000);
        EXPECT_EQ(row(r)->value(), -9999) << "row " << r + 1;
    }
}

// 104 bytes hold the enabled flag at offset 0 (still 0, since the box is unticked) and twelve
// doubles from offset 8, in row order and without scaling.
TEST_F(ReverbTest, SettingsHoldTheTwelveRawPositionsInRowOrder) {
    const int positions[12] = {-9999, -5, 100, 10, 2000, 1000, 300, -9999, 0, 1, 999, 20000};
    for (int r = 0; r < 12; ++r)
        row(r)->setValue(positions[r]);
    EXPECT_EQ(bytesOf(ReverbSettings),
              sectionBytes<104>(0, std::vector<double>(positions, positions + 12)));
}

// Reset sends a single call, because only one row differs from its start, and then returns the
// focus to the target.
TEST_F(ReverbTest, ResetWithOnlyTheDecayTimeMovedResendsTheRestUnchanged) {
    row(3)->setValue(500);
    fake().clearCalls();
    ui.focusElsewhere();
    rack.btnReverbReset->click();
    EXPECT_EQ(calls(), std::vector<std::string>{expected(StartArgs)});
    EXPECT_EQ(text(rack.ReverbPlbl[3]), "1.49");
    EXPECT_TRUE(ui.focusOnTarget());
}

// Every row moves to its minimum, except RoomRolloffFactor, which starts at its minimum and
// therefore moves to 1. Reset restores the rows one at a time, so the first call already has Room
// back at -1000 while RoomHF is still at -9999.
TEST_F(ReverbTest, ResetWithEveryRowAwayRunsTwelveTimesInRowOrder) {
    for (int r = 0; r < 12; ++r)
        row(r)->setValue(row(r)->minimum() == Starts[r] ? Starts[r] + 1 : row(r)->minimum());
    fake().clearCalls();
    rack.btnReverbReset->click();
    const auto sent = callsOf("FSOUND_FX_SetI3DL2Reverb");
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent.front().rfind("FSOUND_FX_SetI3DL2Reverb(-1, -1000, -9999, ", 0), 0u);
    EXPECT_EQ(sent.back(), expected(StartArgs));
}

// When no row differs from its start, reset neither sends a call nor rewrites a label; it only
// moves the focus.
TEST_F(ReverbTest, ResetAtStartValuesOnlyMovesTheFocus) {
    rack.ReverbPlbl[0]->setText(QStringLiteral("untouched"));
    ui.focusElsewhere();
    rack.btnReverbReset->click();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(text(rack.ReverbPlbl[0]), "untouched");
    EXPECT_TRUE(ui.focusOnTarget());
}

// The id sent is read from ReverbFxId at the time of the call.
TEST_F(ReverbTest, TheCallCarriesTheReverbsId) {
    ReverbFxId = 77;
    row(11)->setValue(20000);
    EXPECT_EQ(calls().at(0).rfind("FSOUND_FX_SetI3DL2Reverb(77, -1000, ", 0), 0u);
}
