// The desktop's Pause and Play against the real engine, judged on the audio it renders offline:
// a paused player is silent, stays silent while the effect chain is rebuilt, and sounds again,
// through the rebuilt chain, when it resumes.
#include "effects_rack.h"
#include "fmod.h"
#include "levels.h"
#include "media_player_service.h"
#include "offline_engine.h"
#include "playback_state.h"
#include "player_window.h"
#include "recording_message_boxes.h"
#include "recording_session_bus.h"
#include "recording_system_volume.h"
#include "scripted_file_dialog.h"
#include "temp_dir.h"
#include "test_application.h"
#include "test_files.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using testing_support::kRate;

// Level of the left channel over the next `seconds`, in dB full scale.
double renderedLevelDb(double seconds) {
    using namespace testing_support;
    const auto left = channel(render(static_cast<int>(seconds * kRate)), 0);
    return decibels(rms(left));
}

class RenderedPauseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testApplication();
        SongHandle = nullptr;
        StreamHandle = nullptr;
        StreamChannel = 0;
        IsPlaying = false;
        ASSERT_TRUE(offline.ok);
        window = std::make_unique<TForm1>();
        service = std::make_unique<MediaPlayerService>(*window, bus);
    }
    void TearDown() override {
        service.reset();
        window.reset();
    }

    void settle() { QCoreApplication::processEvents(); }

    testing_support::TempDir dir;
    testing_support::OfflineEngine offline{128, FSOUND_INIT_ENABLESYSTEMCHANNELFX};
    RecordingMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    testing_support::RecordingSystemVolumeScope systemVolume;
    RecordingSessionBus bus;
    std::unique_ptr<TForm1> window;
    std::unique_ptr<MediaPlayerService> service;
};

TEST_F(RenderedPauseTest, PausedOutputStaysSilentThroughChainRebuildsAndResumesThroughTheNewChain) {
    const auto tone = dir.file("tone.wav");
    const std::string make = "sox -q -n -r 44100 -c 1 -b 16 " + testing_support::quoted(tone) +
                             " synth 20 sine 1000 vol 0.5";
    ASSERT_TRUE(testing_support::run(make)) << make;
    service->requestOpen(QString::fromStdString(tone.string()));
    settle();
    ASSERT_TRUE(IsPlaying);
    renderedLevelDb(0.1);
    const double playing = renderedLevelDb(0.5);
    EXPECT_GT(playing, -20);

    service->requestPause();
    settle();
    renderedLevelDb(0.1); // the fade-out
    EXPECT_LT(renderedLevelDb(0.5), -100);

    // A ticked box and an activation each rebuild the chain: the equaliser comes in, band 5
    // (1 kHz) cut by 15 dB, while the player stays paused.
    window->Rack->Eqtb[4]->setValue(-150);
    window->Rack->EqOn->click();
    window->FormActivate(window.get());
    EXPECT_LT(renderedLevelDb(0.5), -100) << "a rebuild resumed the paused output";

    service->requestPlay();
    settle();
    renderedLevelDb(0.1);
    const double resumed = renderedLevelDb(0.5);
    EXPECT_NEAR(resumed, playing - 15, 2) << "not playing through the rebuilt chain";
}

} // namespace
