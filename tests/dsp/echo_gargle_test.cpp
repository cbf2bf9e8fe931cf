// Echo and gargle on rendered audio: echoes land on the sample with the amplitudes of the
// feedback law; the gargle envelope has the exact integer period and shape.
#include "dsp_test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace dsp_test;

namespace {

constexpr unsigned kEcho = 3, kGargle = 5;

struct EchoCase {
    float wet, feedback, leftMs, rightMs;
    int pan;
    float inLeft, inRight;
};

// Expected non-zero output samples per channel for a unit impulse, built from the echo law:
// dry (1 - m) at 0, then each echo m g f^(k-1), where g = sqrt(1 - f^2).
std::map<size_t, double> expectedEchoes(const EchoCase &c, int ch, size_t length) {
    const double m = c.wet / 100, f = c.feedback / 100, g = std::sqrt(1 - f * f);
    const size_t d[2] = {static_cast<size_t>(std::floor(c.leftMs * kRate / 1000.0)),
                         static_cast<size_t>(std::floor(c.rightMs * kRate / 1000.0))};
    const double in[2] = {c.inLeft, c.inRight};
    std::map<size_t, double> out;
    if (in[ch] != 0) out[0] += (1 - m) * in[ch];
    for (int source = 0; source < 2; ++source) {
        if (in[source] == 0) continue;
        // Walk the echo train that starts in `source`'s line.
        int line = source;
        size_t at = 0;
        double amp = m * g * in[source];
        while (std::fabs(amp) > 1e-9) {
            const int heardOn =
                c.pan ? 1 - line : line; // a line is read by the other side with pan
            at += d[line];
            if (at >= length) break;
            if (heardOn == ch) out[at] += amp;
            amp *= f;
            if (c.pan) line = 1 - line;
        }
    }
    return out;
}

} // namespace

TEST(Echo, ImpulseComesBackOnTheSampleWithTheFeedbackLaw) {
    const EchoCase cases[] = {
        {50, 50, 500, 500, 0, 1, 0},          // the defaults: 0.4330, 0.2165, 0.1083 ...
        {50, 50, 500, 500, 1, 1, 0},          // pan delay: echoes alternate right, left, right
        {100, 30, 100, 300, 0, 1, 1},         // independent delays per side
        {70, 0, 1, 2000, 0, 1, 1},            // no feedback: exactly one echo; 1 ms is 44 samples
        {25, 80, 123.4f, 77.7f, 1, 0.5f, -1}, // cross-fed trains from both sides
    };
    for (const auto &c : cases) {
        Rig rig;
        rig.fx.setEcho(rig.only(kEcho), c.wet, c.feedback, c.leftMs, c.rightMs, c.pan);
        rig.publish();
        Stereo s = impulse(2.5, c.inLeft, c.inRight);
        rig.render(s);
        for (int ch = 0; ch < 2; ++ch) {
            const auto want = expectedEchoes(c, ch, s.size() / 2);
            for (size_t n = 0; n < s.size() / 2; ++n) {
                const auto it = want.find(n);
                const double expected = it == want.end() ? 0.0 : it->second;
                ASSERT_NEAR(s[2 * n + ch], expected, 2e-6)
                    << "wet " << c.wet << " fb " << c.feedback << " pan " << c.pan << " ch " << ch
                    << " sample " << n;
            }
        }
    }
}

TEST(Echo, DefaultEchoValuesAreTheDocumentedOnes) {
    Rig rig;
    rig.only(kEcho);
    rig.publish(); // a fresh unit: 50 % wet, 50 % feedback, 500 ms
    Stereo s = impulse(1.6, 1.0f, 0.0f);
    rig.render(s);
    EXPECT_NEAR(s[0], 0.5, 1e-7);
    EXPECT_NEAR(s[2 * 22050], 0.4330, 1e-4);
    EXPECT_NEAR(s[2 * 44100], 0.2165, 1e-4);
    EXPECT_NEAR(s[2 * 66150], 0.1083, 1e-4);
}

TEST(Gargle, EnvelopeHasTheIntegerPeriodAndTheExactShape) {
    const struct {
        int rate, shape;
    } cases[] = {{20, 0}, {20, 1}, {1000, 0}, {1000, 1}, {1, 0}, {441, 1}, {7, 0}};
    for (const auto &c : cases) {
        Rig rig;
        rig.fx.setGargle(rig.only(kGargle), c.rate, c.shape);
        rig.publish();
        // The publish settled on one block of silence, which moved the counter on by a block.
        Stereo s = silence(2.2);
        std::fill(s.begin(), s.end(), 1.0f);
        rig.render(s);
        const int period = std::max(2, kRate / c.rate), half = period / 2;
        for (size_t n = 0; n < s.size() / 2; ++n) {
            const int i = static_cast<int>((n + static_cast<size_t>(rig.block)) % period);
            const double want =
                c.shape == 1 ? (i < half ? 1.0 : 0.0) : (i < half ? i : period - i) / double(half);
            ASSERT_NEAR(s[2 * n], want, 1e-6) << c.rate << " Hz shape " << c.shape << " at " << n;
            ASSERT_EQ(s[2 * n], s[2 * n + 1]) << "channels differ at " << n;
        }
    }
}

TEST(Gargle, ModulatesBothChannelsInTheSamePhase) {
    Rig left, right;
    left.fx.setGargle(left.only(kGargle), 333, 0);
    left.publish();
    right.fx.setGargle(right.only(kGargle), 333, 0);
    right.publish();
    Stereo a = sine(1000, 0.3, 0.5f, kRate, true, false);
    Stereo b = sine(1000, 0.3, 0.5f, kRate, false, true);
    left.render(a);
    right.render(b);
    for (size_t n = 0; n < a.size() / 2; ++n)
        ASSERT_EQ(a[2 * n], b[2 * n + 1]) << n;
}
