// When the mix counts as idle (so a real-time output may stop asking for audio): only after a
// second with nothing playing and nothing audible, never while a voice plays, even digital silence.
#include "common/reclaimer.h"
#include "core/mixer.h"
#include "core/voice.h"
#include "dsp/mix_processor.h"
#include "offline_engine.h"
#include "spectrum/spectrum_analyzer.h"
#include "synthetic_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace testing_support;

namespace {

class MixerIdle : public ::testing::Test {
  protected:
    engine::Reclaimer reclaimer;
    engine::SpectrumAnalyzer analyzer;
    engine::Mixer mixer{kRate, nullptr, analyzer, reclaimer};
    std::vector<std::unique_ptr<engine::Voice>> voices;
    std::vector<float> buffer = std::vector<float>(engine::Mixer::kBlockFrames * 2);

    engine::Voice &start(int slot, const std::string &material) {
        voices.push_back(std::make_unique<engine::Voice>(makeSynthetic(material), false, kRate));
        engine::Voice &voice = *voices.back();
        mixer.setSlot(slot, &voice);
        mixer.noteActivity();
        return voice;
    }
    // Renders `ms` milliseconds in blocks, decoding ahead the way the decode thread would.
    void renderMs(int ms) {
        for (int left = kRate * ms / 1000; left > 0; left -= engine::Mixer::kBlockFrames) {
            for (auto &voice : voices)
                voice->decodeAhead(voice->ringFrames());
            mixer.render(buffer.data(), std::min(left, engine::Mixer::kBlockFrames));
        }
    }
};

TEST_F(MixerIdle, NothingPlayingBecomesIdleAfterASecondAndStartingAVoiceEndsIt) {
    renderMs(900);
    EXPECT_FALSE(mixer.idle());
    renderMs(150);
    EXPECT_TRUE(mixer.idle());
    // Busy as soon as the control thread starts something, before the audio thread mixed it.
    start(0, "sine:440:44100:441000");
    EXPECT_FALSE(mixer.idle());
    renderMs(3000);
    EXPECT_FALSE(mixer.idle());
}

TEST_F(MixerIdle, AVoicePlayingDigitalSilenceKeepsTheMixBusy) {
    start(3, "dc:0:44100:441000");
    renderMs(3000);
    EXPECT_FALSE(mixer.idle()) << "a silent passage must keep moving, not stop the output";
}

TEST_F(MixerIdle, EndedPausedOrSystemPausedVoicesLetTheMixRest) {
    struct Row {
        const char *label;
        void (*quieten)(engine::Mixer &, engine::Voice &);
    };
    const Row rows[] = {
        {"material ended", [](engine::Mixer &, engine::Voice &) {}},
        {"voice paused", [](engine::Mixer &,
                            engine::Voice &v) { v.paused.store(true, std::memory_order_relaxed); }},
        {"system paused", [](engine::Mixer &m, engine::Voice &) { m.setSystemPaused(true); }},
    };
    for (const Row &row : rows) {
        engine::Mixer mix{kRate, nullptr, analyzer, reclaimer};
        engine::Voice voice(makeSynthetic("sine:440:44100:8820"), false, kRate); // 0.2 s
        mix.setSlot(0, &voice);
        mix.noteActivity();
        row.quieten(mix, voice);
        auto renderMsOf = [&](int ms) {
            for (int left = kRate * ms / 1000; left > 0; left -= engine::Mixer::kBlockFrames) {
                voice.decodeAhead(voice.ringFrames());
                mix.render(buffer.data(), std::min(left, engine::Mixer::kBlockFrames));
            }
        };
        renderMsOf(1300); // at most 0.2 s heard, then more than a second of quiet
        EXPECT_TRUE(mix.idle()) << row.label;
        if (row.quieten != rows[0].quieten) {
            EXPECT_FALSE(voice.finished.load()) << row.label << ": the voice was held, not played";
        }
    }
}

// An effect that rings on after its input stops, falling by `fall` each frame.
class Ringing final : public engine::MixProcessor {
  public:
    explicit Ringing(float fall) : fall_(fall) {}
    void process(float *stereo, int frames) noexcept override {
        for (int i = 0; i < frames * 2; ++i) {
            level_ = std::max(level_ * fall_, std::abs(stereo[i]));
            stereo[i] = level_;
        }
    }

  private:
    float fall_;
    float level_ = 0;
};

TEST_F(MixerIdle, AnEffectTailStillHeardKeepsTheMixBusyUntilItFadesOut) {
    // From 0.5 the tail falls 20 dB a second: it reaches -80 dBFS (inaudible) after 3.7 s.
    Ringing tail(std::pow(10.0f, -1.0f / kRate / 2)); // two samples a frame
    engine::Mixer mix{kRate, &tail, analyzer, reclaimer};
    engine::Voice voice(makeSynthetic("dc:0.5:44100:4410"), false, kRate); // 0.1 s
    mix.setSlot(0, &voice);
    mix.noteActivity();
    auto renderMsOf = [&](int ms) {
        for (int left = kRate * ms / 1000; left > 0; left -= engine::Mixer::kBlockFrames) {
            voice.decodeAhead(voice.ringFrames());
            mix.render(buffer.data(), std::min(left, engine::Mixer::kBlockFrames));
        }
    };
    renderMsOf(4000);
    EXPECT_TRUE(voice.finished.load());
    EXPECT_FALSE(mix.idle()) << "the tail was heard until 3.8 s";
    renderMsOf(1000);
    EXPECT_TRUE(mix.idle());
}

} // namespace
