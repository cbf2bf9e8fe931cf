// The effect chain: order of units, ids, setter refusals and clamping, and click-free changes
// (publish crossfades, carried-over tails, ramped parameters) on rendered audio.
#include "dsp_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

using namespace dsp_test;

namespace {

// Type numbers handed to enable(); the numbers between and above these (1, 2, 8 and up) are
// refused with -1, as the id test below checks.
constexpr unsigned kChorus = 0, kEcho = 3, kFlanger = 4, kGargle = 5, kReverb = 6, kEq = 7;

// The player's whole chain: reverb, gargle, chorus, echo, flanger, ten EQ bands, each set.
void buildFullChain(engine::FxSystem &fx) {
    // Clears whatever chain is staged first, so the chain holds exactly these units, in the order
    // they are enabled here.
    fx.disableAll();
    fx.setI3DL2Reverb(fx.enable(kReverb), -1000, -300, 0, 2.0f, 0.7f, -1500, 0.02f, 100, 0.03f, 80,
                      60, 4000);
    fx.setGargle(fx.enable(kGargle), 3, 0);
    fx.setChorus(fx.enable(kChorus), 30, 40, 20, 1.5f, 1, 12, 3);
    fx.setEcho(fx.enable(kEcho), 30, 40, 250, 180, 1);
    fx.setFlanger(fx.enable(kFlanger), 40, 60, -30, 0.5f, 0, 2, 1);
    // Ten EQ units, one per band, with centres doubling from 80 Hz (80, 160, ..., 40960). The
    // clamping test shows centres above 16000 Hz act as 16000, so the top two bands both sit
    // there. Gains alternate: +5 dB on even bands, -4 dB on odd ones.
    for (int band = 0; band < 10; ++band)
        fx.setParamEQ(fx.enable(kEq), 80.0f * static_cast<float>(1 << band), 12,
                      band % 2 ? -4.0f : 5.0f);
}

// The same chain at the values the player's panels start with: most units then run their
// shortcuts (no wet signal, 0 dB bands).
void buildStartValuesChain(engine::FxSystem &fx) {
    fx.disableAll();
    fx.setI3DL2Reverb(fx.enable(kReverb), -1000, 0, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f,
                      100, 100, 5000);
    fx.setGargle(fx.enable(kGargle), 1, 0);
    fx.setChorus(fx.enable(kChorus), 0, 25, 0, 0, 1, 0, 2);
    fx.setEcho(fx.enable(kEcho), 0, 0, 333, 333, 0);
    fx.setFlanger(fx.enable(kFlanger), 0, 25, 0, 0, 1, 0, 2);
    // All ten bands at 0 dB gain, which the defaults test shows passes the signal unchanged.
    for (float centre : {80, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000})
        fx.setParamEQ(fx.enable(kEq), centre, 12, 0);
}

} // namespace

TEST(FxChain, UnitsRunInTheOrderTheyWereEnabled) {
    // Square gargle (period 2205, on for 1102) and an all-wet 10 ms echo on a constant signal:
    // gargle first gives the delayed envelope, echo first gives the envelope undelayed.
    const int delay = 441, period = 2205, half = 1102;
    // Runs the same two units in both orders on separate rigs, so only the enable order differs.
    for (bool gargleFirst : {true, false}) {
        Rig rig;
        // A 20 Hz rate at 44100 Hz gives the 2205-sample period; waveform 1 is the square the
        // expectations assume.
        const auto addGargle = [&] { rig.fx.setGargle(rig.fx.enable(kGargle), 20, 1); };
        // Wet 100 with feedback 0 and 10 ms on both sides: the output is the input delayed by 441
        // samples, with no dry part.
        const auto addEcho = [&] { rig.fx.setEcho(rig.fx.enable(kEcho), 100, 0, 10, 10, 0); };
        if (gargleFirst) {
            addGargle();
            addEcho();
        } else {
            addEcho();
            addGargle();
        }
        rig.publish();
        // 10000 frames of constant 1.0 on both channels, so the output shows only the gargle
        // envelope and the echo delay.
        Stereo s(2 * 10000, 1.0f);
        rig.render(s);
        // Rig::publish() already ran one block of silence through the chain, so the gargle's phase
        // is rig.block samples ahead when rendering starts; adding rig.block lines the expected
        // square up with it.
        const auto on = [&](long n) { return (n + rig.block) % period < half ? 1.0f : 0.0f; };
        for (long n = 0; n < 10000; ++n) {
            // The all-wet echo gives silence for its first 441 samples. After that, gargle first
            // means the echo repeats the envelope 441 samples late, while echo first means the
            // gargle shapes a constant, so its envelope shows undelayed.
            const float want = n < delay ? 0.0f : on(gargleFirst ? n - delay : n);
            ASSERT_EQ(s[2 * n], want)
                << (gargleFirst ? "gargle first" : "echo first") << " at " << n;
        }
    }
}

// Five rounds of six enables give 30 ids, each of which must be new.
TEST(FxChain, IdsAreNeverReusedAndUnknownTypesAreRefused) {
    Rig rig;
    std::set<int> seen;
    for (int round = 0; round < 5; ++round) {
        for (unsigned type : {kChorus, kEcho, kFlanger, kGargle, kReverb, kEq}) {
            const int id = rig.fx.enable(type);
            EXPECT_GE(id, 0);
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " handed out twice";
        }
        // Publishing and then disabling between rounds, plus a fresh prepare() at another rate and
        // block in round 2, must still not restart the id count.
        rig.fx.publish();
        rig.fx.disableAll();
        if (round == 2) rig.fx.prepare(48000, 512);
    }
    // Gaps in the type numbering, values past the last type and the largest unsigned are all
    // refused with -1.
    for (unsigned type : {1u, 2u, 8u, 100u, std::numeric_limits<unsigned>::max()})
        EXPECT_EQ(rig.fx.enable(type), -1) << type;
}

// Each refused call must leave the rendered output bit for bit the same as with no call at all.
TEST(FxChain, SettersRefuseUnknownStaleAndForeignIdsWithoutEffect) {
    const Stereo in = whiteNoise(0.3);
    const auto renderWith = [&](const std::function<void(Rig &, int, int)> &extra) {
        Rig rig;
        // This id belonged to a chain that was disabled before it was ever published, so it is
        // stale once the next chain is staged.
        const int stale = rig.fx.enable(kEq);
        rig.fx.disableAll();
        const int eq = rig.fx.enable(kEq);
        rig.fx.setParamEQ(eq, 1000, 12, 6);
        rig.publish();
        extra(rig, eq, stale);
        Stereo out = in;
        rig.render(out);
        return out;
    };
    const Stereo reference = renderWith([](Rig &, int, int) {});
    const Stereo refused = renderWith([](Rig &rig, int eq, int stale) {
        EXPECT_FALSE(rig.fx.setParamEQ(-1, 1000, 12, -15));
        EXPECT_FALSE(rig.fx.setParamEQ(stale, 1000, 12, -15));
        // An id far above any handed out.
        EXPECT_FALSE(rig.fx.setParamEQ(eq + 1000, 1000, 12, -15));
        // A live id, but of an EQ, so every setter for another type is refused on it.
        EXPECT_FALSE(rig.fx.setEcho(eq, 100, 50, 10, 10, 0));
        EXPECT_FALSE(rig.fx.setChorus(-1, 100, 50, 10, 1, 1, 10, 2));
        EXPECT_FALSE(rig.fx.setFlanger(stale, 100, 50, 10, 1, 1, 2, 2));
        EXPECT_FALSE(rig.fx.setGargle(eq, 10, 1));
        EXPECT_FALSE(rig.fx.setI3DL2Reverb(eq, 0, 0, 0, 5, 1, 0, 0, 0, 0, 100, 100, 5000));
    });
    // Equal output proves the refused calls changed nothing.
    EXPECT_EQ(refused, reference);
    const Stereo changed = renderWith(
        [](Rig &rig, int eq, int) { EXPECT_TRUE(rig.fx.setParamEQ(eq, 1000, 12, -15)); });
    // The same setter on the live id does change the sound, so the comparison above is sensitive
    // enough to catch a leak.
    EXPECT_NE(changed, reference);
}

TEST(FxChain, OutOfRangeValuesAreClampedToTheirRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using Setter = std::function<void(engine::FxSystem &, int)>;
    // Each case pairs out-of-range arguments with the in-range ones they should act as. Read off
    // the pairs: EQ centre 80 to 16000 Hz, bandwidth 1 to 36, gain -15 to 15 dB; chorus feedback
    // -99 to 99, rate 0 to 10 Hz, delay 0 to 20 ms, phase 0 to 4; echo delays 1 to 2000 ms; gargle
    // rate 1 to 1000 Hz.
    const struct {
        unsigned type;
        Setter wild, clamped;
    } cases[] = {
        {kEq, [](auto &fx, int id) { fx.setParamEQ(id, 20, 100, 40); },
         [](auto &fx, int id) { fx.setParamEQ(id, 80, 36, 15); }},
        {kEq, [](auto &fx, int id) { fx.setParamEQ(id, 30000, 0, -99); },
         [](auto &fx, int id) { fx.setParamEQ(id, 16000, 1, -15); }},
        {kChorus, [](auto &fx, int id) { fx.setChorus(id, 150, -5, 120, 30, 5, 50, 9); },
         [](auto &fx, int id) { fx.setChorus(id, 100, 0, 99, 10, 1, 20, 4); }},
        {kFlanger, [](auto &fx, int id) { fx.setFlanger(id, -1, 200, -120, -3, -2, 50, -4); },
         [](auto &fx, int id) { fx.setFlanger(id, 0, 100, -99, 0, 0, 4, 0); }},
        {kEcho, [](auto &fx, int id) { fx.setEcho(id, 150, -5, 0.1f, 5000, 7); },
         [](auto &fx, int id) { fx.setEcho(id, 100, 0, 1, 2000, 1); }},
        {kEcho, [nan](auto &fx, int id) { fx.setEcho(id, nan, nan, nan, nan, -3); },
         [](auto &fx, int id) { fx.setEcho(id, 0, 0, 1, 1, 0); }},
        {kGargle, [](auto &fx, int id) { fx.setGargle(id, 0, 9); },
         [](auto &fx, int id) { fx.setGargle(id, 1, 1); }},
        {kGargle, [](auto &fx, int id) { fx.setGargle(id, 5000, -1); },
         [](auto &fx, int id) { fx.setGargle(id, 1000, 0); }},
        {kReverb,
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, 500, 300, 20, 50, 5, 3000, 1, 9000, 1, 200, 200, 50000);
         },
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, 0, 0, 10, 20, 2, 1000, 0.3f, 2000, 0.1f, 100, 100, 20000);
         }},
        {kReverb,
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, -20000, -20000, -1, 0, 0, -20000, -1, -20000, -1, -5, -5, 1);
         },
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, -10000, -10000, 0, 0.1f, 0.1f, -10000, 0, -10000, 0, 0, 0, 20);
         }},
    };
    const Stereo in = whiteNoise(0.4);
    for (const auto &c : cases) {
        Stereo outputs[2];
        for (int which = 0; which < 2; ++which) {
            Rig rig;
            // Parameters set before publish apply from the first sample with no ramp, so any
            // difference between the two runs can only come from the values.
            const int id = rig.only(c.type);
            (which == 0 ? c.wild : c.clamped)(rig.fx, id);
            rig.publish();
            outputs[which] = in;
            rig.render(outputs[which]);
        }
        // Exact equality, not nearness: clamping must give the very same numbers.
        EXPECT_EQ(outputs[0], outputs[1]) << "type " << c.type;
    }
}

TEST(FxChain, PublishingCrossfadesWithoutAJump) {
    // A dry sine, then an all-wet 20 ms chorus (a delayed copy), then nothing again: without a
    // crossfade each swap would jump by up to twice the amplitude.
    Rig rig;
    // Plain fx.publish() is used below instead of Rig::publish(), so both swaps and their
    // crossfades fall inside the rendered tone.
    Stereo s = sine(440, 0.6, 0.4f);
    // The sine's own largest per-sample step, amplitude times 2πf/rate: 0.4 × 2π × 440 / 44100 ≈
    // 0.0251.
    const double ownStep = 0.4 * 2 * kPi * 440 / kRate;
    // The buffer is interleaved, so s.size()/6 is a third of its frames: 26460 / 3 = 8820.
    const size_t third = s.size() / 6;
    rig.fx.process(s.data(), static_cast<int>(third));
    // Wet 100, depth 0 and 20 ms: a pure delayed copy, whose phase differs from the dry sine's at
    // the swap.
    rig.fx.setChorus(rig.fx.enable(kChorus), 100, 0, 0, 0, 1, 20, 2);
    rig.fx.publish();
    rig.fx.process(s.data() + 2 * third, static_cast<int>(third));
    rig.fx.disableAll();
    rig.fx.publish();
    // The frames left over after two thirds: 26460 − 17640 = 8820.
    rig.fx.process(s.data() + 4 * third, static_cast<int>(s.size() / 2 - 2 * third));
    // The bound allows 10% above the tone's own step; an abrupt swap could step by up to 0.8.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT(maxStep(s, ch), 1.1 * ownStep);
}

TEST(FxChain, RebuildingTheSameChainKeepsTheSoundGoing) {
    // The player rebuilds the whole chain whenever a box is ticked: pause, disable all, enable the
    // checked effects, resume, resend every parameter. The same effects again must sound exactly
    // as if nothing happened: the reverb and echo tails carry on.
    const Stereo in = whiteNoise(1.2);
    for (const auto build : {&buildFullChain, &buildStartValuesChain}) {
        Rig steady, rebuilt;
        build(steady.fx);
        steady.publish();
        build(rebuilt.fx);
        rebuilt.publish();
        Stereo a = in, b = in;
        // 20 blocks = 20480 frames per part. Both rigs start the second part at frame 40960, and
        // the frames after it stay unprocessed in both buffers.
        const int half = 20 * steady.block; // both split into the same blocks
        steady.fx.process(a.data(), half);
        steady.fx.process(a.data() + 2 * half, half);
        rebuilt.fx.process(b.data(), half);
        // Rebuilt and published between the two parts, then built again without publishing, the
        // order the player uses.
        build(rebuilt.fx);
        rebuilt.fx.publish();
        build(rebuilt.fx); // the panels resend after the resume
        rebuilt.fx.process(b.data() + 2 * half, half);
        EXPECT_EQ(a, b);
        // Guards against a trivial pass: the chain must actually have changed the noise.
        EXPECT_NE(a, in);
    }
}

TEST(FxChain, AddingAnEffectBehindTheReverbKeepsItsTail) {
    // Reverb alone, then reverb plus a 0 dB EQ band (which passes everything): the tail must not
    // be cut where the chain changes.
    Rig steady, grown;
    for (Rig *rig : {&steady, &grown}) {
        // The reverb runs with its fresh defaults.
        rig->fx.enable(kReverb);
        rig->publish();
    }
    Stereo a = impulse(1.0), b = impulse(1.0);
    // 10 blocks = 10240 frames, well inside the reverb's tail from the impulse at frame 0.
    const int part = 10 * steady.block;
    steady.fx.process(a.data(), part);
    steady.fx.process(a.data() + 2 * part, part);
    grown.fx.process(b.data(), part);
    // A fresh EQ is 8000 Hz at 0 dB, which passes everything, so only a lost reverb state could
    // make b differ from a.
    grown.fx.enable(kEq);
    grown.fx.publish();
    grown.fx.process(b.data() + 2 * part, part);
    EXPECT_EQ(a, b);
}

TEST(FxChain, ParameterJumpsAreRamped) {
    // A steady tone through one unit; half-way a parameter jumps. The largest sample-to-sample
    // step around the change must stay within what the tone itself does before and after.
    using Setter = std::function<void(engine::FxSystem &, int)>;
    const struct {
        const char *what;
        unsigned type;
        Setter before, after;
    } cases[] = {
        {"eq gain 0 to 15 dB", kEq, [](auto &fx, int id) { fx.setParamEQ(id, 300, 6, 0); },
         [](auto &fx, int id) { fx.setParamEQ(id, 300, 6, 15); }},
        {"eq centre 300 to 2000 Hz", kEq, [](auto &fx, int id) { fx.setParamEQ(id, 300, 3, 15); },
         [](auto &fx, int id) { fx.setParamEQ(id, 2000, 3, 15); }},
        {"echo wet 0 to 100", kEcho, [](auto &fx, int id) { fx.setEcho(id, 0, 0, 3, 3, 0); },
         [](auto &fx, int id) { fx.setEcho(id, 100, 0, 3, 3, 0); }},
        {"echo delay 100 to 301 ms", kEcho,
         [](auto &fx, int id) { fx.setEcho(id, 100, 0, 100, 100, 0); },
         [](auto &fx, int id) { fx.setEcho(id, 100, 0, 301, 301, 1); }},
        {"chorus delay 5 to 15 ms", kChorus,
         [](auto &fx, int id) { fx.setChorus(id, 100, 0, 50, 0, 1, 5, 2); },
         [](auto &fx, int id) { fx.setChorus(id, 100, 0, -50, 0, 0, 15, 0); }},
        {"flanger wet 0 to 100", kFlanger,
         [](auto &fx, int id) { fx.setFlanger(id, 0, 100, 0, 1, 1, 4, 2); },
         [](auto &fx, int id) { fx.setFlanger(id, 100, 100, 0, 1, 1, 4, 4); }},
        {"gargle triangle to square", kGargle, [](auto &fx, int id) { fx.setGargle(id, 1, 0); },
         [](auto &fx, int id) { fx.setGargle(id, 1, 1); }},
        {"reverb room -10000 to 0", kReverb,
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, -10000, 0, 0, 1, 1, 0, 0.01f, 0, 0.01f, 100, 100, 5000);
         },
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, 0, 0, 0, 1, 1, 0, 0.01f, 0, 0.01f, 100, 100, 5000);
         }},
        {"reverb delays and density", kReverb,
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, 0, 0, 0, 1, 1, 0, 0.01f, 0, 0.01f, 100, 100, 5000);
         },
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, 0, -2000, 0, 3, 0.3f, 0, 0.2f, 0, 0.08f, 10, 0, 1000);
         }},
    };
    for (const auto &c : cases) {
        Rig rig;
        const int id = rig.only(c.type);
        // Set before publishing, so the tone starts with these values and no ramp.
        c.before(rig.fx, id);
        rig.publish();
        Stereo s = sine(200, 1.2, 0.1f);
        // The jump comes at 0.5 s, frame 22050, with the chain already live, so the setter has to
        // ramp.
        const size_t change = 44100 / 2;
        rig.fx.process(s.data(), static_cast<int>(change));
        c.after(rig.fx, id);
        // The rest of the 1.2 s tone: 52920 − 22050 = 30870 frames.
        rig.fx.process(s.data() + 2 * change, static_cast<int>(s.size() / 2 - change));
        for (int ch = 0; ch < 2; ++ch) {
            // The reference step is the larger of 0.1 s just before the change and everything from
            // 0.2 s after it, so the new steady state counts too.
            const double steady = std::max(maxStep(s, ch, change - 4410, change),
                                           maxStep(s, ch, change + 8820, s.size() / 2));
            // The 0.2 s window right after the change may step at most 1.5 times the steady
            // figure.
            EXPECT_LT(maxStep(s, ch, change, change + 8820), 1.5 * steady)
                << c.what << " ch " << ch;
        }
    }
}

TEST(FxChain, LongBuffersAreSplitIntoBlocks) {
    const Stereo in = whiteNoise(0.3);
    Stereo whole = in, pieces = in;
    // Both rigs are prepared for 256-frame blocks.
    Rig a(kRate, 256), b(kRate, 256);
    for (Rig *rig : {&a, &b}) {
        buildFullChain(rig->fx);
        rig->publish();
    }
    // One call of all 13230 frames, far more than the prepared block, which the system has to
    // split itself.
    a.fx.process(whole.data(), static_cast<int>(whole.size() / 2));
    // Fed in 256-frame calls instead; the last is 174 frames.
    b.render(pieces, 256);
    EXPECT_EQ(whole, pieces);
}

TEST(FxChain, SteadyUnitsSoundTheSameAtAnyBlockSize) {
    // Long blocks run whole chunks stage by stage, odd ones sample by sample: the same numbers
    // must come out, at the player's start values and at corners that stretch each unit.
    using Setter = std::function<void(engine::FxSystem &, int)>;
    const struct {
        const char *what;
        unsigned type;
        Setter set;
    } cases[] = {
        {"reverb at the player's start values", kReverb,
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, -1000, 0, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100,
                               5000);
         }},
        {"short sparse dark reverb", kReverb,
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, -1000, -3000, 0, 0.1f, 0.5f, -2602, 0.007f, 200, 0.011f, 30, 0,
                               20);
         }},
        {"long bright reverb without delays", kReverb,
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, 0, 0, 0, 20, 2, 1000, 0, 2000, 0, 100, 100, 20000);
         }},
        {"echo", kEcho, [](auto &fx, int id) { fx.setEcho(id, 50, 50, 500, 500, 0); }},
        {"ping-pong echo at the shortest and longest delays", kEcho,
         [](auto &fx, int id) { fx.setEcho(id, 70, 90, 1, 2000, 1); }},
        {"eq band", kEq, [](auto &fx, int id) { fx.setParamEQ(id, 1000, 12, 6); }},
        {"gargle", kGargle, [](auto &fx, int id) { fx.setGargle(id, 7, 0); }},
    };
    const Stereo in = whiteNoise(1.0);
    for (const auto &c : cases) {
        Stereo outputs[2];
        // 1024 frames runs whole chunks; 31 neither divides the buffer nor reaches a chunk, which
        // forces the sample-by-sample path.
        const int blocks[2] = {1024, 31};
        for (int which = 0; which < 2; ++which) {
            Rig rig;
            c.set(rig.fx, rig.only(c.type));
            rig.publish();
            outputs[which] = in;
            rig.render(outputs[which], blocks[which]);
        }
        EXPECT_EQ(outputs[0], outputs[1]) << c.what;
        // Each setting must really alter the noise, or the equality above proves nothing.
        EXPECT_NE(outputs[0], in) << c.what;
    }
}

TEST(FxChain, FreshUnitsHoldTheDocumentedDefaults) {
    using Setter = std::function<void(engine::FxSystem &, int)>;
    const struct {
        unsigned type;
        Setter defaults;
    } cases[] = {
        {kEq, [](auto &fx, int id) { fx.setParamEQ(id, 8000, 12, 0); }},
        {kChorus, [](auto &fx, int id) { fx.setChorus(id, 50, 10, 25, 1.1f, 1, 16, 3); }},
        {kFlanger, [](auto &fx, int id) { fx.setFlanger(id, 50, 100, -50, 0.25f, 1, 2, 2); }},
        {kEcho, [](auto &fx, int id) { fx.setEcho(id, 50, 50, 500, 500, 0); }},
        {kGargle, [](auto &fx, int id) { fx.setGargle(id, 20, 0); }},
        {kReverb,
         [](auto &fx, int id) {
             fx.setI3DL2Reverb(id, -1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100,
                               100, 5000);
         }},
    };
    const Stereo in = whiteNoise(0.8);
    for (const auto &c : cases) {
        Rig fresh, set;
        // Only enabled, never set: the unit runs on its built-in defaults.
        fresh.only(c.type);
        // The other rig sets the documented defaults explicitly.
        c.defaults(set.fx, set.only(c.type));
        fresh.publish();
        set.publish();
        Stereo a = in, b = in;
        fresh.render(a);
        set.render(b);
        EXPECT_EQ(a, b) << "type " << c.type;
        // A 0 dB band leaves the input unchanged, so only the other types are checked for a
        // change.
        if (c.type == kEq) continue; // 0 dB passes everything
        EXPECT_NE(a, in) << "type " << c.type;
    }
}
