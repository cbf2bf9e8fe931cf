// Every effect at the corners of its parameter ranges with loud white noise in: the output stays
// finite and bounded, and once the input stops the sound dies away.
#include "dsp_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace dsp_test;

namespace {

constexpr unsigned kChorus = 0, kEcho = 3, kFlanger = 4, kGargle = 5, kReverb = 6, kEq = 7;

struct Corner {
    std::string name;
    unsigned type;
    std::function<void(engine::FxSystem &, int)> set;
    double tailSeconds; // after the input stops, by when the output must be below -120 dBFS
    // For decays too long to wait for: the least drop (dB) between the last two 0.75 s windows
    // of the tail instead.
    double minimumDropDb = 0;
};

std::vector<Corner> corners() {
    std::vector<Corner> list;
    // A narrow boost at 80 Hz rings with a time constant of about 0.4 s.
    for (float centre : {80.0f, 16000.0f})
        for (float width : {1.0f, 36.0f})
            for (float gain : {-15.0f, 15.0f})
                list.push_back({"eq", kEq,
                                [=](auto &fx, int id) { fx.setParamEQ(id, centre, width, gain); },
                                centre < 100 && width < 2 && gain > 0 ? 8.0 : 1.0});
    // 99 % feedback loses 0.087 dB per pass: 120 dB take about 1380 passes through the delay.
    const auto passes = [](double delayMs) {
        return 1400 * (delayMs / 1000.0 + 3.0 / kRate) + 0.5;
    };
    for (unsigned type : {kChorus, kFlanger})
        for (float feedback : {-99.0f, 99.0f})
            for (float delay : {0.0f, type == kChorus ? 20.0f : 4.0f}) {
                const int wave = feedback < 0 ? 0 : 1;
                list.push_back({type == kChorus ? "chorus" : "flanger", type,
                                [=](auto &fx, int id) {
                                    if (type == kChorus)
                                        fx.setChorus(id, 100, 100, feedback, 10, wave, delay, 0);
                                    else
                                        fx.setFlanger(id, 100, 100, feedback, 10, wave, delay, 4);
                                },
                                passes(delay)});
            }
    const struct {
        float feedback, delay;
        int pan;
    } echoes[] = {{99, 1, 0}, {99, 1, 1}, {100, 1, 1}, {0, 2000, 0}, {0, 2000, 1}};
    for (const auto &e : echoes)
        list.push_back(
            {"echo", kEcho,
             [=](auto &fx, int id) { fx.setEcho(id, 100, e.feedback, e.delay, e.delay, e.pan); },
             e.feedback > 0 ? passes(e.delay) : 2.5});
    for (int rate : {1, 1000})
        for (int shape : {0, 1})
            list.push_back(
                {"gargle", kGargle, [=](auto &fx, int id) { fx.setGargle(id, rate, shape); }, 0.1});
    for (float decay : {0.1f, 20.0f})
        for (float ratio : {0.1f, 2.0f})
            for (float reference : {20.0f, 20000.0f})
                for (float spread : {0.0f, 100.0f}) {
                    Corner c{"reverb", kReverb,
                             [=](auto &fx, int id) {
                                 fx.setI3DL2Reverb(id, 0, -10000 * (reference < 100), 10, decay,
                                                   ratio, 1000, 0.3f, 2000, 0.1f, spread,
                                                   100 - spread, reference);
                             },
                             // RoomHF -100 dB at 20 Hz is a low-pass with a 0.23 s time
                             // constant; its own 120 dB take 3.1 s more.
                             2 * std::max(1.0f, ratio) * decay + 1.0 + (reference < 100) * 3.2};
                    if (decay > 1) {
                        // 60 dB per DecayTime (DecayTime * ratio above the reference): once the
                        // delayed input has gone in, at least half that drop over 0.75 s.
                        c.tailSeconds = 2.5;
                        c.minimumDropDb = 0.5 * 60 * 0.75 / (decay * std::max(1.0f, ratio));
                    }
                    list.push_back(c);
                }
    return list;
}

} // namespace

TEST(Robustness, ExtremeSettingsStayFiniteBoundedAndDieAway) {
    const Stereo noise = whiteNoise(0.3, 1.0f);
    for (const Corner &c : corners()) {
        Rig rig;
        c.set(rig.fx, rig.only(c.type));
        rig.publish();
        Stereo loud = noise;
        rig.render(loud);
        float peak = 0;
        for (float v : loud) {
            ASSERT_TRUE(std::isfinite(v)) << c.name;
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LT(peak, 1000.0f) << c.name;
        // The tail: render silence until the deadline, then check the last 50 ms.
        Stereo tail = silence(c.tailSeconds);
        rig.render(tail);
        const size_t frames = tail.size() / 2;
        for (int ch = 0; ch < 2; ++ch) {
            if (c.minimumDropDb > 0) {
                const size_t window = kRate * 3 / 4;
                const double first = rms(channel(tail, ch, frames - 2 * window, frames - window));
                const double second = rms(channel(tail, ch, frames - window));
                EXPECT_GT(dB(first / second), c.minimumDropDb) << c.name;
                continue;
            }
            EXPECT_LT(rms(channel(tail, ch, frames - kRate / 20)), 1e-6)
                << c.name << " after " << c.tailSeconds << " s";
        }
    }
}

TEST(Robustness, ChainChangesWhileTheAudioThreadRuns) {
    // One thread rebuilds and sets every effect as the player does; another renders blocks
    // without pause. Run under ThreadSanitizer this checks the hand-over; anywhere it checks
    // that the output stays finite.
    engine::Reclaimer reclaimer;
    engine::FxSystem fx(reclaimer);
    fx.prepare(kRate, 512);
    reclaimer.setAudioRunning(true);
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        Stereo block = whiteNoise(512.0 / kRate, 0.3f);
        while (!stop.load()) {
            fx.process(block.data(), 512);
            for (float &v : block) {
                if (!std::isfinite(v)) finite = false;
                v = std::clamp(v, -1.0f, 1.0f);
            }
            reclaimer.blockDone();
            blocks.fetch_add(1);
        }
    });
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<int> stale;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int round = 0; std::chrono::steady_clock::now() < until || blocks.load() < 50; ++round) {
        fx.disableAll();
        std::vector<std::pair<unsigned, int>> ids;
        for (unsigned type : {kReverb, kGargle, kChorus, kEcho, kFlanger})
            if (u(gen) < 0.6f) ids.emplace_back(type, fx.enable(type));
        for (int band = 0; band < 10 && u(gen) < 0.7f; ++band)
            ids.emplace_back(kEq, fx.enable(kEq));
        fx.publish();
        for (const auto &[type, id] : ids) {
            switch (type) {
            case kReverb:
                fx.setI3DL2Reverb(id, -1000, -100, 0, 0.1f + 5 * u(gen), 0.1f + u(gen), -2602,
                                  0.3f * u(gen), 200, 0.1f * u(gen), 100 * u(gen), 100 * u(gen),
                                  5000);
                break;
            case kGargle:
                fx.setGargle(id, 1 + static_cast<int>(999 * u(gen)), round % 2);
                break;
            case kChorus:
                fx.setChorus(id, 100 * u(gen), 100 * u(gen), 198 * u(gen) - 99, 10 * u(gen),
                             round % 2, 20 * u(gen), round % 5);
                break;
            case kEcho:
                fx.setEcho(id, 100 * u(gen), 100 * u(gen), 1 + 1999 * u(gen), 1 + 1999 * u(gen),
                           round % 2);
                break;
            case kFlanger:
                fx.setFlanger(id, 100 * u(gen), 100 * u(gen), 198 * u(gen) - 99, 10 * u(gen),
                              round % 2, 4 * u(gen), round % 5);
                break;
            default:
                fx.setParamEQ(id, 80 + 15920 * u(gen), 1 + 35 * u(gen), 30 * u(gen) - 15);
            }
        }
        for (int id : stale)
            EXPECT_FALSE(fx.setGargle(id, 5, 0));
        stale.clear();
        for (const auto &entry : ids)
            stale.push_back(entry.second);
        reclaimer.collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    audio.join();
    reclaimer.setAudioRunning(false);
    EXPECT_TRUE(finite.load());
}
