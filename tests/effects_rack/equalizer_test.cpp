// The equaliser panel: ten calls per change, gain in tenths of a decibel, bandwidth unchanged.
#include "rack_fixture.h"

#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

using namespace rack_test;

namespace {

const char *const Centers[10] = {"80",   "170",  "310",   "600",   "1000",
                                 "3000", "6000", "12000", "14000", "16000"};

// Ten calls for id -1 with the given per-band bandwidth and gain texts.
std::vector<std::string> tenBands(const std::vector<std::string> &bandwidths,
                                  const std::vector<std::string> &gains) {
    // Builds the ten calls in band order, all with id -1.
    std::vector<std::string> out;
    for (int band = 0; band < 10; ++band)
        out.push_back(
            call("FSOUND_FX_SetParamEQ", {"-1", Centers[band], bandwidths[band], gains[band]}));
    return out;
}

class EqualizerTest : public RackTest {
  protected:
    // The explanation on this line covers why SetUp rebuilds; clearing the log afterwards leaves
    // each test only its own calls.
    void SetUp() override {
        rack.OnChange(nullptr); // ids to -1, labels in the handler's notation
        fake().clearCalls();
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const QLabel *label : rack.EqPlbl)
            out.push_back(text(label));
        return out;
    }
};

} // namespace

// Any change resends every band, so moving band 3 by one step gives ten calls, with the other
// bands at bandwidth 12 and gain 0.
TEST_F(EqualizerTest, OneSliderStepSendsAllTenBandsInBandOrder) {
    rack.Eqtb[3]->setValue(1);

    std::vector<std::string> gains(10, "0");
    gains[3] = "0.100000001";
    EXPECT_EQ(calls(), tenBands(std::vector<std::string>(10, "12"), gains));
    EXPECT_EQ(text(rack.EqPlbl[3]), "0.1");
}

// A spin box changes only its own band's bandwidth, and the settings section stores it as 36.0.
TEST_F(EqualizerTest, ASpinBoxAt36SendsThatBandwidthForItsBandOnly) {
    rack.EqSpin[4]->setValue(36);

    std::vector<std::string> bandwidths(10, "12");
    bandwidths[4] = "36";
    EXPECT_EQ(calls(), tenBands(bandwidths, std::vector<std::string>(10, "0")));
    EXPECT_EQ(EqSettings.Bandwidth[4], 36.0);
    EXPECT_EQ(EqSettings.Bandwidth[3], 12.0);
}

// The gain sent is the position over ten, printed to float precision, so 33 goes out as
// "3.29999995" while the label shows "3.3". The settings store the raw position.
TEST_F(EqualizerTest, GainIsTheSliderOverTenAndTheLabelTheExactQuotient) {
    struct Case {
        int position;
        const char *sent;
        const char *label;
    };
    const Case cases[] = {{-150, "-15", "-15"},      {150, "15", "15"},
                          {1, "0.100000001", "0.1"}, {-1, "-0.100000001", "-0.1"},
                          {5, "0.5", "0.5"},         {33, "3.29999995", "3.3"},
                          {77, "7.69999981", "7.7"}, {0, "0", "0"}};
    rack.Eqtb[9]->setValue(40); // so that 0 is a real change too
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        fake().clearCalls();
        rack.Eqtb[9]->setValue(c.position);
        // Asserted first so that indexing element 9 below is valid.
        ASSERT_EQ(calls().size(), 10u);
        EXPECT_EQ(calls()[9], call("FSOUND_FX_SetParamEQ", {"-1", "16000", "12", c.sent}));
        EXPECT_EQ(text(rack.EqPlbl[9]), c.label);
        EXPECT_EQ(EqSettings.Gain[9], static_cast<double>(c.position));
    }
}

// The slider is clamped to -150 and the spin boxes to 1 through 36. Each of the three changes
// sends ten calls, so index 20 is band 0 of the third batch, carrying its earlier gain -15 and
// bandwidth 1, and index 21 is band 1 with 36.
TEST_F(EqualizerTest, SliderAndSpinBoxCannotLeaveTheirRanges) {
    rack.Eqtb[0]->setValue(-400);
    rack.EqSpin[0]->setValue(0);
    rack.EqSpin[1]->setValue(99);
    EXPECT_EQ(rack.Eqtb[0]->value(), -150);
    EXPECT_EQ(rack.EqSpin[0]->value(), 1);
    EXPECT_EQ(rack.EqSpin[1]->value(), 36);
    EXPECT_EQ(calls().back(), call("FSOUND_FX_SetParamEQ", {"-1", "16000", "12", "0"}));
    EXPECT_EQ(callsOf("FSOUND_FX_SetParamEQ")[20], "FSOUND_FX_SetParamEQ(-1, 80, 1, -15)");
    EXPECT_EQ(callsOf("FSOUND_FX_SetParamEQ")[21], "FSOUND_FX_SetParamEQ(-1, 170, 36, 0)");
}

// Band 2's gain slider is reset before band 6's spin box. The first batch therefore already has
// gain 0 but bandwidth 20 for band 6, and the second batch is all start values.
TEST_F(EqualizerTest, ResetRunsTheHandlerOncePerMovedControlInResetOrder) {
    rack.Eqtb[2]->setValue(50);
    rack.EqSpin[6]->setValue(20);
    fake().clearCalls();
    ui.focusElsewhere();

    rack.btnEqReset->click();

    std::vector<std::string> bandwidths(10, "12");
    bandwidths[6] = "20";
    std::vector<std::string> expected = tenBands(bandwidths, std::vector<std::string>(10, "0"));
    for (const auto &line :
         tenBands(std::vector<std::string>(10, "12"), std::vector<std::string>(10, "0")))
        expected.push_back(line);
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(text(rack.EqPlbl[2]), "0");
    EXPECT_TRUE(ui.focusOnTarget());
}

// With no control away from its start, reset runs no handler, so the planted label stays, but the
// focus still moves.
TEST_F(EqualizerTest, ResetAtStartValuesSendsNothingAndLeavesLabelsAlone) {
    rack.EqPlbl[0]->setText(QStringLiteral("untouched"));
    ui.focusElsewhere();

    rack.btnEqReset->click();

    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(text(rack.EqPlbl[0]), "untouched");
    EXPECT_TRUE(ui.focusOnTarget());
}

// The expected section is Enabled 0 with the ten raw gains followed by the ten bandwidths. Ticking
// the box sets Enabled to 1, and the rebuild leaves all twenty values as they were.
TEST_F(EqualizerTest, SettingsHoldRawPositionsAndValuesAfterEveryRun) {
    const int gains[10] = {-150, -77, -1, 0, 1, 5, 33, 99, 149, 150};
    const int widths[10] = {1, 2, 3, 12, 13, 20, 24, 30, 35, 36};
    for (int band = 0; band < 10; ++band) {
        rack.Eqtb[band]->setValue(gains[band]);
        rack.EqSpin[band]->setValue(widths[band]);
    }
    std::vector<double> values(gains, gains + 10);
    values.insert(values.end(), widths, widths + 10);
    EXPECT_EQ(bytesOf(EqSettings), sectionBytes<168>(0, values));

    rack.EqOn->click();
    EXPECT_EQ(bytesOf(EqSettings), sectionBytes<168>(1, values));
}

TEST_F(EqualizerTest, TheSpinBoxTakesArrowKeysButNoTypedText) {
    QSpinBox *spin = rack.EqSpin[0];
    // Up arrow steps the bandwidth from 12 to 13, and the change sends.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(spin, &up);
    EXPECT_EQ(spin->value(), 13);
    EXPECT_EQ(callsOf("FSOUND_FX_SetParamEQ").at(0), "FSOUND_FX_SetParamEQ(-1, 80, 13, 0)");

    fake().clearCalls();
    // A plain spin box would end up at 3 here.
    const std::pair<int, const char *> keys[] = {
        {Qt::Key_End, ""}, {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}, {Qt::Key_3, "3"}};
    for (const auto &[key, typed] : keys) {
        // Each event carries its typed character, so the widget sees real text input. The value,
        // the text and the empty log show that the input was ignored.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(typed));
        QApplication::sendEvent(spin, &press);
    }
    EXPECT_EQ(spin->value(), 13);
    EXPECT_EQ(spin->text(), QStringLiteral("13"));
    EXPECT_TRUE(calls().empty());
}
