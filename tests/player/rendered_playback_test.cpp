// The transport and the spectrum display against the real engine, judged on the audio it renders
// offline: what the buttons and sliders do to the sound, and the bars a known tone draws.
#include "api/engine.h"
#include "fmod.h"
#include "fmoderrors.h"
#include "mini_spectrum.h"
#include "playback_state.h"
#include "player_window.h"
#include "recording_message_boxes.h"
#include "recording_system_volume.h"
#include "scripted_file_dialog.h"
#include "test_application.h"

#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Used for FSOUND_Init, for the sox files and for turning seconds into frame counts in render.
constexpr int MixRate = 44100;

struct Rendered {
    double levelDb;     // left channel, dB full scale
    double frequencyHz; // from the left channel's upward zero crossings
};

// Each frame is a left and a right float, with left at the even index. A tenth of a second (4410
// frames) is rendered and discarded before the measured block. Level is 10·log10 of the left
// channel's mean square; the 1e-30 keeps silence finite at -300 dB. Frequency is upward zero
// crossings per second: a 1000 Hz tone over 0.5 s gives about 500 crossings, which is 1000.
Rendered render(double seconds) {
    std::vector<float> settle(2 * MixRate / 10);
    EXPECT_TRUE(FSOUND_RenderOffline(settle.data(), MixRate / 10));
    const int frames = static_cast<int>(seconds * MixRate);
    std::vector<float> block(2 * static_cast<size_t>(frames));
    EXPECT_TRUE(FSOUND_RenderOffline(block.data(), frames));
    double sum = 0;
    int crossings = 0;
    for (int i = 0; i < frames; ++i) {
        const float left = block[2 * static_cast<size_t>(i)];
        sum += double{left} * left;
        if (i > 0 && block[2 * static_cast<size_t>(i - 1)] < 0 && left >= 0) ++crossings;
    }
    return {10 * std::log10(sum / frames + 1e-30), crossings / seconds};
}

} // namespace

// The non-realtime no-sound output means sound is mixed only when FSOUND_RenderOffline asks for
// it. The playback globals are reset so that one test's handles cannot leak into the next.
class RenderedPlaybackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testApplication();
        engine::setCurrent(nullptr);
        SongHandle = nullptr;
        StreamHandle = nullptr;
        StreamChannel = 0;
        IsPlaying = false;
        BaseFrequency = 0;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME));
        ASSERT_TRUE(
            FSOUND_Init(MixRate, 128, FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX));
        window = std::make_unique<TForm1>();
    }
    // The window goes before FSOUND_Close, while the engine is still initialised.
    void TearDown() override {
        window.reset();
        FSOUND_Close();
    }

    // A mono 16-bit file made with sox (`effect` is its synthesis chain), chosen in the dialog.
    void load(const std::string &effect) {
        // Every call writes tone.wav in the same temporary folder, so a second load replaces the
        // first file. Because this helper uses ASSERT, callers wrap it in ASSERT_NO_FATAL_FAILURE.
        const QString file = dir.filePath(QStringLiteral("tone.wav"));
        const std::string command =
            "sox -q -n -r 44100 -c 1 -b 16 '" + file.toStdString() + "' " + effect;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        loadPath(file);
    }
    void loadPath(const QString &path) {
        dialogs.last->choose(path);
        window->btnLoad->click();
    }

    QTemporaryDir dir;
    RecordingMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    testing_support::RecordingSystemVolumeScope systemVolume;
    std::unique_ptr<TForm1> window;
};

TEST_F(RenderedPlaybackTest, PlayVolumeFrequencyResetAndStopShapeTheStreamsSound) {
    ASSERT_NO_FATAL_FAILURE(load("synth 20 sine 1000 vol 0.5"));
    ASSERT_NE(StreamHandle, nullptr);
    EXPECT_LT(render(0.2).levelDb, -100);

    window->btnPlay->click();
    ASSERT_TRUE(IsPlaying) << boxes.shown.size();
    EXPECT_EQ(BaseFrequency, 44100);
    const Rendered full = render(0.5);
    // 0.5 × 128/255, a sine's RMS.
    EXPECT_NEAR(full.levelDb, 20 * std::log10(0.5 * 128 / 255 / std::sqrt(2.0)), 0.3);
    EXPECT_NEAR(full.frequencyHz, 1000, 4);

    window->trkVolume->setValue(64);
    // Halving the channel volume from 128 to 64 should lower the level by 20·log10(0.5) ≈ -6.02
    // dB.
    EXPECT_NEAR(render(0.5).levelDb - full.levelDb, 20 * std::log10(64.0 / 128), 0.2);

    window->SetFrequencyForward->setValue(22050);
    // A slider at 22050 against a base of 44100 plays at half speed, so 1000 Hz becomes 500 Hz;
    // Reset brings back 1000 Hz.
    EXPECT_NEAR(render(0.5).frequencyHz, 500, 4);
    window->btnFrequencyReset->click();
    EXPECT_NEAR(render(0.5).frequencyHz, 1000, 4);

    window->btnStop->click();
    EXPECT_LT(render(0.2).levelDb, -100);

    // Play starts the stream again at the volume it resets.
    window->btnPlay->click();
    EXPECT_EQ(window->trkVolume->value(), 128);
    EXPECT_NEAR(render(0.5).levelDb, full.levelDb, 0.3);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RenderedPlaybackTest, AModuleLoadsAsSongPlaysAndStops) {
    loadPath(QStringLiteral(VELMORINTH_CORPUS "/mod/high-score.mod"));
    ASSERT_NE(SongHandle, nullptr) << EngineErrorText(FSOUND_GetError());
    EXPECT_EQ(StreamHandle, nullptr);
    EXPECT_EQ(window->windowTitle(), "high-score.mod");

    window->btnPlay->click();
    EXPECT_TRUE(IsPlaying);
    EXPECT_GT(render(1.0).levelDb, -40);
    window->btnStop->click();
    EXPECT_LT(render(0.2).levelDb, -100);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RenderedPlaybackTest, AFileNoLoaderTakesShowsTheEnginesReason) {
    loadPath(dir.filePath(QStringLiteral("missing.ogg")));
    EXPECT_EQ(SongHandle, nullptr);
    EXPECT_EQ(StreamHandle, nullptr);
    EXPECT_EQ(boxes.shown, (std::vector<ShownMessage>{
                               errorBox(QString::fromUtf8(EngineErrorText(FMOD_ERR_FILE_NOTFOUND)),
                                        QString::fromUtf8("Betöltési hiba!"))}));
    EXPECT_EQ(window->windowTitle(), "missing.ogg");
}

TEST_F(RenderedPlaybackTest, AToneDrawsAFullBarInItsBandAndNothingFarFromIt) {
    // At the stream's volume of 128 this reaches the mix at about 0.45 of full scale.
    ASSERT_NO_FATAL_FAILURE(load("synth 20 sine 1000 vol 0.9"));
    window->btnPlay->click();
    TMiniSpectrum display;
    display.setEnabled(true);
    // The mix must have played the tone before DrawSpectrum reads a spectrum.
    render(0.2);

    display.DrawSpectrum();

    // 1000 Hz lies in FFT bin 23 (43 Hz apart), so in band 5 of the display.
    const QImage &frame = display.backBuffer();
    EXPECT_EQ(display.levels()[5], 1.0f);
    EXPECT_EQ(frame.pixel(5, 0), display.gradientStrip().pixel(0, 0));
    // Each band far from 1000 Hz stays below 1/32 of full, and row 31 of its column is opaque
    // black.
    for (const int far : {0, 1, 20, 40, 79}) {
        EXPECT_LT(display.levels()[far], 1.0f / 32) << far;
        EXPECT_EQ(frame.pixel(far, 31), 0xff000000u) << far;
    }
}
