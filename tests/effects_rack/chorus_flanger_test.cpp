// The chorus and flanger twins: seven rows each, the same conversions, their own call, id, delay
// range and settings section.
#include "rack_fixture.h"

using namespace rack_test;

namespace {

// Describes one of the two panels through pointers to EffectsRack members, so the same
// parameterised tests drive either panel. Its settings and id fields point at that panel's global
// section and id.
struct Twin {
    const char *name;
    const char *operation;
    // The seven sliders in row order: wet/dry, depth, feedback, frequency, waveform, delay, phase.
    QSlider *EffectsRack::*rows[7];
    // A pointer to a member that is an array of seven labels, read as (rack.*valueLabels)[r].
    QLabel *(EffectsRack::*valueLabels)[7];
    QPushButton *EffectsRack::*reset;
    QCheckBox *EffectsRack::*on;
    ChorusSection *settings;
    std::int32_t *id;
    // The delay row's top slider position. Delay, like most rows, is sent as the position over
    // ten, so 200 gives "20" and 40 gives "4".
    int delayMaximum;
    const char *delayAtMaximum; // sent and shown
};

const Twin Chorus = {"Chorus",
                     "FSOUND_FX_SetChorus",
                     {&EffectsRack::KorusWetDryMix, &EffectsRack::KorusDepth,
                      &EffectsRack::KorusFeedBack, &EffectsRack::KorusFrequency,
                      &EffectsRack::KorusWaveform, &EffectsRack::KorusDelay,
                      &EffectsRack::KorusPhase},
                     &EffectsRack::KorusPlbl,
                     &EffectsRack::btnKorusReset,
                     &EffectsRack::ChorusOn,
                     &ChorusSettings,
                     &ChorusFxId,
                     200,
                     "20"};
const Twin Flanger = {"Flanger",
                      "FSOUND_FX_SetFlanger",
                      {&EffectsRack::FlangerWetDryMix, &EffectsRack::FlangerDepth,
                       &EffectsRack::FlangerFeedBack, &EffectsRack::FlangerFrequency,
                       &EffectsRack::FlangerWaveForm, &EffectsRack::FlangerDelay,
                       &EffectsRack::FlangerPhase},
                      &EffectsRack::FlangerPlbl,
                      &EffectsRack::btnFlangerReset,
                      &EffectsRack::FlangerOn,
                      &FlangerSettings,
                      &FlangerFxId,
                      40,
                      "4"};

// Raw start positions for each row alongside the texts they send. Rows 0 to 3 and 5 are divided by
// ten (depth 250 gives "25"), while waveform and phase are sent as their plain positions.
const int StartPositions[7] = {0, 250, 0, 0, 1, 0, 2};
const std::vector<std::string> StartArgs = {"0", "25", "0", "0", "1", "0", "2"};

// SetUp runs one rebuild so ids are -1 and labels hold the handler's text, then clears the log so
// each test sees only its own calls.
class TwinTest : public RackTest, public ::testing::WithParamInterface<Twin> {
  protected:
    void SetUp() override {
        rack.OnChange(nullptr);
        fake().clearCalls();
    }
    QSlider *row(int r) const { return rack.*(GetParam().rows[r]); }
    QLabel *valueLabel(int r) const { return (rack.*(GetParam().valueLabels))[r]; }
    // Prepends the id to the row arguments and formats the call exactly as the fake logs it.
    std::string expected(const std::string &id, std::vector<std::string> args) const {
        args.insert(args.begin(), id);
        return call(GetParam().operation, args);
    }
};

} // namespace

// Every slider change resends all seven values. A sent value such as 0.1 is printed to nine
// significant digits as "0.100000001", while its label shows "0.1". Phase positions 0, 1, 3 and 4
// label as "- 180", "- 90", "+ 90" and "+ 180", and waveform 0 labels as "Triangle".
TEST_P(TwinTest, EachRowConvertsAtItsEndsAndSendsTheWholeSet) {
    struct Case {
        int row;
        int position;
        std::string sent;
        std::string label;
    };
    const std::vector<Case> cases = {
        {0, 1000, "100", "100"},
        {0, 1, "0.100000001", "0.1"},
        {1, 0, "0", "0"},
        {1, 1000, "100", "100"},
        {2, -990, "-99", "-99"},
        {2, 990, "99", "99"},
        {2, 5, "0.5", "0.5"},
        {3, 1, "0.100000001", "0.1"},
        {3, 100, "10", "10"},
        {4, 0, "0", "Triangle"},
        {5, 1, "0.100000001", "0.1"},
        {5, GetParam().delayMaximum, GetParam().delayAtMaximum, GetParam().delayAtMaximum},
        {6, 0, "0", "- 180"},
        {6, 1, "1", "- 90"},
        {6, 3, "3", "+ 90"},
        {6, 4, "4", "+ 180"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row + 1 << " at " << c.position);
        fake().clearCalls();
        row(c.row)->setValue(c.position);
        std::vector<std::string> args = StartArgs;
        // Only the moved row differs from the start texts, since each case restores its row before
        // the next one runs.
        args[c.row] = c.sent;
        EXPECT_EQ(calls(), std::vector<std::string>{expected("-1", args)});
        EXPECT_EQ(text(valueLabel(c.row)), c.label);
        // The restore also sends a call, but the log is cleared at the top of the next iteration.
        row(c.row)->setValue(StartPositions[c.row]);
    }
}

// At start positions waveform 1 reads "Sine" and phase 2 reads "0".
TEST_P(TwinTest, StartPositionsShowTheirTexts) {
    const std::vector<std::string> labels = {"0", "25", "0", "0", "Sine", "0", "0"};
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(text(valueLabel(r)), labels[r]) << "row " << r + 1;
}

// setValue clamps to the twin's own maximum, and the settings section stores that clamped raw
// position.
TEST_P(TwinTest, TheDelaySliderStopsAtTheTwinsOwnMaximum) {
    row(5)->setValue(5000);
    EXPECT_EQ(row(5)->maximum(), GetParam().delayMaximum);
    EXPECT_EQ(row(5)->value(), GetParam().delayMaximum);
    EXPECT_EQ(GetParam().settings->Delay, GetParam().delayMaximum);
}

// A scripted Enable result of 42 becomes the twin's id, and every later call from that panel
// carries it.
TEST_P(TwinTest, CallsCarryTheIdTheChainHandedOut) {
    fake().script("FSOUND_FX_Enable", 42);
    (rack.*(GetParam().on))->click();
    EXPECT_EQ(*GetParam().id, 42);
    fake().clearCalls();
    row(0)->setValue(300);
    std::vector<std::string> args = StartArgs;
    args[0] = "30";
    EXPECT_EQ(calls(), std::vector<std::string>{expected("42", args)});
}

// The settings hold raw slider positions rather than sent values. The expected image is built from
// Enabled 0 followed by the seven positions.
TEST_P(TwinTest, SettingsHoldTheRawPositionsInRowOrder) {
    const int positions[7] = {999, 1, -990, 77, 0, 33, 4};
    for (int r = 0; r < 7; ++r)
        row(r)->setValue(positions[r]);
    EXPECT_EQ(bytesOf(*GetParam().settings),
              sectionBytes<64>(0, std::vector<double>(positions, positions + 7)));
}

// Reset triggers a send only for a row whose position actually changes, so moving depth alone
// leads to one call. Focus moves to its target either way.
TEST_P(TwinTest, ResetRunsOnceWhenOnlyTheDepthWasAway) {
    row(1)->setValue(600);
    fake().clearCalls();
    ui.focusElsewhere();
    (rack.*(GetParam().reset))->click();
    EXPECT_EQ(calls(), std::vector<std::string>{expected("-1", StartArgs)});
    EXPECT_EQ(text(valueLabel(1)), "25");
    EXPECT_TRUE(ui.focusOnTarget());
}

// All seven away positions differ from the start, waveform included (0 against 1), so reset gives
// seven runs. The initial args are the sent forms of the away positions, for example 10 gives "1"
// and delay 1 gives "0.100000001".
TEST_P(TwinTest, ResetRestoresEveryRowInRowOrder) {
    const int away[7] = {10, 20, 30, 40, 0, 1, 4};
    for (int r = 0; r < 7; ++r)
        row(r)->setValue(away[r]);
    fake().clearCalls();
    (rack.*(GetParam().reset))->click();

    // One run per moved row; each run already carries the rows reset before it.
    std::vector<std::string> args = {"1", "2", "3", "4", "0", "0.100000001", "4"};
    std::vector<std::string> runs;
    // Row r is restored before its run is recorded, matching a reset that walks the rows in order.
    for (int r = 0; r < 7; ++r) {
        args[r] = StartArgs[r];
        runs.push_back(expected("-1", args));
    }
    EXPECT_EQ(calls(), runs);
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(row(r)->value(), StartPositions[r]);
}

// With nothing moved no handler runs, which the planted label text proves, yet the focus still
// moves.
TEST_P(TwinTest, ResetAtStartValuesSendsNothing) {
    valueLabel(0)->setText(QStringLiteral("untouched"));
    ui.focusElsewhere();
    (rack.*(GetParam().reset))->click();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(text(valueLabel(0)), "untouched");
    EXPECT_TRUE(ui.focusOnTarget());
}

// Each instance is named after Twin::name, so test names end in /Chorus or /Flanger.
INSTANTIATE_TEST_SUITE_P(Twins, TwinTest, ::testing::Values(Chorus, Flanger),
                         [](const ::testing::TestParamInfo<Twin> &info) {
                             return std::string(info.param.name);
                         });

// Chorus delay 150 is sent as 15 in the seventh argument and flanger feedback -500 as -50 in the
// fourth. Each section keeps its own raw value and leaves the other untouched.
TEST_F(RackTest, ChorusAndFlangerKeepTheirOwnSectionsAndCalls) {
    rack.OnChange(nullptr);
    fake().clearCalls();
    rack.KorusDelay->setValue(150);
    rack.FlangerFeedBack->setValue(-500);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"FSOUND_FX_SetChorus(-1, 0, 25, 0, 0, 1, 15, 2)",
                                        "FSOUND_FX_SetFlanger(-1, 0, 25, -50, 0, 1, 0, 2)"}));
    EXPECT_EQ(ChorusSettings.Delay, 150.0);
    EXPECT_EQ(ChorusSettings.FeedBack, 0.0);
    EXPECT_EQ(FlangerSettings.FeedBack, -500.0);
    EXPECT_EQ(FlangerSettings.Delay, 0.0);
}
