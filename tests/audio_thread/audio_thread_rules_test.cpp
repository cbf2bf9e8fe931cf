// The audio thread's rules, checked on the running code: while the mixer renders (voices, the
// system channel's pause, the effect chain, the spectrum capture, the output gain) nothing on that
// thread allocates, frees or locks a mutex, even while another thread swaps effect chains, moves
// every parameter of every unit, starts and stops voices and changes their volume, pan, frequency
// and pause, with sources from 8 to 192 kHz.
#include "call_hooks.h"
#include "common/reclaimer.h"
#include "core/decode_worker.h"
#include "core/mixer.h"
#include "core/voice.h"
#include "dsp/fx_system.h"
#include "fmodtypes.h"
#include "spectrum/spectrum_analyzer.h"
#include "synthetic_sources.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using audio_rules::AudioWork;
using audio_rules::Call;
using audio_rules::forbiddenCalls;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 8;
constexpr Call kCalls[] = {Call::Malloc, Call::Free, Call::OperatorNew, Call::MutexLock};
const char *const kCallNames[] = {"malloc", "free", "operator new", "pthread_mutex_lock"};

void *volatile escaped = nullptr;

// Everything the audio thread runs, as the engine's session wires it, without an output: the test
// drives the mixer from a thread of its own so it can watch that thread.
struct Engine {
    Engine() {
        fx.prepare(kRate, engine::Mixer::kBlockFrames);
        analyzer.setActive(true);
        reclaimer.setAudioRunning(true);
    }
    ~Engine() {
        for (int slot = 0; slot < kChannels; ++slot)
            stop(slot);
        reclaimer.setAudioRunning(false);
    }

    void start(int slot, const std::string &material, bool loop) {
        stop(slot);
        auto voice =
            std::make_shared<engine::Voice>(testing_support::makeSynthetic(material), loop, kRate);
        voice->decodeAhead(4096);
        voices[slot] = voice;
        mixer.setSlot(slot, voice.get());
        worker.add(voice);
    }
    void stop(int slot) {
        std::shared_ptr<engine::Voice> voice = std::move(voices[slot]);
        if (!voice) return;
        mixer.setSlot(slot, nullptr);
        worker.remove(voice.get());
        reclaimer.retire([voice] {});
    }

    engine::Reclaimer reclaimer;
    engine::SpectrumAnalyzer analyzer;
    engine::FxSystem fx{reclaimer};
    engine::Mixer mixer{kRate, &fx, analyzer, reclaimer};
    engine::DecodeWorker worker;
    std::array<std::shared_ptr<engine::Voice>, kChannels> voices;
};

// Moves every parameter of the unit `id` of `type` somewhere in (and sometimes beyond) its range.
void moveEveryParameter(engine::FxSystem &fx, unsigned type, int id, std::mt19937 &random) {
    auto between = [&](double low, double high) {
        return static_cast<float>(std::uniform_real_distribution<double>(low, high)(random));
    };
    auto choose = [&](int low, int high) {
        return std::uniform_int_distribution(low, high)(random);
    };
    switch (type) {
    case FSOUND_FX_PARAMEQ:
        fx.setParamEQ(id, between(40, 20000), between(0.5, 40), between(-20, 20));
        break;
    case FSOUND_FX_CHORUS:
        fx.setChorus(id, between(0, 100), between(0, 100), between(-99, 99), between(0, 10),
                     choose(0, 1), between(0, 20), choose(0, 4));
        break;
    case FSOUND_FX_FLANGER:
        fx.setFlanger(id, between(0, 100), between(0, 100), between(-99, 99), between(0, 10),
                      choose(0, 1), between(0, 4), choose(0, 4));
        break;
    case FSOUND_FX_ECHO:
        fx.setEcho(id, between(0, 100), between(0, 100), between(1, 2000), between(1, 2000),
                   choose(0, 1));
        break;
    case FSOUND_FX_GARGLE:
        fx.setGargle(id, choose(1, 1000), choose(0, 1));
        break;
    case FSOUND_FX_I3DL2REVERB:
        fx.setI3DL2Reverb(id, choose(-10000, 0), choose(-10000, 0), between(0, 10),
                          between(0.1, 20), between(0.1, 2), choose(-10000, 1000), between(0, 0.3),
                          choose(-10000, 2000), between(0, 0.1), between(0, 100), between(0, 100),
                          between(20, 20000));
        break;
    }
}

TEST(AudioThreadRules, TheWatchSeesEachKindOfCall) {
    ASSERT_TRUE(audio_rules::hooksInstalled());
    unsigned long before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = forbiddenCalls(kCalls[i]);
    std::mutex mutex;
    const size_t size = 64 + static_cast<size_t>(std::rand() % 2);
    {
        AudioWork work;
        escaped = std::malloc(size);
        std::free(escaped);
        auto *numbers = new std::vector<int>(size);
        escaped = numbers->data();
        delete numbers;
        std::lock_guard lock(mutex);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(forbiddenCalls(kCalls[i]), before[i]) << kCallNames[i] << " went unseen";
}

TEST(AudioThreadRules, RenderingNeitherAllocatesNorFreesNorLocksWhileEverythingChanges) {
    ASSERT_TRUE(audio_rules::hooksInstalled());
    Engine engine;
    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> heard{false};
    unsigned long before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = forbiddenCalls(kCalls[i]);

    std::thread audio([&] {
        std::vector<float> buffer(2 * 1024);
        // Block sizes as devices ask for them, whole and partial mixer blocks.
        const int sizes[] = {512, 441, 1024, 64, 300};
        for (long n = 0; !done.load(); ++n) {
            const int frames = sizes[n % 5];
            {
                AudioWork work;
                engine.mixer.render(buffer.data(), frames);
            }
            for (int i = 0; i < 2 * frames && !heard.load(std::memory_order_relaxed); ++i)
                if (std::fabs(buffer[i]) > 1e-3f) heard.store(true);
            blocks.fetch_add(1);
        }
    });

    std::mt19937 random(2024);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char *const materials[] = {"sine:440:44100:60000",   "noise:22050:30000",
                                     "ramp:48000:50000",       "dc:0.3:8000:3000",
                                     "sine:1000:96000:9000",   "failing:44100:5000",
                                     "sine:3000:192000:90000", "noise:11025:20000"};
    const unsigned types[] = {FSOUND_FX_PARAMEQ, FSOUND_FX_CHORUS,      FSOUND_FX_FLANGER,
                              FSOUND_FX_ECHO,    FSOUND_FX_I3DL2REVERB, FSOUND_FX_GARGLE};
    std::vector<std::pair<unsigned, int>> units;
    for (int round = 0; round < 300; ++round) {
        // A new chain every few rounds: the six effects (the equaliser three times), in an order
        // that changes, so some units take over their predecessors' state and others crossfade.
        if (round % 4 == 0) {
            engine.fx.disableAll();
            units.clear();
            for (int i = 0; i < 8; ++i) {
                const unsigned type =
                    i < 6 ? types[(i + round / 4) % 6] : static_cast<unsigned>(FSOUND_FX_PARAMEQ);
                units.push_back({type, engine.fx.enable(type)});
            }
            for (const auto &[type, id] : units)
                moveEveryParameter(engine.fx, type, id, random);
            engine.fx.publish();
        }
        for (const auto &[type, id] : units)
            moveEveryParameter(engine.fx, type, id, random);

        const int slot = pick(kChannels);
        switch (pick(6)) {
        case 0:
            engine.start(slot, materials[pick(static_cast<int>(std::size(materials)))],
                         pick(2) == 1);
            break;
        case 1:
            engine.stop(slot);
            break;
        default:
            if (auto &voice = engine.voices[slot]) {
                voice->volume.store(pick(256));
                voice->pan.store(pick(257) - 1);
                voice->frequency.store(pick(4) == 0 ? kRate : 50 + pick(200000));
                voice->paused.store(pick(5) == 0);
            }
        }
        if (pick(10) == 0) engine.mixer.setSystemPaused(pick(2) == 1);
        engine.mixer.setOutputGain(static_cast<uint16_t>(pick(65536)),
                                   static_cast<uint16_t>(pick(65536)));
        engine.mixer.noteActivity();
        engine.reclaimer.collect();
        engine.analyzer.spectrum();
        // Each change meets the audio thread's work: wait for two blocks rendered after it.
        const long seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    engine.mixer.setSystemPaused(false);
    done.store(true);
    audio.join();

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(forbiddenCalls(kCalls[i]) - before[i], 0u)
            << kCallNames[i] << " called on the audio thread";
    EXPECT_TRUE(heard.load()) << "the voices never sounded through the chain";
}

} // namespace
