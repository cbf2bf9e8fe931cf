// The desktop's Pause and Play against the real engine, judged on the audio it renders offline:
// a paused player is silent, stays silent while the effect chain is rebuilt, and sounds again,
// through the rebuilt chain, when it resumes.
#include "effects_rack.h"
#include "fmod.h"
#include "media_player_service.h"
#include "playback_state.h"
#include "player_window.h"
#include "recording_message_boxes.h"
#include "recording_session_bus.h"
#include "recording_system_volume.h"
#include "scripted_file_dialog.h"
#include "test_application.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int MixRate = 44100;

// Level of the left channel over the next `seconds`, in dB full scale.
double renderedLevelDb(double seconds) {
    const int frames = static_cast<int>(seconds * MixRate);
    std::vector<float> block(2 * static_cast<size_t>(frames));
    EXPECT_TRUE(FSOUND_RenderOffline(block.data(), frames));
    double sum = 0;
    for (int i = 0; i < frames; ++i)
        sum += double{block[2 * static_cast<size_t>(i)]} * block[2 * static_cast<size_t>(i)];
    return 10 * std::log10(sum / frames + 1e-30);
}

class RenderedPauseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testApplication();
        SongHandle = nullptr;
        StreamHandle = nullptr;
        StreamChannel = 0;
        IsPlaying = false;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME));
        ASSERT_TRUE(FSOUND_Init(MixRate, 128, FSOUND_INIT_ENABLESYSTEMCHANNELFX));
        window = std::make_unique<TForm1>();
        service = std::make_unique<MediaPlayerService>(*window, bus);
    }
    void TearDown() override {
        service.reset();
        window.reset();
        FSOUND_Close();
    }

    void settle() { QCoreApplication::processEvents(); }

    QTemporaryDir dir;
    RecordingMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    testing_support::RecordingSystemVolumeScope systemVolume;
    RecordingSessionBus bus;
    std::unique_ptr<TForm1> window;
    std::unique_ptr<MediaPlayerService> service;
};

TEST_F(RenderedPauseTest, PausedOutputStaysSilentThroughChainRebuildsAndResumesThroughTheNewChain) {
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    const std::string make =
        "sox -q -n -r 44100 -c 1 -b 16 '" + tone.toStdString() + "' synth 20 sine 1000 vol 0.5";
    ASSERT_EQ(std::system(make.c_str()), 0);
    service->requestOpen(tone);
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
