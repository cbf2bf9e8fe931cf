// Parametric EQ bands on rendered audio: measured gains and shapes against the peaking-filter
// design (gain at the centre, half-gain points at the band edges, analytic response).
#include "dsp_test_support.h"

#include <gtest/gtest.h>

#include <complex>

using namespace dsp_test;

namespace {

// Effect type number that Rig::only and FxSystem::enable take to create a parametric EQ unit here.
constexpr unsigned kEq = 7;

// Response of the rendered impulse response at `hz`, in dB (left channel).
double responseDb(const std::vector<double> &ir, double hz, int rate = kRate) {
    // Evaluates the discrete-time Fourier transform of the impulse response at the single
    // frequency hz, as the sum of ir[n] e^(-j 2 pi hz n / rate), and returns its magnitude in dB;
    // the 2 s response is taken as long enough to hold the ringing.
    std::complex<double> acc = 0;
    for (size_t n = 0; n < ir.size(); ++n)
        acc += ir[n] * std::polar(1.0, -2 * kPi * hz * static_cast<double>(n) / rate);
    return dB(std::abs(acc));
}

// Each band enables its own EQ unit, so a list of bands renders as a cascade in list order; the
// rate goes to both the rig and the impulse so timing matches.
std::vector<double> eqImpulseResponse(const std::vector<std::array<float, 3>> &bands,
                                      int rate = kRate) {
    Rig rig(rate);
    for (const auto &b : bands) {
        const int id = rig.fx.enable(kEq);
        rig.fx.setParamEQ(id, b[0], b[1], b[2]);
    }
    rig.publish();
    Stereo s = impulse(2.0, 1.0f, 1.0f, rate);
    rig.render(s);
    return channel(s, 0);
}

// The cookbook's magnitude, written out independently of the unit.
double analyticDb(double hz, double centre, double semitones, double gain, int rate = kRate) {
    // A = 10^(gain/40) and the bandwidth in octaves is semitones/12; for example, a gain of 12 dB
    // gives A = 10^0.3, about 1.995.
    const double a = std::pow(10.0, gain / 40), w0 = 2 * kPi * centre / rate;
    const double alpha =
        std::sin(w0) * std::sinh(std::log(2.0) / 2 * semitones / 12 * w0 / std::sin(w0));
    // z is e^(-j w), so num and den are the unnormalised biquad polynomials in z^-1, and their
    // ratio cancels the a0 scaling.
    const std::complex<double> z = std::polar(1.0, -2 * kPi * hz / rate);
    const std::complex<double> num =
        (1 + alpha * a) - 2 * std::cos(w0) * z + (1 - alpha * a) * z * z;
    const std::complex<double> den =
        (1 + alpha / a) - 2 * std::cos(w0) * z + (1 - alpha / a) * z * z;
    return dB(std::abs(num / den));
}

} // namespace

TEST(ParamEq, SteadySineAtTheCentreIsRaisedOrCutByTheGain) {
    const struct {
        float centre, semitones, gain;
    } cases[] = {{80, 1, 15}, {1000, 12, -15}, {3000, 36, 6.5f}, {6000, 4, -0.1f}, {16000, 12, 9}};
    for (const auto &c : cases) {
        Rig rig;
        rig.fx.setParamEQ(rig.only(kEq), c.centre, c.semitones, c.gain);
        rig.publish();
        // The tone follows the centre but stops at a third of the rate, where the unit holds its
        // centre: a 16000 Hz band is measured at 14700 Hz at 44100 Hz.
        const double tone = std::min<double>(c.centre, kRate / 3.0);
        Stereo s = sine(tone, 4.0, 0.25f); // a narrow boost at 80 Hz rings for seconds
        rig.render(s);
        // Only the right channel from 3 s onward is measured, past the settling time, and it is
        // referred to the input amplitude of 0.25.
        const double out = toneAmplitude(channel(s, 1, 3 * kRate), Hz(tone), SampleRate(kRate));
        EXPECT_NEAR(dB(out / 0.25), c.gain, 0.05) << c.centre << " Hz";
    }
}

TEST(ParamEq, ResponseFollowsThePeakingDesignAndItsHalfGainEdges) {
    const struct {
        float centre, semitones, gain;
    } cases[] = {{80, 1, 12}, {310, 12, -9}, {1000, 36, 15}, {2000, 6, -15}, {10000, 24, 7}};
    for (const auto &c : cases) {
        const auto ir = eqImpulseResponse({{c.centre, c.semitones, c.gain}});
        for (int k = -12; k <= 12; ++k) {
            // Quarter-octave steps span three octaves each side: a 1000 Hz band is checked from
            // 125 Hz to 8000 Hz.
            const double hz = c.centre * std::pow(2.0, k / 4.0);
            if (hz > 20000) continue;
            EXPECT_NEAR(responseDb(ir, hz), analyticDb(hz, c.centre, c.semitones, c.gain), 0.1)
                << c.centre << " Hz band at " << hz << " Hz";
        }
        // Only centres up to 2000 Hz also get the half-gain edge check; the 10000 Hz band is
        // checked against the analytic curve alone.
        if (c.centre > 2000) continue;
        // The bandwidth (in semitones) lies between the points of half the gain in dB.
        for (double edge : {-1.0, 1.0}) {
            // Each edge lies half the bandwidth from the centre: for 310 Hz and 12 semitones that
            // is about 219 Hz and 438 Hz, both expected near -4.5 dB.
            const double hz = c.centre * std::pow(2.0, edge * c.semitones / 24.0);
            EXPECT_NEAR(responseDb(ir, hz), c.gain / 2, 0.2) << c.centre << " Hz edge " << hz;
        }
    }
}

TEST(ParamEq, BandsAddInDecibelsAndOppositeBandsCancel) {
    const std::vector<std::array<float, 3>> bands = {
        {80, 12, 3},    {170, 12, -2}, {310, 12, 2},    {600, 12, -1},  {1000, 12, 1},
        {3000, 12, -2}, {6000, 12, 2}, {12000, 12, -1}, {14000, 12, 1}, {16000, 12, -3}};
    const auto cascade = eqImpulseResponse(bands);
    for (double hz : {50.0, 100.0, 440.0, 1000.0, 2500.0, 7000.0, 13000.0, 18000.0}) {
        double sum = 0;
        for (const auto &b : bands)
            sum += analyticDb(hz, std::min(b[0], kRate / 3.0f), b[1], b[2]);
        EXPECT_NEAR(responseDb(cascade, hz), sum, 0.05) << hz;
    }
    // Inverting A swaps num and den in the peaking design, so a +11 dB and a -11 dB band with the
    // same centre and width multiply to exactly 1.
    const auto flat = eqImpulseResponse({{1000, 7, 11}, {1000, 7, -11}});
    for (double hz : {60.0, 500.0, 1000.0, 1400.0, 9000.0})
        EXPECT_NEAR(responseDb(flat, hz), 0.0, 0.01);
}

TEST(ParamEq, ZeroGainBandsPassTheSignalBitForBit) {
    Rig rig;
    // Ten bands at 80, 1080, ..., 9080 Hz with 0 dB gain; the exact equality below needs a 0 dB
    // band to leave each sample unchanged, not just close to it.
    for (int band = 0; band < 10; ++band)
        rig.fx.setParamEQ(rig.fx.enable(kEq), 80.0f + 1000 * band, 12, 0);
    rig.publish();
    const Stereo in = whiteNoise(0.5);
    Stereo out = in;
    rig.render(out);
    EXPECT_EQ(out, in);
}

TEST(ParamEq, CentreIsHeldToAThirdOfTheRate) {
    // Asking for 16000 Hz and for 14700 Hz gives identical responses at 44100 Hz, so the centre is
    // clamped before the filter is designed.
    const auto capped = eqImpulseResponse({{16000, 12, 10}});
    const auto at14700 = eqImpulseResponse({{14700, 12, 10}});
    EXPECT_EQ(capped, at14700);
    // At 48 kHz a third is exactly 16 kHz: the band peaks there.
    const auto at48k = eqImpulseResponse({{16000, 12, 10}}, 48000);
    EXPECT_NEAR(responseDb(at48k, 16000, 48000), 10.0, 0.01);
    EXPECT_LT(responseDb(at48k, 14700, 48000), 9.8);
}
