// "Main volume" against the real mixer: the slider drives the sound server's default sink, and a
// change made with the server's own tools shows at the next activation.
#include "player_window_fixture.h"
#include "pulse_sink.h"

#include <QSlider>

#include <gtest/gtest.h>

namespace {

class MainVolumeOnTheRealMixer : public PlayerWindowFixture {
  protected:
    void SetUp() override {
        if (!testing_support::soundServerAnswers())
            GTEST_SKIP() << "no sound server answers pactl info";
        setSystemVolume(nullptr); // the real layer, not the fixture's recording one
        PlayerWindowFixture::SetUp();
        ASSERT_EQ(startup, StartupResult::Ok);
        ASSERT_TRUE(testing_support::setDefaultSinkVolume(50000));
        form1->FormActivate(form1.get());
    }
    void TearDown() override {
        if (form1) form1->FormClose(nullptr);
    }
    testing_support::SinkVolumeGuard restoreSink;
};

TEST_F(MainVolumeOnTheRealMixer, TakesTheSinkScaleAndPosition) {
    EXPECT_EQ(form1->trkMain->minimum(), 0);
    EXPECT_EQ(form1->trkMain->maximum(), 65536);
    EXPECT_EQ(form1->trkMain->value(), 50000);
    EXPECT_EQ(testing_support::defaultSinkVolume(), 50000) << "activation must not move the sink";
}

TEST_F(MainVolumeOnTheRealMixer, MovingTheSliderSetsTheSinkVolume) {
    for (const int position : {20000, 65536, 0}) {
        SCOPED_TRACE(position);
        form1->trkMain->setValue(position);
        EXPECT_EQ(testing_support::defaultSinkVolume(), position);
    }
}

TEST_F(MainVolumeOnTheRealMixer, AChangeMadeWithPactlShowsAtTheNextActivation) {
    ASSERT_TRUE(testing_support::setDefaultSinkVolume(31000));
    EXPECT_EQ(form1->trkMain->value(), 50000) << "between activations the slider stays";
    form1->FormActivate(form1.get());
    EXPECT_EQ(form1->trkMain->value(), 31000);
    EXPECT_EQ(testing_support::defaultSinkVolume(), 31000);
}

} // namespace
