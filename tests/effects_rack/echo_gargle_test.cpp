// The echo and gargle panels.
#include "rack_fixture.h"

using namespace rack_test;

namespace {

// SetUp rebuilds first so the echo and gargle ids are -1, then clears the log.
class EchoGargleTest : public RackTest {
  protected:
    void SetUp() override {
        rack.OnChange(nullptr);
        fake().clearCalls();
    }
    // Maps a row index to the five echo sliders: wet/dry, feedback, left delay, right delay, pan
    // delay.
    QSlider *echoRow(int r) const {
        QSlider *const rows[5] = {rack.EchoWetDryMix, rack.EchoFeedBack, rack.EchoLeftDelay,
                                  rack.EchoRightDelay, rack.EchoPanDelay};
        return rows[r];
    }
};

// Wet/dry and feedback are sent as the position over ten, while the delays and pan are sent
// unchanged, so 333 goes out as "333".
const int EchoStarts[5] = {0, 0, 333, 333, 0};
const std::vector<std::string> EchoStartArgs = {"0", "0", "333", "333", "0"};

} // namespace

// Each case resends all five values with id -1. Pan position 1 is labelled "True".
TEST_F(EchoGargleTest, EchoRowsConvertAtTheirEnds) {
    struct Case {
        int row;
        int position;
        std::string sent;
        std::string label;
    };
    const Case cases[] = {
        {0, 1000, "100", "100"}, {0, 5, "0.5", "0.5"},
        {1, 1000, "100", "100"}, {1, 1, "0.100000001", "0.1"},
        {2, 1, "1", "1"},        {2, 2000, "2000", "2000"},
        {3, 1, "1", "1"},        {3, 2000, "2000", "2000"},
        {4, 1, "1", "True"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row + 1 << " at " << c.position);
        fake().clearCalls();
        echoRow(c.row)->setValue(c.position);
        std::vector<std::string> args = EchoStartArgs;
        args[c.row] = c.sent;
        args.insert(args.begin(), "-1");
        EXPECT_EQ(calls(), std::vector<std::string>{call("FSOUND_FX_SetEcho", args)});
        EXPECT_EQ(text(rack.EchoPlbl[c.row]), c.label);
        echoRow(c.row)->setValue(EchoStarts[c.row]);
    }
    // The loop's final restore put pan back to 0 and left delay back to 333, which these labels
    // confirm.
    EXPECT_EQ(text(rack.EchoPlbl[4]), "False");
    EXPECT_EQ(text(rack.EchoPlbl[2]), "333");
}

// The delay sliders bottom out at 1: setValue(0) clamps to 1, and that change is sent.
TEST_F(EchoGargleTest, EchoDelaysCannotReachZero) {
    rack.EchoLeftDelay->setValue(0);
    EXPECT_EQ(rack.EchoLeftDelay->value(), 1);
    EXPECT_EQ(calls(), std::vector<std::string>{"FSOUND_FX_SetEcho(-1, 0, 0, 1, 333, 0)"});
}

// The expected section is Enabled 0 followed by the raw positions in row order, so left delay 1500
// precedes right delay 7.
TEST_F(EchoGargleTest, EchoSettingsPutTheLeftDelayBeforeTheRight) {
    rack.EchoWetDryMix->setValue(11);
    rack.EchoFeedBack->setValue(22);
    rack.EchoLeftDelay->setValue(1500);
    rack.EchoRightDelay->setValue(7);
    rack.EchoPanDelay->setValue(1);
    EXPECT_EQ(bytesOf(EchoSettings), sectionBytes<48>(0, {11, 22, 1500, 7, 1}));
}

// Setting feedback to 0 matches its start and is no change, so resetting the moved left delay
// gives a single call.
TEST_F(EchoGargleTest, EchoResetWithOnlyTheLeftDelayMovedRunsOnce) {
    rack.EchoLeftDelay->setValue(500);
    rack.EchoFeedBack->setValue(0);
    fake().clearCalls();
    ui.focusElsewhere();
    rack.btnEchoReset->click();
    EXPECT_EQ(calls(), std::vector<std::string>{"FSOUND_FX_SetEcho(-1, 0, 0, 333, 333, 0)"});
    EXPECT_TRUE(ui.focusOnTarget());
}

// The away positions go out as 10, 20, 10, 20 and 1. Reset restores wet/dry, feedback, left, right
// and pan in turn, and each call carries the rows already restored.
TEST_F(EchoGargleTest, EchoResetRestoresEveryRowInOrder) {
    const int away[5] = {100, 200, 10, 20, 1};
    for (int r = 0; r < 5; ++r)
        echoRow(r)->setValue(away[r]);
    fake().clearCalls();
    rack.btnEchoReset->click();
    EXPECT_EQ(calls(), (std::vector<std::string>{"FSOUND_FX_SetEcho(-1, 0, 20, 10, 20, 1)",
                                                 "FSOUND_FX_SetEcho(-1, 0, 0, 10, 20, 1)",
                                                 "FSOUND_FX_SetEcho(-1, 0, 0, 333, 20, 1)",
                                                 "FSOUND_FX_SetEcho(-1, 0, 0, 333, 333, 1)",
                                                 "FSOUND_FX_SetEcho(-1, 0, 0, 333, 333, 0)"}));
}

// Gargle sends rate and shape as plain integers with no division. Shape 1 is labelled "Square" and
// 0 "Triangular".
TEST_F(EchoGargleTest, GargleSendsIntegersAndNamesTheWaveShape) {
    struct Case {
        QSlider *slider;
        int position;
        const char *sent;
        QLabel *label;
        const char *shown;
    };
    // The cases run in sequence and each starts from the position the previous one left, so rate 1
    // and shape 0 are real changes.
    const Case cases[] = {
        {rack.GargleRateHz, 1000, "FSOUND_FX_SetGargle(-1, 1000, 0)", rack.GarglePlbl[0], "1000"},
        {rack.GargleRateHz, 1, "FSOUND_FX_SetGargle(-1, 1, 0)", rack.GarglePlbl[0], "1"},
        {rack.GargleWaveShape, 1, "FSOUND_FX_SetGargle(-1, 1, 1)", rack.GarglePlbl[1], "Square"},
        {rack.GargleWaveShape, 0, "FSOUND_FX_SetGargle(-1, 1, 0)", rack.GarglePlbl[1],
         "Triangular"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        fake().clearCalls();
        c.slider->setValue(c.position);
        EXPECT_EQ(calls(), std::vector<std::string>{c.sent});
        EXPECT_EQ(text(c.label), c.shown);
    }
    // The rate slider's minimum is 1, so 0 is clamped.
    rack.GargleRateHz->setValue(0);
    EXPECT_EQ(rack.GargleRateHz->value(), 1);
}

// Reset restores the rate first, sending (1, 1), and then the shape, sending (1, 0). The section
// ends with Enabled 0, rate 1 and shape 0.
TEST_F(EchoGargleTest, GargleSettingsAndReset) {
    rack.GargleRateHz->setValue(440);
    rack.GargleWaveShape->setValue(1);
    EXPECT_EQ(bytesOf(GargleSettings), sectionBytes<24>(0, {440, 1}));

    fake().clearCalls();
    rack.btnGargleReset->click();
    EXPECT_EQ(calls(), (std::vector<std::string>{"FSOUND_FX_SetGargle(-1, 1, 1)",
                                                 "FSOUND_FX_SetGargle(-1, 1, 0)"}));
    EXPECT_EQ(bytesOf(GargleSettings), sectionBytes<24>(0, {1, 0}));
}

// Nothing moved, so nothing is sent and the planted label survives, but the focus still moves.
TEST_F(EchoGargleTest, GargleResetAtStartValuesOnlyMovesTheFocus) {
    rack.GarglePlbl[0]->setText(QStringLiteral("untouched"));
    ui.focusElsewhere();
    rack.btnGargleReset->click();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(text(rack.GarglePlbl[0]), "untouched");
    EXPECT_TRUE(ui.focusOnTarget());
}

// Ids are assigned directly with no rebuild, and each panel reads only its own global id.
TEST_F(EchoGargleTest, EachPanelUsesItsOwnId) {
    EchoFxId = 12;
    GargleFxId = 13;
    rack.EchoPanDelay->setValue(1);
    rack.GargleWaveShape->setValue(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"FSOUND_FX_SetEcho(12, 0, 0, 333, 333, 1)",
                                                 "FSOUND_FX_SetGargle(13, 1, 1)"}));
}
