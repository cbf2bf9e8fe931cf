// The output limiter on rendered audio: loud tones come out clean below full scale, anything that
// stays below the ceiling passes bit for bit after the constant look-ahead, the gain recovers
// after a loud burst without pumping, and samples that are not numbers never get through.
#include "dsp/peak_limiter.h"
#include "dsp_test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace dsp_test;
using engine::PeakLimiter;

namespace {

const int kDelay = PeakLimiter::lookAheadFrames(kRate);

// Runs the limiter over `audio` in blocks of varying size, as outputs ask for them.
void limit(Stereo &audio, int rate = kRate) {
    PeakLimiter limiter(rate);
    static constexpr int kBlocks[] = {512, 1, 7, 4096, 333};
    const size_t frames = audio.size() / 2;
    for (size_t done = 0, i = 0; done < frames; ++i) {
        const size_t n = std::min<size_t>(kBlocks[i % std::size(kBlocks)], frames - done);
        limiter.process(audio.data() + 2 * done, static_cast<int>(n));
        done += n;
    }
}

float peakOf(const Stereo &s) {
    float m = 0;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    return m;
}

// Share of the energy of x that a sinusoid at `hz` (least-squares fit) leaves over.
double energyOutsideTone(const std::vector<double> &x, double hz) {
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double c = std::cos(2 * kPi * hz * n / kRate), s = std::sin(2 * kPi * hz * n / kRate);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        xc += x[n] * c;
        xs += x[n] * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (xc * ss - xs * cs) / det, b = (xs * cc - xc * cs) / det;
    double rest = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double d =
            x[n] - a * std::cos(2 * kPi * hz * n / kRate) - b * std::sin(2 * kPi * hz * n / kRate);
        rest += d * d;
    }
    return rest / energy(x);
}

} // namespace

TEST(PeakLimiter, LoudTonesComeOutCleanJustBelowFullScale) {
    // A -1 dBFS tone through a +15 dB boost peaks at 5.0; a hard clip would turn it into a near
    // square wave, a fast-acting limiter would ripple with each half period of a low tone.
    for (double hz : {40.0, 1000.0, 10000.0}) {
        const auto amplitude = static_cast<float>(std::pow(10.0, (-1.0 + 15.0) / 20.0));
        Stereo s = sine(hz, 2.0, amplitude);
        limit(s);
        EXPECT_LE(peakOf(s), PeakLimiter::kCeiling) << hz << " Hz";
        const auto left = channel(s, 0, kDelay);
        // Under 1 % is the need; a gain that moves within each period shows from 0.5 % on.
        EXPECT_LT(energyOutsideTone(left, hz), 0.001) << hz << " Hz";
        // Limited, not squashed: the steady tone sits at the ceiling.
        EXPECT_NEAR(dB(toneAmplitude(channel(s, 0, kRate), Hz(hz), SampleRate(kRate)) /
                       PeakLimiter::kCeiling),
                    0.0, 0.05)
            << hz << " Hz";
    }
}

TEST(PeakLimiter, WhatStaysBelowTheCeilingPassesBitForBitAfterTheLookAhead) {
    const struct {
        const char *what;
        Stereo signal;
    } cases[] = {
        {"noise peaking at the ceiling", whiteNoise(1.0, PeakLimiter::kCeiling)},
        {"DC 0.9", Stereo(2 * kRate, 0.9f)},
        {"16-bit full-scale square",
         [] {
             Stereo s = silence(1.0);
             for (size_t n = 0; n < s.size(); ++n)
                 s[n] = (n / 200) % 2 ? PeakLimiter::kCeiling : -1.0f * PeakLimiter::kCeiling;
             return s;
         }()},
    };
    for (const auto &c : cases) {
        Stereo out = c.signal;
        limit(out);
        for (size_t i = 0; i < 2 * static_cast<size_t>(kDelay); ++i)
            ASSERT_EQ(out[i], 0.0f) << c.what << " sample " << i;
        for (size_t i = 2 * kDelay; i < out.size(); ++i)
            ASSERT_EQ(out[i], c.signal[i - 2 * kDelay]) << c.what << " sample " << i;
    }
    for (int rate : {8000, 22050, 44100, 48000, 96000, 192000})
        EXPECT_LE(PeakLimiter::lookAheadFrames(rate), rate * 0.005) << rate;
}

TEST(PeakLimiter, SignalsAboveFullScaleHoldAtTheCeiling) {
    // A full-scale square wave (just over the ceiling) and a DC offset above full scale: after the
    // look-ahead every sample sits at the ceiling, with no overshoot at the square's edges.
    const struct {
        const char *what;
        float high, low;
    } cases[] = {{"full-scale square", 1.0f, -1.0f}, {"DC 1.5", 1.5f, 1.5f}};
    for (const auto &c : cases) {
        Stereo s = silence(1.0);
        for (size_t n = 0; n < s.size(); ++n)
            s[n] = (n / 100) % 2 ? c.high : c.low;
        limit(s);
        for (size_t i = 2 * kDelay; i < s.size(); ++i) {
            ASSERT_LE(std::fabs(s[i]), PeakLimiter::kCeiling) << c.what << " sample " << i;
            ASSERT_GT(std::fabs(s[i]), PeakLimiter::kCeiling - 1e-6f) << c.what << " sample " << i;
        }
    }
}

TEST(PeakLimiter, GainRecoversSmoothlyAfterALoudBurstAndThenPassesUntouched) {
    // Loud noise for 0.3 s, then a quiet noise floor (-50 dBFS) for 3 s. The floor must come back
    // up steadily, never dipping again (pumping), and at last pass bit for bit; silence stays
    // exact silence throughout.
    Stereo in = whiteNoise(0.3, 4.0f, 3);
    const size_t burst = in.size() / 2;
    const Stereo floor = whiteNoise(3.0, 0.00316f, 4);
    in.insert(in.end(), floor.begin(), floor.end());
    for (size_t n = burst + kRate; n < burst + kRate + kRate / 10; ++n)
        in[2 * n] = in[2 * n + 1] = 0.0f;
    Stereo out = in;
    limit(out);
    EXPECT_LE(peakOf(out), PeakLimiter::kCeiling);

    double previous = 0;
    size_t untouchedFrom = 0;
    for (size_t n = burst + kDelay + kDelay; n + kDelay < out.size() / 2; ++n) {
        for (int ch = 0; ch < 2; ++ch) {
            const float x = in[2 * n + ch], y = out[2 * (n + kDelay) + ch];
            if (x == 0.0f) {
                ASSERT_EQ(y, 0.0f) << "frame " << n;
                continue;
            }
            const double gain = y / x;
            ASSERT_GE(gain, previous - 1e-6) << "the gain fell again at frame " << n;
            ASSERT_LE(gain, 1.0) << "frame " << n;
            previous = gain;
            if (y != x) untouchedFrom = n + 1;
        }
    }
    EXPECT_LT(previous, 1.0 + 1e-9);
    EXPECT_GT(untouchedFrom, burst + kRate / 10) << "the release is a fade, not a jump";
    EXPECT_LT(untouchedFrom, burst + 2 * kRate) << "the release never ends";
}

TEST(PeakLimiter, SamplesThatAreNotNumbersComeOutAsSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Stereo tone = sine(440, 0.5, 0.5f);
    Stereo in = tone;
    for (size_t n = 1000; n < in.size() / 2; n += 997) {
        in[2 * n] = nan;
        in[2 * n + 1] = (n / 997) % 2 ? inf : -inf;
    }
    Stereo out = in;
    limit(out);
    for (size_t i = 2 * kDelay; i < out.size(); ++i) {
        const float x = in[i - 2 * kDelay];
        // An infinity is no peak to make room for: the tone around it passes untouched.
        ASSERT_EQ(out[i], std::isfinite(x) ? x : 0.0f) << "sample " << i;
    }
}
