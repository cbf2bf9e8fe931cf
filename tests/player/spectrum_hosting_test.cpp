// The analyser in the player window: the timer draws frames, a click steps it through smooth,
// block and off, also when the click arrives through the panel.
#include "mini_spectrum.h"
#include "player_window_fixture.h"
#include "spectrum_panel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

using Calls = std::vector<std::string>;

class SpectrumHostingTest : public PlayerWindowFixture {
  protected:
    void SetUp() override {
        buildWindows();
        ASSERT_EQ(startup, StartupResult::Ok);
        spectrum = form1->spectrum();
        ASSERT_NE(spectrum, nullptr);
        engine.clearCalls();
    }

    // A left click as the mouse delivers it: press and release on the analyser's centre. A
    // disabled analyser gets no mouse input; Qt passes the events on to its parent.
    void clickAnalyser() {
        const QPointF centre = QRectF(spectrum->rect()).center();
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, centre, spectrum->mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(spectrum, &event);
        }
    }

    void tick() { form1->Timer1Timer(form1->Timer1); }

    TMiniSpectrum *spectrum = nullptr;
};

TEST_F(SpectrumHostingTest, EachTickDrawsAFrameFromAFreshSpectrum) {
    engine.spectrum[0] = 0.25f;
    tick();
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_DSP_GetSpectrum()"}));
    EXPECT_EQ(spectrum->backBuffer().pixel(0, 0), spectrum->gradientStrip().pixel(0, 0));
}

TEST_F(SpectrumHostingTest, ClicksStepSmoothBlockOffAndBackToSmooth) {
    clickAnalyser();
    EXPECT_TRUE(spectrum->Enabled());
    EXPECT_EQ(spectrum->Style(), ssBlock);
    EXPECT_TRUE(engine.calls.empty()); // shown with the next tick, no repaint of its own

    clickAnalyser();
    EXPECT_FALSE(spectrum->Enabled());
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_DSP_GetFFTUnit()", "FSOUND_DSP_SetActive(h77, 0)"}));
    engine.clearCalls();
    tick();
    tick();
    EXPECT_TRUE(engine.calls.empty());

    // The off analyser takes no clicks: this one reaches the window through the panel.
    engine.spectrum[9] = 0.1f;
    tick();
    clickAnalyser();
    EXPECT_TRUE(spectrum->Enabled());
    EXPECT_EQ(spectrum->Style(), ssSmooth);
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_DSP_GetFFTUnit()", "FSOUND_DSP_SetActive(h77, -1)"}));
}

TEST_F(SpectrumHostingTest, SwitchingBackOnClearsTheLevelsOfTheBlockFrames) {
    engine.spectrum[0] = 0.2f;
    clickAnalyser(); // block
    tick();
    EXPECT_GT(spectrum->levels()[0], 0.0f);
    clickAnalyser(); // off
    clickAnalyser(); // smooth again
    EXPECT_EQ(spectrum->levels()[0], 0.0f);
}

TEST_F(SpectrumHostingTest, ThePanelsOwnClickHandlerStepsTheDisplayToo) {
    emit form1->pnlSpectrum->clicked();
    EXPECT_EQ(spectrum->Style(), ssBlock);
}

TEST_F(SpectrumHostingTest, AClickDoesNotMoveTheFocus) {
    form1->btnPlay->setFocus();
    clickAnalyser();
    clickAnalyser();
    EXPECT_EQ(form1->focusWidget(), form1->btnPlay);
}
