#include "dsp/i3dl2_reverb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr int kChunk = 32;

// Early reflection taps: position within the early window (0 = ReflectionsDelay, 1 =
// ReflectionsDelay + ReverbDelay) and weight. Each channel's weights have unit energy after
// kEarlyScale, so the Reflections level is the energy of the early part.
constexpr float kEarlyPosition[2][ReverbUnit::kEarlyTaps] = {
    {0.0f, 0.1768f, 0.3953f, 0.6899f, 0.94f}, {0.1078f, 0.2727f, 0.5386f, 0.8306f, 0.98f}};
constexpr float kEarlyWeight[2][ReverbUnit::kEarlyTaps] = {{0.68f, -0.5f, -0.62f, -0.5f, -0.62f},
                                                           {0.707f, -0.6f, -0.5f, -0.6f, -0.5f}};
constexpr float kEarlyScale = 0.761f;

// The late part starts no sooner than this after the first reflection.
constexpr double kMinReverbDelay = 0.005;

constexpr double kDiffuserMs[2][ReverbUnit::kDiffusers] = {{1.331, 2.137, 3.413, 4.771},
                                                           {1.259, 2.011, 3.307, 4.533}};
constexpr float kMaxDiffusion = 0.618f;

// Line lengths at Density 100; Density scales them down to about a tenth.
constexpr double kLineMs[ReverbUnit::kLines] = {31.13, 37.27, 41.93, 47.71,
                                                53.29, 59.87, 67.13, 79.31};
constexpr float kInjectSign[ReverbUnit::kLines] = {1, -1, 1, -1, 1, -1, 1, -1};
constexpr float kOutLeft[ReverbUnit::kLines] = {1, -1, 1, 1, -1, 1, -1, -1};
constexpr float kOutRight[ReverbUnit::kLines] = {1, 1, -1, 1, 1, -1, -1, -1};
const float kOutScale = static_cast<float>(1.0 / std::sqrt(8.0));

double densityScale(float density) {
    return std::min((density / 100.0 + 0.1) * 0.9091, 1.0);
}

// Room gain times a relative level, each in millibels; never above unity.
float roomGain(int room, int level) {
    return std::min(millibelsToGain(room) * millibelsToGain(level), 1.0f);
}

// Coefficient a of y = (1 - a) x + a y[-1] whose power gain at `reference` is 10^(mB / 1000).
float roomLowPass(int roomHF, double reference, double sampleRate) {
    const double g2 = std::pow(10.0, roomHF / 1000.0);
    if (g2 >= 1.0) return 0.0f;
    const double w = 2.0 * std::numbers::pi * std::min(reference, 0.45 * sampleRate) / sampleRate;
    const double a = 1.0 - g2 * std::cos(w);
    const double b = 1.0 - g2;
    const double root = (a - std::sqrt(std::max(a * a - b * b, 0.0))) / b;
    return static_cast<float>(std::clamp(root, 0.0, 0.9999));
}

// Fast orthonormal 8-point Hadamard transform.
void hadamard8(float *v) {
    for (int span = 1; span < 8; span <<= 1) {
        for (int i = 0; i < 8; i += 2 * span) {
            for (int j = i; j < i + span; ++j) {
                const float a = v[j], b = v[j + span];
                v[j] = a + b;
                v[j + span] = a - b;
            }
        }
    }
    const float scale = static_cast<float>(1.0 / std::sqrt(8.0));
    for (int i = 0; i < 8; ++i)
        v[i] *= scale;
}

} // namespace

ReverbUnit::ReverbUnit(int sampleRate, const ReverbParams &params)
    : EffectUnit(FxType::I3DL2Reverb, params), sampleRate_(sampleRate),
      ramp_(rampFrames(sampleRate)) {
    const int fade = tapFadeFrames(sampleRate);
    const double fs = sampleRate;
    state_.input.allocate(static_cast<size_t>((0.3 + 0.1 + kMinReverbDelay) * fs) + 2);
    size_t longestDiffuser = 1;
    for (int ch = 0; ch < 2; ++ch) {
        for (auto &tap : state_.early[ch])
            tap.reset(0, fade);
        state_.lateInput[ch].reset(0, fade);
        for (int i = 0; i < kDiffusers; ++i) {
            diffuserDelays_[ch][i] = std::max(1, static_cast<int>(kDiffuserMs[ch][i] * fs / 1000));
            longestDiffuser = std::max(longestDiffuser, static_cast<size_t>(diffuserDelays_[ch][i]));
        }
    }
    state_.diffusers.allocate(longestDiffuser + 1);
    state_.lines.allocate(static_cast<size_t>(kLineMs[kLines - 1] * fs / 1000.0) + 2);
    for (auto &tap : state_.lineTaps) tap.reset(1, fade);
    apply();
    for (int ch = 0; ch < 2; ++ch) {
        for (auto &tap : state_.early[ch])
            tap.reset(tap.target(), fade);
        state_.lateInput[ch].reset(state_.lateInput[ch].target(), fade);
    }
    for (int i = 0; i < kLines; ++i)
        state_.lineTaps[i].reset(lineLengths_[i], fade);
    for (LinearRamp *r :
         {&state_.lowPassCoefficient, &state_.earlyGain, &state_.lateGain, &state_.diffusion})
        r->reset(r->target());
    state_.decay = decayTarget_;
    state_.decayRampLeft = 0;
    updateDecay();
}

void ReverbUnit::apply() noexcept {
    const ReverbParams &p = params();
    const double fs = sampleRate_;
    state_.lowPassCoefficient.setTarget(roomLowPass(p.roomHF, p.hfReference, fs), ramp_);
    state_.earlyGain.setTarget(roomGain(p.room, p.reflections) * kEarlyScale, ramp_);
    state_.lateGain.setTarget(roomGain(p.room, p.reverb) * kOutScale, ramp_);
    state_.diffusion.setTarget(kMaxDiffusion * p.diffusion / 100.0f, ramp_);

    const double first = p.reflectionsDelay * fs;
    const double window = std::max<double>(p.reverbDelay, kMinReverbDelay) * fs;
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < kEarlyTaps; ++i)
            state_.early[ch][i].setTarget(
                static_cast<int>(std::floor(first + window * kEarlyPosition[ch][i])));
        state_.lateInput[ch].setTarget(static_cast<int>(std::floor(first + window)));
    }
    const double scale = densityScale(p.density);
    for (int i = 0; i < kLines; ++i)
        lineLengths_[i] =
            std::max(1, static_cast<int>(std::lround(kLineMs[i] * scale * fs / 1000)));
    decayTarget_ = {std::log(p.decayTime), p.decayHFRatio,
                    std::log(std::min<float>(p.hfReference, 0.45f * sampleRate_))};
    if (!(decayTarget_ == state_.decay)) state_.decayRampLeft = ramp_;
}

// A new Density moves the lines to their new lengths in steps of at most a millisecond, each
// step a short crossfade between two close taps: one far jump inside the feedback loop would
// smear into a burst. Returns whether a line started a step.
bool ReverbUnit::stepLineLengths() noexcept {
    const int maxStep = std::max(1, sampleRate_ / 1000);
    bool moved = false;
    for (int i = 0; i < kLines; ++i) {
        CrossfadeTap &tap = state_.lineTaps[i];
        if (!tap.settled() || tap.target() == lineLengths_[i]) continue;
        tap.setTarget(tap.target() + std::clamp(lineLengths_[i] - tap.target(), -maxStep, maxStep));
        moved = true;
    }
    return moved;
}

// Shelf per line from the current decay setting: gain 10^(-3 n / (fs T)) below the reference and
// 10^(-3 n / (fs T r)) above it, the -60 dB-after-T rule per pass through a line of n samples.
// The shelf's midpoint lies at reference / 2.5, so the high band is flat by the reference and the
// low band stays flat an octave or more below the midpoint. The midpoint stays above 40 Hz and the
// difference between the bands within 100 dB per pass (more is inaudible and only strains the
// filter).
void ReverbUnit::updateDecay() noexcept {
    const Decay &d = state_.decay;
    const double fs = sampleRate_;
    const double decayTime = std::exp(d.logTime);
    const double midpoint = std::max(std::exp(d.logReference) / 2.5, 40.0);
    const double w0 = 2.0 * std::numbers::pi * midpoint / fs;
    const double cosW0 = std::cos(w0);
    const double alpha = std::sin(w0) / 2.0 * std::numbers::sqrt2;
    double gainSum = 0.0;
    for (int i = 0; i < kLines; ++i) {
        const double n = state_.lineTaps[i].target();
        const double lowDb = -60.0 * n / (fs * decayTime);
        const double highDb = std::clamp(lowDb / d.hfRatio, lowDb - 100.0, lowDb + 100.0);
        const double low = std::pow(10.0, lowDb / 20.0);
        gainSum += low;
        const double a = std::pow(10.0, (highDb - lowDb) / 40.0);
        const double sqrtA2Alpha = 2.0 * std::sqrt(a) * alpha;
        const double a0 = (a + 1) - (a - 1) * cosW0 + sqrtA2Alpha;
        Shelves &s = state_.shelves;
        s.b0[i] = low * a * ((a + 1) + (a - 1) * cosW0 + sqrtA2Alpha) / a0;
        s.b1[i] = low * -2.0 * a * ((a - 1) + (a + 1) * cosW0) / a0;
        s.b2[i] = low * a * ((a + 1) + (a - 1) * cosW0 - sqrtA2Alpha) / a0;
        s.a1[i] = 2.0 * ((a - 1) - (a + 1) * cosW0) / a0;
        s.a2[i] = ((a + 1) - (a - 1) * cosW0 - sqrtA2Alpha) / a0;
    }
    // Scales the input so the late energy hardly depends on the decay time and line lengths.
    const double mean = gainSum / kLines;
    state_.inputGain = static_cast<float>(std::sqrt(std::max(1.0 - mean * mean, 0.0)));
}

void ReverbUnit::render(float *stereo, int frames) noexcept {
    for (int start = 0; start < frames; start += kChunk) {
        const int len = std::min(kChunk, frames - start);
        if (state_.decayRampLeft > 0) {
            const int step = std::min(len, state_.decayRampLeft);
            const float t = static_cast<float>(step) / static_cast<float>(state_.decayRampLeft);
            Decay &d = state_.decay;
            d.logTime += (decayTarget_.logTime - d.logTime) * t;
            d.hfRatio += (decayTarget_.hfRatio - d.hfRatio) * t;
            d.logReference += (decayTarget_.logReference - d.logReference) * t;
            state_.decayRampLeft -= step;
            if (state_.decayRampLeft == 0) d = decayTarget_;
            updateDecay();
        }
        if (stepLineLengths() && state_.decayRampLeft == 0) updateDecay();
        if (moving()) {
            run<true>(stereo + 2 * start, len);
        } else {
            run<false>(stereo + 2 * start, len);
        }
    }
}

bool ReverbUnit::moving() const noexcept {
    const State &s = state_;
    if (s.lowPassCoefficient.ramping() || s.earlyGain.ramping() || s.lateGain.ramping() ||
        s.diffusion.ramping())
        return true;
    for (int ch = 0; ch < 2; ++ch) {
        if (!s.lateInput[ch].settled()) return true;
        for (const auto &tap : s.early[ch])
            if (!tap.settled()) return true;
    }
    for (const auto &tap : s.lineTaps)
        if (!tap.settled()) return true;
    return false;
}

// Moving: some gain ramps or some tap crossfades, so every sample asks the ramps and taps. Not
// moving: gains and delays are fixed for the chunk and read once.
template <bool Moving> void ReverbUnit::run(float *stereo, int frames) noexcept {
    State &s = state_;
    size_t earlyDelay[2][kEarlyTaps], lateDelay[2], lineDelay[kLines];
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < kEarlyTaps; ++i)
            earlyDelay[ch][i] = static_cast<size_t>(s.early[ch][i].current());
        lateDelay[ch] = static_cast<size_t>(s.lateInput[ch].current());
    }
    for (int i = 0; i < kLines; ++i) lineDelay[i] = static_cast<size_t>(s.lineTaps[i].current());
    float a = s.lowPassCoefficient.value(), earlyGain = s.earlyGain.value(),
          lateGain = s.lateGain.value(), g = s.diffusion.value();
    const float inputGain = s.inputGain;
    Shelves &sh = s.shelves;

    for (int n = 0; n < frames; ++n) {
        float *frame = stereo + 2 * n;
        if constexpr (Moving) {
            a = s.lowPassCoefficient.next();
            earlyGain = s.earlyGain.next();
            lateGain = s.lateGain.next();
            g = s.diffusion.next();
        }
        float early[2], late[2];
        for (int ch = 0; ch < 2; ++ch) {
            s.lowPass[ch] = frame[ch] + (s.lowPass[ch] - frame[ch]) * a;
            s.input.write(ch, s.lowPass[ch]);
            const auto input = [&s, ch](size_t delay) { return s.input.read(ch, delay); };
            float sum = 0.0f;
            for (int i = 0; i < kEarlyTaps; ++i) {
                if constexpr (Moving) {
                    sum += kEarlyWeight[ch][i] * s.early[ch][i].read(input);
                } else {
                    sum += kEarlyWeight[ch][i] * input(earlyDelay[ch][i]);
                }
            }
            early[ch] = sum;
            float x;
            if constexpr (Moving) {
                x = s.lateInput[ch].read(input);
            } else {
                x = input(lateDelay[ch]);
            }
            for (int i = 0; i < kDiffusers; ++i) {
                const int stage = ch * kDiffusers + i;
                const float delayed =
                    s.diffusers.read(stage, static_cast<size_t>(diffuserDelays_[ch][i]));
                const float v = x + g * delayed;
                s.diffusers.write(stage, v);
                x = delayed - g * v;
            }
            late[ch] = x * inputGain;
        }
        s.input.advance();
        s.diffusers.advance();

        double y[kLines];
        for (int i = 0; i < kLines; ++i) {
            if constexpr (Moving) {
                y[i] = s.lineTaps[i].read([&s, i](size_t delay) { return s.lines.read(i, delay); });
            } else {
                y[i] = s.lines.read(i, lineDelay[i]);
            }
        }
        float v[kLines];
        for (int i = 0; i < kLines; ++i) {
            const double out = sh.b0[i] * y[i] + sh.z1[i];
            sh.z1[i] = sh.b1[i] * y[i] - sh.a1[i] * out + sh.z2[i];
            sh.z2[i] = sh.b2[i] * y[i] - sh.a2[i] * out;
            v[i] = static_cast<float>(out);
        }
        float outLeft = 0.0f, outRight = 0.0f;
        for (int i = 0; i < kLines; ++i) {
            outLeft += kOutLeft[i] * v[i];
            outRight += kOutRight[i] * v[i];
        }
        hadamard8(v);
        for (int i = 0; i < kLines; ++i)
            s.lines.write(i, v[i] + kInjectSign[i] * late[i < kLines / 2 ? 0 : 1]);
        s.lines.advance();
        frame[0] += earlyGain * early[0] + lateGain * outLeft;
        frame[1] += earlyGain * early[1] + lateGain * outRight;
    }
    // Subnormals are flushed by the caller's FTZ mode; these keep silence exactly silent anyway.
    for (int ch = 0; ch < 2; ++ch) s.lowPass[ch] = flushTiny(s.lowPass[ch]);
    for (int i = 0; i < kLines; ++i) {
        sh.z1[i] = flushTiny(sh.z1[i]);
        sh.z2[i] = flushTiny(sh.z2[i]);
    }
}

} // namespace engine
