// Chorus and flanger on rendered audio. With the output all wet and no feedback, an impulse train
// traces the instantaneous delay: its centre, swing, period and the phase between the channels.
#include "dsp_test_support.h"

#include <gtest/gtest.h>

#include <complex>

using namespace dsp_test;

namespace {

constexpr unsigned kChorus = 0, kFlanger = 4;

struct Trace {
    std::vector<double> time;     // seconds, at each input pulse
    std::vector<double> delay[2]; // samples, per channel
};

// Renders an impulse train through one unit (wet only, no feedback) and measures the delay of
// every output pulse by its centroid.
Trace traceDelay(unsigned type, float depth, float frequency, int waveform, float delayMs,
                 int phase, double seconds) {
    Rig rig;
    const int id = rig.only(type);
    if (type == kChorus)
        rig.fx.setChorus(id, 100, depth, 0, frequency, waveform, delayMs, phase);
    else
        rig.fx.setFlanger(id, 100, depth, 0, frequency, waveform, delayMs, phase);
    rig.publish();
    const double longest = 1.5 * delayMs * kRate / 1000 + 3;
    const size_t spacing = static_cast<size_t>(1.3 * longest + kRate / 1000);
    Stereo s = silence(seconds);
    for (size_t n = 0; n < s.size() / 2; n += spacing)
        s[2 * n] = s[2 * n + 1] = 1.0f;
    rig.render(s);
    Trace t;
    for (size_t start = 0; start + spacing <= s.size() / 2; start += spacing) {
        t.time.push_back(static_cast<double>(start) / kRate);
        for (int ch = 0; ch < 2; ++ch) {
            double sum = 0, moment = 0;
            for (size_t k = 0; k < spacing; ++k) {
                const double v = s[2 * (start + k) + ch];
                sum += v;
                moment += v * static_cast<double>(k);
            }
            t.delay[ch].push_back(moment / sum);
        }
    }
    return t;
}

double mean(const std::vector<double> &x) {
    double sum = 0;
    for (double v : x)
        sum += v;
    return sum / static_cast<double>(x.size());
}

// Phase (degrees) of the component at `hz` of a sampled trace.
double phaseAt(const Trace &t, int ch, double hz) {
    const double m = mean(t.delay[ch]);
    std::complex<double> acc = 0;
    for (size_t i = 0; i < t.time.size(); ++i)
        acc += (t.delay[ch][i] - m) * std::polar(1.0, -2 * kPi * hz * t.time[i]);
    return std::arg(acc) * 180 / kPi;
}

// Mean spacing of upward crossings of the trace's mean (seconds).
double period(const Trace &t, int ch) {
    const double m = mean(t.delay[ch]);
    std::vector<double> ups;
    for (size_t i = 1; i < t.time.size(); ++i) {
        const double a = t.delay[ch][i - 1] - m, b = t.delay[ch][i] - m;
        if (a < 0 && b >= 0)
            ups.push_back(t.time[i - 1] + (t.time[i] - t.time[i - 1]) * (-a / (b - a)));
    }
    return (ups.back() - ups.front()) / static_cast<double>(ups.size() - 1);
}

double wrapDegrees(double d) {
    while (d > 180)
        d -= 360;
    while (d <= -180)
        d += 360;
    return d;
}

} // namespace

TEST(ChorusFlanger, DelaySwingsAroundItsCentreAtTheSetRateAndPhase) {
    const struct {
        unsigned type;
        float depth, frequency;
        int waveform;
        float delayMs;
        int phase;
        double rightLeadsBy; // degrees
    } cases[] = {
        {kChorus, 10, 1.1f, 1, 16, 3, 90},  {kChorus, 50, 0.5f, 1, 10, 0, 180},
        {kFlanger, 100, 0.25f, 1, 2, 2, 0}, {kFlanger, 100, 1, 0, 4, 3, 90},
        {kFlanger, 30, 5, 1, 1, 1, -90},    {kChorus, 100, 0.25f, 1, 20, 4, 180},
    };
    for (const auto &c : cases) {
        const double seconds = 2.2 / c.frequency;
        const Trace t =
            traceDelay(c.type, c.depth, c.frequency, c.waveform, c.delayMs, c.phase, seconds);
        const double d = c.delayMs * kRate / 1000.0, swing = c.depth / 100 * d / 2;
        const std::string label = (c.type == kChorus ? "chorus " : "flanger ") +
                                  std::to_string(c.frequency) + " Hz " + std::to_string(c.delayMs) +
                                  " ms";
        for (int ch = 0; ch < 2; ++ch) {
            const auto [lo, hi] = std::minmax_element(t.delay[ch].begin(), t.delay[ch].end());
            EXPECT_NEAR((*lo + *hi) / 2, d + 2, 1.0) << label;
            EXPECT_NEAR((*hi - *lo) / 2, swing, 0.03 * swing + 0.05) << label;
            EXPECT_NEAR(period(t, ch), 1 / c.frequency, 0.02 / c.frequency) << label;
        }
        const double lead = wrapDegrees(phaseAt(t, 1, c.frequency) - phaseAt(t, 0, c.frequency));
        EXPECT_LT(std::fabs(wrapDegrees(lead - c.rightLeadsBy)), 10.0) << label << " lead " << lead;
        if (c.waveform == 0) {
            // Triangle: the delay moves in straight lines; only the turns bend.
            const auto &x = t.delay[0];
            const double slope = std::fabs(x[1] - x[0]) + 1e-9;
            int bends = 0;
            for (size_t i = 2; i < x.size(); ++i)
                bends += std::fabs(x[i] - 2 * x[i - 1] + x[i - 2]) > 0.05 * slope;
            EXPECT_LE(bends, 2 * 2 * 2 + 2) << label; // two turns per period, each seen twice
        }
    }
}

TEST(ChorusFlanger, FeedbackRecirculatesAtTheCentreDelayWithItsSign) {
    for (float feedback : {60.0f, -60.0f}) {
        Rig rig;
        rig.fx.setChorus(rig.only(kChorus), 100, 0, feedback, 1, 1, 10, 2);
        rig.publish();
        Stereo s = impulse(0.2);
        rig.render(s);
        const size_t c = 441 + 2; // 10 ms plus the two-sample offset
        const double f = feedback / 100.0;
        for (size_t n = 0; n < s.size() / 2; ++n) {
            const double want = (n > 0 && n % c == 0) ? std::pow(f, n / c - 1) : 0.0;
            ASSERT_NEAR(s[2 * n], want, 1e-5) << feedback << " at " << n;
            ASSERT_NEAR(s[2 * n + 1], want, 1e-5) << feedback << " at " << n;
        }
    }
}

TEST(ChorusFlanger, ChorusIsMonoFedAndFlangerKeepsTheSides) {
    for (unsigned type : {kChorus, kFlanger}) {
        Rig rig;
        const int id = rig.only(type);
        if (type == kChorus)
            rig.fx.setChorus(id, 100, 0, 0, 1, 1, 4, 2);
        else
            rig.fx.setFlanger(id, 100, 0, 0, 1, 1, 4, 2);
        rig.publish();
        Stereo s = impulse(0.05, 1.0f, 0.0f);
        rig.render(s);
        const double left = energy(channel(s, 0)), right = energy(channel(s, 1));
        double leftSum = 0, rightSum = 0;
        for (double v : channel(s, 0))
            leftSum += v;
        for (double v : channel(s, 1))
            rightSum += v;
        if (type == kChorus) {
            EXPECT_NEAR(leftSum, 0.5, 1e-6);
            EXPECT_NEAR(rightSum, 0.5, 1e-6);
        } else {
            EXPECT_NEAR(leftSum, 1.0, 1e-6);
            EXPECT_EQ(right, 0.0);
            EXPECT_GT(left, 0.0);
        }
    }
}

TEST(ChorusFlanger, WetDryMixCrossfadesDryAndDelayed) {
    // 10 ms + 2 samples = 443 samples: half a period of a tone at fs / 886 cancels at 50 %.
    const double hz = kRate / 886.0;
    Rig half;
    half.fx.setChorus(half.only(kChorus), 50, 0, 0, 0, 1, 10, 2);
    half.publish();
    Stereo s = sine(hz, 1.0, 0.5f);
    half.render(s);
    EXPECT_LT(rms(channel(s, 0, 2000)), 1e-4);

    Rig dry;
    dry.fx.setFlanger(dry.only(kFlanger), 0, 100, 50, 3, 1, 4, 2);
    dry.publish();
    const Stereo in = whiteNoise(0.3);
    Stereo out = in;
    dry.render(out);
    // A flanger's dry path lags by two samples.
    for (size_t n = 2; n < in.size() / 2; ++n)
        ASSERT_EQ(out[2 * n], in[2 * (n - 2)]) << n;
}

TEST(ChorusFlanger, ADryUnitKeepsItsDelayFilledForWhenTheWetMixComesUp) {
    // At the player's start values the wet mix and the feedback are 0: only the dry path is
    // heard. Raising both later must sound exactly as from a unit that was wet all along; the
    // feedback carries what the line held before the change into the output for long after.
    for (unsigned type : {kChorus, kFlanger}) {
        const auto set = [type](engine::FxSystem &fx, int id, float wet, float feedback) {
            if (type == kChorus)
                fx.setChorus(id, wet, 40, feedback, 2, 1, 12, 3);
            else
                fx.setFlanger(id, wet, 40, feedback, 2, 1, 3, 3);
        };
        const Stereo in = whiteNoise(1.0);
        const int half = static_cast<int>(in.size() / 4);
        Rig always, raised;
        const int alwaysId = always.only(type), raisedId = raised.only(type);
        set(always.fx, alwaysId, 100, 0);
        set(raised.fx, raisedId, 0, 0);
        always.publish();
        raised.publish();
        Stereo a = in, b = in;
        always.fx.process(a.data(), half);
        raised.fx.process(b.data(), half);
        if (type == kFlanger) {
            for (int n = 2; n < half; ++n)
                ASSERT_EQ(b[2 * n], in[2 * (n - 2)]) << "the flanger's dry path at " << n;
        } else {
            ASSERT_EQ(Stereo(b.begin(), b.begin() + 2 * half),
                      Stereo(in.begin(), in.begin() + 2 * half));
        }
        set(always.fx, alwaysId, 100, 90);
        set(raised.fx, raisedId, 100, 90);
        always.fx.process(a.data() + 2 * half, half);
        raised.fx.process(b.data() + 2 * half, half);
        const size_t afterRamp = static_cast<size_t>(half + kRate / 50);
        EXPECT_EQ(Stereo(a.begin() + 2 * afterRamp, a.end()),
                  Stereo(b.begin() + 2 * afterRamp, b.end()))
            << "type " << type;
    }
}
