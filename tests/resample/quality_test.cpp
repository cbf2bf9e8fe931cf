// At the source's own rate the resampler is transparent: the passband flat within 0.1 dB up to
// 0.45 of the lower rate, images (going up) and aliases (going down) below -90 dB, on tones and
// on sweeps, at the rates files come in.
#include "resample_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using namespace resample_test;

constexpr double kFlatDb = 0.1;
constexpr double kSpuriousDb = -90.0;
constexpr double kLeft = 0.5, kRight = 0.25;

struct Rates {
    int source;
};
std::string rateName(const testing::TestParamInfo<Rates> &info) {
    return "from" + std::to_string(info.param.source);
}

class FixedRatioQuality : public testing::TestWithParam<Rates> {
  protected:
    int source() const { return GetParam().source; }
    int lower() const { return std::min(source(), kMixRate); }

    Stereo resample(const Stereo &input, double outSeconds) {
        engine::Resampler resampler(source(), kMixRate, kBlock);
        BufferSource from(input);
        const auto frames = static_cast<size_t>(outSeconds * kMixRate);
        Stereo out = render(resampler, from, frames, constant(source())).audio;
        EXPECT_EQ(out.size(), frames * 2) << "the output stopped early";
        EXPECT_TRUE(resampler.onFixedPath());
        return out;
    }
};

TEST_P(FixedRatioQuality, TonesInThePassbandKeepTheirLevelAndNothingElseIsAdded) {
    for (double share : {0.02, 0.1, 0.25, 0.4, 0.45}) {
        const double hz = share * lower();
        const Stereo out = resample(fromPhase(source(), 0.7, tonePhase(hz), kLeft, kRight), 0.6);
        const size_t from = kMixRate / 5, to = kMixRate / 2;
        for (int channel : {0, 1}) {
            const double level = channel == 0 ? kLeft : kRight;
            const Fit f = fit(out, channel, from, to, kMixRate, tonePhase(hz));
            EXPECT_NEAR(decibels(f.amplitude / level), 0.0, kFlatDb)
                << hz << " Hz, channel " << channel;
            EXPECT_LT(decibels(f.residual / (level / std::sqrt(2.0))), kSpuriousDb)
                << hz << " Hz, channel " << channel;
        }
    }
}

// Played from its start, output frame k is the source at its frame k * source / mix rate: the
// sound is not shifted by a fraction of a frame.
TEST_P(FixedRatioQuality, TheOutputLandsOnTheSourcesOwnTimeline) {
    const double hz = 0.1 * lower();
    const Stereo out = resample(fromPhase(source(), 0.7, tonePhase(hz), kLeft, kRight), 0.6);
    double inPhase = 0, quadrature = 0;
    for (size_t n = kMixRate / 5; n < kMixRate / 2; ++n) {
        const double phase = tonePhase(hz)(static_cast<double>(n) / kMixRate);
        inPhase += out[2 * n] * std::sin(phase);
        quadrature += out[2 * n] * std::cos(phase);
    }
    const double shiftFrames = std::atan2(quadrature, inPhase) / (2 * kPi * hz) * kMixRate;
    EXPECT_NEAR(shiftFrames, 0.0, 1e-3);
}

// Measured piece by piece: each piece is fitted with the sweep's own waveform at that time.
TEST_P(FixedRatioQuality, SweepsStayFlatWithoutImages) {
    const double seconds = 4.0, fade = 0.02;
    const Sweep sweep{20.0, 0.45 * lower(), seconds};
    const auto phase = [&](double t) { return sweep.phase(t); };
    const Stereo out = resample(fromPhase(source(), seconds, phase, kLeft, kRight, fade), seconds);

    constexpr size_t kPiece = 1024;
    int pieces = 0;
    for (size_t from = static_cast<size_t>(2 * fade * kMixRate);
         from + kPiece < static_cast<size_t>((seconds - 2 * fade) * kMixRate); from += kPiece) {
        const double hz = sweep.frequency((from + kPiece / 2.0) / kMixRate);
        if (hz < 50) continue;
        ++pieces;
        const Fit f = fit(out, 0, from, from + kPiece, kMixRate, phase, true);
        EXPECT_NEAR(decibels(f.amplitude / kLeft), 0.0, kFlatDb) << hz << " Hz";
        EXPECT_LT(decibels(f.residual / (kLeft / std::sqrt(2.0))), kSpuriousDb) << hz << " Hz";
    }
    EXPECT_GT(pieces, 100);
}

INSTANTIATE_TEST_SUITE_P(FileRates, FixedRatioQuality,
                         testing::Values(Rates{22050}, Rates{48000}, Rates{8000}, Rates{96000},
                                         Rates{192000}),
                         rateName);

// Going down, what lies above the mix rate's Nyquist frequency must not fold back into the band.
class FoldBack : public FixedRatioQuality {};

TEST_P(FoldBack, TonesAboveTheMixRatesNyquistLeaveNothing) {
    const double nyquist = kMixRate / 2.0, top = source() / 2.0;
    for (double hz : {1.02 * nyquist, (nyquist + top) / 2, 0.98 * top}) {
        const Stereo out = resample(fromPhase(source(), 0.7, tonePhase(hz), kLeft, kRight), 0.6);
        const double left = rms(channel(out, 0, kMixRate / 5, kMixRate / 2));
        EXPECT_LT(decibels(left / (kLeft / std::sqrt(2.0))), kSpuriousDb) << hz << " Hz";
    }
}

// A sweep across everything above the mix rate's Nyquist frequency.
TEST_P(FoldBack, SweepsAboveTheMixRatesNyquistLeaveNothing) {
    const double seconds = 1.0, fade = 0.02;
    const Sweep sweep{0.51 * kMixRate, 0.49 * source(), seconds};
    const auto phase = [&](double t) { return sweep.phase(t); };
    const Stereo out = resample(fromPhase(source(), seconds, phase, kLeft, kRight, fade), seconds);
    const double left = rms(channel(out, 0));
    EXPECT_LT(decibels(left / (kLeft / std::sqrt(2.0))), kSpuriousDb);
}

INSTANTIATE_TEST_SUITE_P(RatesAboveTheMixRate, FoldBack,
                         testing::Values(Rates{48000}, Rates{96000}, Rates{192000}), rateName);

} // namespace
