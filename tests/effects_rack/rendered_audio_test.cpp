// The panels against the real engine, judged on rendered audio: a 1 kHz tone through the chain the
// rack builds.
#include "rack_fixture.h"

#include "api/engine.h"
#include "fmod.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

using namespace rack_test;

namespace {

constexpr int MixRate = 44100;

class RenderedAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::setCurrent(nullptr);
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME));
        ASSERT_TRUE(
            FSOUND_Init(MixRate, 128, FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX));
    }
    // Makes a stereo 16-bit file with sox (`effect` is sox's synthesis chain) and plays it.
    void play(const std::string &effect) {
        const std::string file = dir.filePath(QStringLiteral("fixture.wav")).toStdString();
        const std::string command = "sox -q -n -r 44100 -c 2 -b 16 '" + file + "' " + effect;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        FSOUND_STREAM *stream = FSOUND_Stream_Open(file.c_str(), FSOUND_NORMAL, 0, 0);
        ASSERT_NE(stream, nullptr) << FSOUND_GetError();
        ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0) << FSOUND_GetError();
    }
    void TearDown() override { FSOUND_Close(); }

    // Level of the left channel in dB full scale over 0.5 s, after 0.1 s for changes to settle.
    double levelDb() {
        std::vector<float> settle(2 * MixRate / 10);
        EXPECT_TRUE(FSOUND_RenderOffline(settle.data(), MixRate / 10));
        std::vector<float> block(2 * MixRate / 2);
        EXPECT_TRUE(FSOUND_RenderOffline(block.data(), MixRate / 2));
        double sum = 0;
        for (size_t i = 0; i < block.size(); i += 2)
            sum += double(block[i]) * block[i];
        return 10 * std::log10(sum / (block.size() / 2) + 1e-30);
    }

    QTemporaryDir dir;
    const LocaleScope english{QLocale(QLocale::English, QLocale::UnitedStates)};
};

} // namespace

TEST_F(RenderedAudioTest, TheEqualizerBandAtTheTonesFrequencyLiftsItOnlyWhileTheBoxIsTicked) {
    // Quiet enough that +15 dB stays below full scale, where the output limiter would step in.
    ASSERT_NO_FATAL_FAILURE(play("synth 8 sine 1000 vol 0.125"));
    RackWindow ui;
    EffectsRack &rack = *ui.rack;
    rack.Eqtb[4]->setValue(150); // 1000 Hz band, +15 dB, before the chain exists
    rack.OnChange(nullptr);
    const double dry = levelDb();
    EXPECT_NEAR(dry, 20 * std::log10(0.125 / std::sqrt(2.0)), 1.0);

    rack.EqOn->click();
    for (int id : EqFxIds)
        ASSERT_GE(id, 0);
    EXPECT_NEAR(levelDb() - dry, 15.0, 0.5);

    rack.Eqtb[4]->setValue(-150);
    EXPECT_NEAR(levelDb() - dry, -15.0, 0.5);

    rack.btnEqReset->click();
    EXPECT_NEAR(levelDb() - dry, 0.0, 0.2);

    rack.Eqtb[4]->setValue(150);
    rack.EqOn->click();
    EXPECT_NEAR(levelDb() - dry, 0.0, 0.2);
}

TEST_F(RenderedAudioTest, EchoDelaysReachTheEngineInMilliseconds) {
    // 0.5 s of silence, a 10 ms burst, then silence.
    ASSERT_NO_FATAL_FAILURE(play("synth 0.01 sine 1000 pad 0.5 2"));
    RackWindow ui;
    EffectsRack &rack = *ui.rack;
    rack.EchoWetDryMix->setValue(1000); // wet only: the burst is heard once, delayed
    rack.EchoLeftDelay->setValue(500);
    rack.EchoOn->click();
    ASSERT_GE(EchoFxId, 0);

    std::vector<float> out(2 * 2 * MixRate);
    ASSERT_TRUE(FSOUND_RenderOffline(out.data(), 2 * MixRate));
    auto onsetSeconds = [&](int channel) {
        for (size_t frame = 0; frame < out.size() / 2; ++frame)
            if (std::fabs(out[2 * frame + channel]) > 0.05f) return double(frame) / MixRate;
        return -1.0;
    };
    EXPECT_NEAR(onsetSeconds(0), 0.5 + 0.500, 0.005);
    EXPECT_NEAR(onsetSeconds(1), 0.5 + 0.333, 0.005);
}
