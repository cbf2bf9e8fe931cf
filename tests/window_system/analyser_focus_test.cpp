// A real mouse click on the analyser steps it, and leaves the keyboard focus where it was: the
// window system's click-to-focus must not hand it to the analyser or its panel. Synthetic events
// sent straight to a widget never move the focus, so only real clicks can show this.
#include "mini_spectrum.h"
#include "real_display.h"

#include <QApplication>
#include <QPushButton>

namespace {

using namespace std::chrono_literals;

struct DisplayState {
    bool enabled;
    TSpectrumStyle style;
};

struct Step {
    const char *name;
    DisplayState before;
    DisplayState after;
};

void PrintTo(const Step &step, std::ostream *out) {
    *out << step.name;
}

std::string focusName() {
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "(none)";
}

class AnalyserClick : public RealWindowsFixture, public ::testing::WithParamInterface<Step> {};

TEST_P(AnalyserClick, StepsTheDisplayAndLeavesTheFocusWhereItWas) {
    TMiniSpectrum *spectrum = form1->spectrum();
    ASSERT_NE(spectrum, nullptr);
    spectrum->setEnabled(GetParam().before.enabled);
    spectrum->setStyle(GetParam().before.style);
    form1->btnPlay->setFocus();
    ASSERT_TRUE(processEventsUntil([] { return focusName() == "btnPlay"; }));

    ASSERT_TRUE(clickOnScreen(spectrum->mapToGlobal(spectrum->rect().center())));
    const DisplayState after = GetParam().after;
    ASSERT_TRUE(processEventsUntil([&] {
        return spectrum->Enabled() == after.enabled && spectrum->Style() == after.style;
    })) << "the click did not step the display";
    processEventsFor(200ms); // whatever else the click brings
    EXPECT_EQ(focusName(), "btnPlay");
}

INSTANTIATE_TEST_SUITE_P(RealMouse, AnalyserClick,
                         ::testing::Values(Step{"SmoothToBlock", {true, ssSmooth}, {true, ssBlock}},
                                           Step{"BlockToOff", {true, ssBlock}, {false, ssBlock}},
                                           // Off, the click reaches the window through the panel.
                                           Step{"OffToSmooth", {false, ssBlock}, {true, ssSmooth}}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
