// The chain rebuild: pause, remove every unit, enable the checked ones in the fixed order, resume,
// then every panel sends its parameters and the six flags are recorded.
#include "rack_fixture.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QSlider>

using namespace rack_test;

namespace {

const std::string ChorusAtStart = "FSOUND_FX_SetChorus(-1, 0, 25, 0, 0, 1, 0, 2)";
const std::string EchoAtStart = "FSOUND_FX_SetEcho(-1, 0, 0, 333, 333, 0)";
const std::string FlangerAtStart = "FSOUND_FX_SetFlanger(-1, 0, 25, 0, 0, 1, 0, 2)";
const std::string GargleAtStart = "FSOUND_FX_SetGargle(-1, 1, 0)";
const std::string ReverbAtStart = "FSOUND_FX_SetI3DL2Reverb(-1, -1000, 0, 0, 1.49000001, "
                                  "0.829999983, -2602, 0.00700000022, 200, 0.0109999999, 100, "
                                  "100, 5000)";
const char *const Centers[10] = {"80",   "170",  "310",   "600",   "1000",
                                 "3000", "6000", "12000", "14000", "16000"};

std::vector<std::string> eqAtStart(const std::vector<int> &ids) {
    std::vector<std::string> out;
    for (int band = 0; band < 10; ++band)
        out.push_back(
            call("FSOUND_FX_SetParamEQ", {std::to_string(ids[band]), Centers[band], "12", "0"}));
    return out;
}

// Only the operation names, in order.
std::vector<std::string> names(const std::vector<std::string> &log) {
    std::vector<std::string> out;
    for (const auto &line : log)
        out.push_back(line.substr(0, line.find('(')));
    return out;
}

void checkQuietly(QCheckBox *box, bool checked) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

class ChainTest : public RackTest {
  protected:
    QCheckBox *const boxes[6] = {rack.EqOn,   rack.ChorusOn, rack.FlangerOn,
                                 rack.EchoOn, rack.GargleOn, rack.ReverbOn};
    std::vector<unsigned char> enabledFlags() const {
        return {EqSettings.Enabled,   ChorusSettings.Enabled, FlangerSettings.Enabled,
                EchoSettings.Enabled, GargleSettings.Enabled, ReverbSettings.Enabled};
    }
};

} // namespace

// With no box checked the rebuild still pauses, disables every unit, resumes and then has all six
// panels send, each with id -1. The panels send in a different order from the one in which units
// are enabled: chorus, the ten equaliser bands, echo, flanger, gargle, reverb.
TEST_F(ChainTest, WithNoBoxCheckedEveryPanelStillSendsWithIdMinusOne) {
    ui.focusElsewhere();
    rack.OnChange(nullptr);

    // The -1000 argument is taken exactly as the log records it for pause, disable and resume.
    std::vector<std::string> expected = {"FSOUND_SetPaused(-1000, 1)", "FSOUND_FX_Disable(-1000)",
                                         "FSOUND_SetPaused(-1000, 0)", ChorusAtStart};
    for (const auto &line : eqAtStart(std::vector<int>(10, -1)))
        expected.push_back(line);
    for (const auto &line : {EchoAtStart, FlangerAtStart, GargleAtStart, ReverbAtStart})
        expected.push_back(line);
    EXPECT_EQ(calls(), expected);

    // No unit was enabled, so every id, including all ten band ids, must read -1 after the
    // rebuild.
    for (int id : EqFxIds)
        EXPECT_EQ(id, -1);
    EXPECT_EQ(ChorusFxId, -1);
    EXPECT_EQ(FlangerFxId, -1);
    EXPECT_EQ(EchoFxId, -1);
    EXPECT_EQ(GargleFxId, -1);
    EXPECT_EQ(ReverbFxId, -1);
    // Each Enabled flag mirrors its box, so with all six boxes clear every flag is 0.
    EXPECT_EQ(enabledFlags(), std::vector<unsigned char>(6, 0));
    EXPECT_TRUE(ui.focusOnTarget());
}

// Scripted Enable results are queued and handed out in call order, so the ten band enables receive
// 101 to 110 in band order.
TEST_F(ChainTest, TickingTheEqualizerBoxEnablesTenBandsAndSendsTheirIds) {
    for (int id = 101; id <= 110; ++id)
        fake().script("FSOUND_FX_Enable", id);
    // The rebuild resets every id to -1 before enabling anything, so a value left over from an
    // earlier run is wiped even for a unit that stays off.
    ChorusFxId = 55; // a stale id from an earlier run must not survive

    // A real click toggles the box and fires the rebuild through its signal.
    rack.EqOn->click();

    // Each equaliser band is a separate unit enabled with type argument 7, so ticking the one box
    // issues ten Enable calls.
    EXPECT_EQ(callsOf("FSOUND_FX_Enable"),
              std::vector<std::string>(10, "FSOUND_FX_Enable(-1000, 7)"));
    for (int band = 0; band < 10; ++band)
        EXPECT_EQ(EqFxIds[band], 101 + band);
    EXPECT_EQ(ChorusFxId, -1);
    EXPECT_EQ(FlangerFxId, -1);
    EXPECT_EQ(EchoFxId, -1);
    EXPECT_EQ(GargleFxId, -1);
    EXPECT_EQ(ReverbFxId, -1);
    std::vector<int> ids(10);
    for (int band = 0; band < 10; ++band)
        ids[band] = 101 + band;
    // Each band's parameter call carries the id its own Enable returned.
    EXPECT_EQ(callsOf("FSOUND_FX_SetParamEQ"), eqAtStart(ids));
    EXPECT_EQ(callsOf("FSOUND_FX_SetChorus"), std::vector<std::string>{ChorusAtStart});
    EXPECT_EQ(enabledFlags(), (std::vector<unsigned char>{1, 0, 0, 0, 0, 0}));
}

// Enable order is fixed as reverb, gargle, chorus, echo, flanger, then the ten bands, and all
// fifteen enables fall between the pause and the resume.
TEST_F(ChainTest, AllSixBoxesEnableFifteenUnitsInTheFixedOrderWhileThePauseHolds) {
    // Boxes are checked with signals blocked so that the single explicit OnChange below yields
    // exactly one rebuild.
    for (QCheckBox *box : boxes)
        checkQuietly(box, true);
    for (int id = 1; id <= 15; ++id)
        fake().script("FSOUND_FX_Enable", id);

    rack.OnChange(nullptr);

    // The log is pause, disable, fifteen enables and resume, so the resume sits at index 17: pause
    // at 0, disable at 1, enables at 2 through 16.
    std::vector<std::string> expectedNames = {"FSOUND_SetPaused", "FSOUND_FX_Disable"};
    expectedNames.insert(expectedNames.end(), 15, "FSOUND_FX_Enable");
    expectedNames.push_back("FSOUND_SetPaused");
    expectedNames.push_back("FSOUND_FX_SetChorus");
    expectedNames.insert(expectedNames.end(), 10, "FSOUND_FX_SetParamEQ");
    for (const char *name : {"FSOUND_FX_SetEcho", "FSOUND_FX_SetFlanger", "FSOUND_FX_SetGargle",
                             "FSOUND_FX_SetI3DL2Reverb"})
        expectedNames.push_back(name);
    EXPECT_EQ(names(calls()), expectedNames);
    EXPECT_EQ(calls().front(), "FSOUND_SetPaused(-1000, 1)");
    EXPECT_EQ(calls()[17], "FSOUND_SetPaused(-1000, 0)");

    // The type arguments 6, 5, 0, 3 and 4 follow the fixed enable order above, and the ten band
    // enables all use 7.
    std::vector<std::string> enableTypes = {"6", "5", "0", "3", "4"};
    enableTypes.insert(enableTypes.end(), 10, "7");
    std::vector<std::string> expectedEnables;
    for (const auto &type : enableTypes)
        expectedEnables.push_back(call("FSOUND_FX_Enable", {"-1000", type}));
    EXPECT_EQ(callsOf("FSOUND_FX_Enable"), expectedEnables);

    // Ids 1 to 15 are handed out in enable order: reverb gets 1, gargle 2, chorus 3, echo 4,
    // flanger 5, and bands 0 to 9 get 6 to 15.
    EXPECT_EQ(ReverbFxId, 1);
    EXPECT_EQ(GargleFxId, 2);
    EXPECT_EQ(ChorusFxId, 3);
    EXPECT_EQ(EchoFxId, 4);
    EXPECT_EQ(FlangerFxId, 5);
    for (int band = 0; band < 10; ++band)
        EXPECT_EQ(EqFxIds[band], 6 + band);
    // Each panel sends for the id its own unit got.
    EXPECT_EQ(callsOf("FSOUND_FX_SetChorus").at(0), "FSOUND_FX_SetChorus(3, 0, 25, 0, 0, 1, 0, 2)");
    EXPECT_EQ(callsOf("FSOUND_FX_SetEcho").at(0), "FSOUND_FX_SetEcho(4, 0, 0, 333, 333, 0)");
    EXPECT_EQ(callsOf("FSOUND_FX_SetFlanger").at(0),
              "FSOUND_FX_SetFlanger(5, 0, 25, 0, 0, 1, 0, 2)");
    EXPECT_EQ(callsOf("FSOUND_FX_SetGargle").at(0), "FSOUND_FX_SetGargle(2, 1, 0)");
    // rfind with position 0 acts as a starts-with check, so only the id of the long reverb call is
    // compared.
    EXPECT_EQ(callsOf("FSOUND_FX_SetI3DL2Reverb").at(0).rfind("FSOUND_FX_SetI3DL2Reverb(1, ", 0),
              0u);
    // Index 9 is the last band, 16000 Hz, whose unit received id 15.
    EXPECT_EQ(callsOf("FSOUND_FX_SetParamEQ").at(9), "FSOUND_FX_SetParamEQ(15, 16000, 12, 0)");
    EXPECT_EQ(enabledFlags(), std::vector<unsigned char>(6, 1));
}

// A refused Enable, scripted here as -1, leaves the echo id at -1 while the box stays checked and
// the Enabled flag is still recorded as 1.
TEST_F(ChainTest, ARefusedEnableLeavesMinusOneWhileTheBoxStaysChecked) {
    fake().script("FSOUND_FX_Enable", -1);
    rack.EchoOn->click();

    EXPECT_EQ(callsOf("FSOUND_FX_Enable"), std::vector<std::string>{"FSOUND_FX_Enable(-1000, 3)"});
    EXPECT_EQ(EchoFxId, -1);
    EXPECT_TRUE(rack.EchoOn->isChecked());
    EXPECT_EQ(EchoSettings.Enabled, 1);

    fake().clearCalls();
    // The panel keeps sending with the -1 id, and wet/dry position 500 goes out as 50 because the
    // position is divided by ten.
    rack.EchoWetDryMix->setValue(500);
    EXPECT_EQ(calls(), std::vector<std::string>{"FSOUND_FX_SetEcho(-1, 50, 0, 333, 333, 0)"});
}

// In enable order reverb comes before echo, so the first rebuild gives reverb 7 and echo 8.
// Unchecking reverb then rebuilds with one disable and a single enable for echo, which takes the
// fresh id 31.
TEST_F(ChainTest, UncheckingOneBoxRebuildsTheOthersWithFreshIdsAndUnchangedSliders) {
    checkQuietly(rack.ReverbOn, true);
    checkQuietly(rack.EchoOn, true);
    fake().script("FSOUND_FX_Enable", 7);
    fake().script("FSOUND_FX_Enable", 8);
    rack.OnChange(nullptr);
    // Feedback position 420 goes out as 42. Because the slider is not touched by the rebuild, 42
    // reappears in the resent echo call.
    rack.EchoFeedBack->setValue(420);
    fake().clearCalls();
    fake().script("FSOUND_FX_Enable", 31);

    rack.ReverbOn->click();

    EXPECT_EQ(callsOf("FSOUND_FX_Disable"), std::vector<std::string>{"FSOUND_FX_Disable(-1000)"});
    EXPECT_EQ(callsOf("FSOUND_FX_Enable"), std::vector<std::string>{"FSOUND_FX_Enable(-1000, 3)"});
    EXPECT_EQ(ReverbFxId, -1);
    EXPECT_EQ(EchoFxId, 31);
    EXPECT_EQ(callsOf("FSOUND_FX_SetEcho"),
              std::vector<std::string>{"FSOUND_FX_SetEcho(31, 0, 42, 333, 333, 0)"});
    EXPECT_EQ(rack.EchoFeedBack->value(), 420);
    EXPECT_EQ(enabledFlags(), (std::vector<unsigned char>{0, 0, 0, 1, 0, 0}));
}

// OnChange ignores its sender argument, so calling it with nullptr or with the equaliser box
// produces an identical log.
TEST_F(ChainTest, TheSenderIsNotExamined) {
    rack.OnChange(nullptr);
    const auto withoutSender = calls();
    fake().clearCalls();
    rack.OnChange(rack.EqOn);
    EXPECT_EQ(calls(), withoutSender);
}
