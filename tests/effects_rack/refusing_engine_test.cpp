// Engines that refuse: the panels keep following their controls, nothing is shown, nothing breaks.
#include "rack_fixture.h"

#include "api/engine.h"
#include "fmod.h"

using namespace rack_test;

namespace {

// Reports any visible top-level widget, for example a message box raised after a refused call.
bool anyWindowShown() {
    for (const QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) return true;
    return false;
}

// Moves one control of every panel and checks that labels and settings followed.
void driveEveryPanel(EffectsRack &rack) {
    // Every value below is an extreme or a non-start position, so each label and settings field
    // must change.
    rack.Eqtb[2]->setValue(-75);
    rack.EqSpin[2]->setValue(3);
    rack.KorusFeedBack->setValue(-990);
    rack.FlangerDelay->setValue(40);
    rack.EchoRightDelay->setValue(2000);
    rack.GargleWaveShape->setValue(1);
    rack.ReverbDecayTime->setValue(2000);

    // The equalizer label shows a tenth of the slider position (-75 gives -7.5), while the
    // settings keep the raw -75.
    EXPECT_EQ(text(rack.EqPlbl[2]), "-7.5");
    EXPECT_EQ(EqSettings.Gain[2], -75.0);
    EXPECT_EQ(EqSettings.Bandwidth[2], 3.0);
    // Labels are scaled but settings are not: chorus feedback -990 shows -99, and reverb decay
    // time 2000 shows 20.
    EXPECT_EQ(text(rack.KorusPlbl[2]), "-99");
    EXPECT_EQ(ChorusSettings.FeedBack, -990.0);
    EXPECT_EQ(text(rack.FlangerPlbl[5]), "4");
    EXPECT_EQ(FlangerSettings.Delay, 40.0);
    EXPECT_EQ(text(rack.EchoPlbl[3]), "2000");
    EXPECT_EQ(EchoSettings.RightDelay, 2000.0);
    EXPECT_EQ(text(rack.GarglePlbl[1]), "Square");
    EXPECT_EQ(GargleSettings.WaveShape, 1.0);
    EXPECT_EQ(text(rack.ReverbPlbl[3]), "20");
    EXPECT_EQ(ReverbSettings.DecayTime, 2000.0);
}

void checkAllBoxes(EffectsRack &rack) {
    for (QCheckBox *box :
         {rack.EqOn, rack.ChorusOn, rack.FlangerOn, rack.EchoOn, rack.GargleOn, rack.ReverbOn})
        box->click();
}

// After a refusal every effect id reads -1, including all ten equalizer band ids.
void expectNoUnits() {
    for (int id : EqFxIds)
        EXPECT_EQ(id, -1);
    for (int id : {ChorusFxId, FlangerFxId, EchoFxId, GargleFxId, ReverbFxId})
        EXPECT_EQ(id, -1);
}

void expectAllFlagsSet() {
    for (unsigned char flag :
         {EqSettings.Enabled, ChorusSettings.Enabled, FlangerSettings.Enabled, EchoSettings.Enabled,
          GargleSettings.Enabled, ReverbSettings.Enabled})
        EXPECT_EQ(flag, 1);
}

} // namespace

TEST_F(RackTest, AnEngineThatRefusesEveryCallLeavesThePanelsWorking) {
    // Enable returns -1 to refuse a unit, and every other listed call returns 0.
    fake().setDefault("FSOUND_FX_Enable", -1);
    for (const char *name : {"FSOUND_SetPaused", "FSOUND_FX_Disable", "FSOUND_FX_SetParamEQ",
                             "FSOUND_FX_SetChorus", "FSOUND_FX_SetFlanger", "FSOUND_FX_SetEcho",
                             "FSOUND_FX_SetGargle", "FSOUND_FX_SetI3DL2Reverb"})
        fake().setDefault(name, 0);

    checkAllBoxes(rack);
    expectNoUnits();
    expectAllFlagsSet();
    // A rebuild still runs to its end: fifteen enables, then every panel sends.
    fake().clearCalls();
    // The rebuild covers the ten equalizer bands plus the five other effects.
    rack.OnChange(nullptr);
    EXPECT_EQ(callsOf("FSOUND_FX_Enable").size(), 15u);
    EXPECT_EQ(callsOf("FSOUND_FX_SetParamEQ").size(), 10u);
    EXPECT_EQ(calls().back().rfind("FSOUND_FX_SetI3DL2Reverb(-1, ", 0), 0u);
    expectNoUnits();
    fake().clearCalls();
    driveEveryPanel(rack);
    // The chorus call carries id -1 and the depth 250 scaled to 25, and it still reaches the
    // engine.
    EXPECT_EQ(callsOf("FSOUND_FX_SetChorus"),
              std::vector<std::string>{"FSOUND_FX_SetChorus(-1, 0, 25, -99, 0, 1, 0, 2)"});
    EXPECT_FALSE(anyWindowShown());
}

TEST(UninitialisedEngine, PanelsFollowTheirControlsWithoutUnits) {
    // No recording engine is installed here, so the calls go to the real engine, which is closed
    // before the test starts.
    engine::setCurrent(nullptr); // the real engine, closed in case another test started it
    FSOUND_Close();
    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    RackWindow ui;

    checkAllBoxes(*ui.rack);
    expectNoUnits();
    expectAllFlagsSet();
    driveEveryPanel(*ui.rack);
    // Reset still restores the settings without an engine, so decay time returns to its start
    // value of 149.
    ui.rack->btnReverbResetClick(nullptr);
    EXPECT_EQ(ReverbSettings.DecayTime, 149.0);
    EXPECT_FALSE(anyWindowShown());
}
