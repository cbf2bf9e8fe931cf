// I3DL2 reverb on rendered impulse responses: decay times by Schroeder integration, the HF decay
// ratio in third-octave bands, level changes that must move exactly one part of the response,
// the timing of the first reflection and of the late part, and the dry path at unity.
#include "dsp_test_support.h"

#include <gtest/gtest.h>

using namespace dsp_test;

namespace {

// Effect type number that Rig::only takes to create the I3DL2 reverb unit.
constexpr unsigned kReverb = 6;

// Holds the unit's parameters in the order setI3DL2Reverb takes them. Levels are in millibels (100
// mB is 1 dB, so -1000 is -10 dB) and delays are in seconds.
struct Reverb {
    int room = -1000, roomHF = 0;
    float rolloff = 0, decayTime = 1.49f, decayHFRatio = 0.83f;
    int reflections = -2602;
    float reflectionsDelay = 0.007f;
    int reverb = 200;
    float reverbDelay = 0.011f, diffusion = 100, density = 100, hfReference = 5000;
};

// Each call builds a fresh Rig, so every render starts from an empty reverb state.
void render(const Reverb &p, Stereo &audio) {
    Rig rig;
    rig.fx.setI3DL2Reverb(rig.only(kReverb), p.room, p.roomHF, p.rolloff, p.decayTime,
                          p.decayHFRatio, p.reflections, p.reflectionsDelay, p.reverb,
                          p.reverbDelay, p.diffusion, p.density, p.hfReference);
    rig.publish();
    rig.render(audio);
}

// The room effect alone: the response to a unit impulse on both channels, minus the dry path.
Stereo wetImpulseResponse(const Reverb &p, double seconds) {
    Stereo s = impulse(seconds);
    render(p, s);
    // The dry path passes the impulse on both channels at unity at frame 0, so subtracting 1 there
    // leaves only the room effect.
    s[0] -= 1.0f;
    s[1] -= 1.0f;
    return s;
}

// Truncates toward zero: 0.007 s gives 308 frames at 44100 Hz.
size_t samples(double seconds) {
    return static_cast<size_t>(seconds * kRate);
}

} // namespace

TEST(I3dl2Reverb, DecayTimeHoldsAtEveryDensity) {
    for (float density : {0.0f, 50.0f, 100.0f}) {
        for (float decay : {0.2f, 1.0f, 3.0f}) {
            Reverb p;
            p.density = density;
            p.decayTime = decay;
            p.decayHFRatio = 1.0f;
            // Reflections at -10000 mB take the early part out, so rt60 sees only the late decay;
            // a ratio of 1 keeps high frequencies on the same decay.
            p.reflections = -10000;
            const Stereo ir = wetImpulseResponse(p, 1.5 * decay + 0.5);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR(rt60(channel(ir, ch)) / decay, 1.0, 0.05)
                    << "density " << density << " decay " << decay << " channel " << ch;
        }
    }
}

TEST(I3dl2Reverb, BroadbandDecayTimeHoldsOverTheWholeParameterGrid) {
    // Short decays are where the network's structure shows: a few long lines or ringing
    // diffusers set the shape of a 0.1 s tail unless the reverb keeps them out of it.
    for (float decay : {0.1f, 0.15f, 0.3f, 0.8f, 2.3f, 4.7f, 20.0f}) {
        for (float density : {0.0f, 20.0f, 60.0f, 100.0f}) {
            for (float diffusion : {0.0f, 40.0f, 100.0f}) {
                Reverb p;
                p.decayTime = decay;
                p.density = density;
                p.diffusion = diffusion;
                p.decayHFRatio = 1.0f;
                // The response length grows with the decay, so each RT60 estimate has about the
                // same share of tail to integrate.
                const Stereo ir = wetImpulseResponse(p, 1.2 * decay + 0.3);
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_NEAR(rt60(channel(ir, ch)) / decay, 1.0, 0.05)
                        << "decay " << decay << " density " << density << " diffusion " << diffusion
                        << " channel " << ch;
            }
        }
    }
}

TEST(I3dl2Reverb, HighFrequenciesDecayByTheRatio) {
    for (float ratio : {0.3f, 0.5f, 0.83f, 1.0f}) {
        Reverb p;
        p.decayTime = 2.0f;
        p.decayHFRatio = ratio;
        p.reflections = -10000;
        const Stereo ir = wetImpulseResponse(p, 3.5);
        const auto left = channel(ir, 0);
        // The 500 Hz band sets the broadband decay, and the band at the HF reference must decay
        // faster by the ratio, within 0.1.
        const double low = rt60(thirdOctave(left, 500));
        const double high = rt60(thirdOctave(left, p.hfReference));
        EXPECT_NEAR(low / p.decayTime, 1.0, 0.05) << ratio;
        EXPECT_NEAR(high / low, ratio, 0.1) << ratio;
    }
}

TEST(I3dl2Reverb, EachLevelMovesOnlyItsPartOfTheResponse) {
    const Reverb base;
    // With the defaults, reflections start at 0.007 s and the late reverb at 0.018 s.
    const double first = base.reflectionsDelay, late = first + base.reverbDelay;
    // Sums the energy of both channels between two times, converted to frames.
    const auto part = [](const Stereo &ir, double from, double to) {
        return energy(channel(ir, 0, samples(from), samples(to))) +
               energy(channel(ir, 1, samples(from), samples(to)));
    };
    const double length = 3.0;
    const Stereo reference = wetImpulseResponse(base, length);

    Reverb quieterRoom = base;
    quieterRoom.room = -1600;
    const Stereo room = wetImpulseResponse(quieterRoom, length);
    // Going from -1000 to -1600 mB is -6 dB, and Room scales the whole wet response, early and
    // late.
    EXPECT_NEAR(10 * std::log10(part(room, 0, length) / part(reference, 0, length)), -6.0, 0.1);

    Reverb quieterReverb = base;
    quieterReverb.reverb = -400;
    const Stereo reverb = wetImpulseResponse(quieterReverb, length);
    // Going from 200 to -400 mB is -6 dB on the late part only. The window starts 0.05 s after the
    // late onset, and the reflection window must stay within 0.01 dB.
    EXPECT_NEAR(
        10 * std::log10(part(reverb, late + 0.05, length) / part(reference, late + 0.05, length)),
        -6.0, 0.1);
    EXPECT_NEAR(10 * std::log10(part(reverb, first, late) / part(reference, first, late)), 0.0,
                0.01);

    Reverb quieterReflections = base;
    quieterReflections.reflections = -3202;
    const Stereo reflections = wetImpulseResponse(quieterReflections, length);
    // Going from -2602 to -3202 mB is -6 dB on the reflection window, while the late part stays
    // unchanged.
    EXPECT_NEAR(10 * std::log10(part(reflections, first, late) / part(reference, first, late)),
                -6.0, 0.1);
    EXPECT_NEAR(10 * std::log10(part(reflections, late, length) / part(reference, late, length)),
                0.0, 0.01);
}

TEST(I3dl2Reverb, RoomHFCutsTheRoomEffectAtTheReferenceFrequency) {
    // Renders a 3 s sine and keeps output minus input from 2 s on; with a 0.5 s decay, that wet
    // part is a steady tone whose level can be measured.
    const auto wetTone = [](int roomHF, float reference, double hz) {
        Reverb p;
        p.roomHF = roomHF;
        p.hfReference = reference;
        p.decayTime = 0.5f;
        const Stereo in = sine(hz, 3.0, 0.25f);
        Stereo out = in;
        render(p, out);
        std::vector<double> wet;
        for (size_t n = samples(2.0); n < out.size() / 2; ++n)
            wet.push_back(out[2 * n] - in[2 * n]);
        return toneAmplitude(wet, Hz(hz), SampleRate(kRate));
    };
    for (const auto &[roomHF, reference] :
         {std::pair{-600, 5000.0f}, {-3000, 1000.0f}, {-100, 15000.0f}})
        EXPECT_NEAR(dB(wetTone(roomHF, reference, reference) / wetTone(0, reference, reference)),
                    roomHF / 100.0, 0.3)
            << roomHF << " mB at " << reference << " Hz";
}

TEST(I3dl2Reverb, ReflectionsAndLateReverbStartOnTime) {
    const struct {
        float reflectionsDelay, reverbDelay;
    } cases[] = {{0.007f, 0.011f}, {0.1f, 0.0f}, {0.3f, 0.1f}, {0.0f, 0.05f}};
    // Returns the first frame where the left wet signal exceeds 1e-4, or the sample count (past
    // every frame) if no frame does.
    const auto firstAbove = [](const Stereo &ir) {
        for (size_t n = 0; n < ir.size() / 2; ++n)
            if (std::fabs(ir[2 * n]) > 1e-4) return n;
        return ir.size();
    };
    for (const auto &c : cases) {
        Reverb early;
        early.reflectionsDelay = c.reflectionsDelay;
        early.reverbDelay = c.reverbDelay;
        early.reflections = 0;
        early.reverb = -10000;
        // For example, a reflection delay of 0.1 s expects 4410 frames, and the checks allow one
        // frame either side.
        const size_t expected = static_cast<size_t>(std::floor(c.reflectionsDelay * kRate));
        const size_t at = firstAbove(wetImpulseResponse(early, 0.6));
        EXPECT_LE(at, expected + 1) << c.reflectionsDelay;
        EXPECT_GE(at + 1, expected) << c.reflectionsDelay;

        Reverb late = early;
        late.reflections = -10000;
        late.reverb = 200;
        // The late part may not start before reflectionsDelay plus at least 5 ms, even when
        // reverbDelay is 0: 0.1 s plus 0 gives 0.105 s, or 4630 frames.
        const double lateStart = c.reflectionsDelay + std::max(c.reverbDelay, 0.005f);
        EXPECT_GE(firstAbove(wetImpulseResponse(late, 0.6)), static_cast<size_t>(lateStart * kRate))
            << c.reflectionsDelay << " + " << c.reverbDelay;
    }
}

TEST(I3dl2Reverb, DryPassesAtUnityAndRolloffChangesNothing) {
    Reverb silentRoom;
    // At -10000 mB the room adds nothing, so the output must match the input exactly; in the
    // second case, a rolloff of 10 must leave the default output unchanged.
    silentRoom.room = -10000;
    const Stereo in = whiteNoise(0.5);
    Stereo out = in;
    render(silentRoom, out);
    EXPECT_EQ(out, in);

    Reverb rolloff;
    rolloff.rolloff = 10;
    Stereo a = in, b = in;
    render(Reverb{}, a);
    render(rolloff, b);
    EXPECT_EQ(a, b);
}
