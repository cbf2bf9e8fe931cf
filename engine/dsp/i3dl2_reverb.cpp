#include "dsp/i3dl2_reverb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
// The diffusers' own ring (their -60 dB time) stays within this share of the decay time, or a
// short decay would take on their tail instead of its own.
constexpr double kDiffuserRingShare = 0.3;

// Line lengths at Density 100; Density scales them down to about a tenth.
constexpr double kLineMs[ReverbUnit::kLines] = {31.13, 37.27, 41.93, 47.71,
                                                53.29, 59.87, 67.13, 79.31};
constexpr float kInjectSign[ReverbUnit::kLines] = {1, -1, 1, -1, 1, -1, 1, -1};
constexpr float kOutLeft[ReverbUnit::kLines] = {1, -1, 1, 1, -1, 1, -1, -1};
constexpr float kOutRight[ReverbUnit::kLines] = {1, 1, -1, 1, 1, -1, -1, -1};
const float kOutScale = static_cast<float>(1.0 / std::sqrt(8.0));

// Density scales the lines from a tenth of their full length up to it. A short decay also caps
// them: the longest line holds at most 15 % of the decay time (9 dB per pass), so the tail
// is built from many passes through the network rather than a few distinct arrivals whose
// spacing would set the decay's shape.
constexpr double kLongestLineShareOfDecay = 0.15;

double lineScale(float density, float decayTime) {
    const double byDensity = std::min((density / 100.0 + 0.1) * 0.9091, 1.0);
    const double byDecay =
        kLongestLineShareOfDecay * decayTime * 1000.0 / kLineMs[ReverbUnit::kLines - 1];
    return std::min(byDensity, byDecay);
}

// All-pass coefficient for a Diffusion in percent, held down so that the longest diffuser rings
// (falls by 60 dB) within kDiffuserRingShare of the decay time.
float diffuserCoefficient(float diffusion, float decayTime) {
    const double longest = std::max(kDiffuserMs[0][ReverbUnit::kDiffusers - 1],
                                    kDiffuserMs[1][ReverbUnit::kDiffusers - 1]) /
                           1000.0;
    const double limit = std::pow(10.0, -3.0 * longest / (kDiffuserRingShare * decayTime));
    return static_cast<float>(std::min<double>(kMaxDiffusion * diffusion / 100.0, limit));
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
const float kHadamardScale = static_cast<float>(1.0 / std::sqrt(8.0));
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
    for (int i = 0; i < 8; ++i)
        v[i] *= kHadamardScale;
}

// The eight damping shelves over N frames of the lines' outputs, v[line][frame], in place: for
// each line and frame exactly what the per-sample code computes. The recursion runs in time, so
// the lines go side by side: with SSE2, frames of four lines are turned into vectors by 4 x 4
// transposes and two lines share each double-precision operation.
template <int N>
void runShelves(ReverbUnit::Shelves &sh, float (&v)[ReverbUnit::kLines][N]) noexcept {
    constexpr int kLines = ReverbUnit::kLines;
#ifdef __SSE2__
    static_assert(N % 4 == 0 && kLines == 8);
    __m128d b0[4], b1[4], b2[4], a1[4], a2[4], z1[4], z2[4];
    for (int p = 0; p < 4; ++p) {
        b0[p] = _mm_loadu_pd(sh.b0 + 2 * p);
        b1[p] = _mm_loadu_pd(sh.b1 + 2 * p);
        b2[p] = _mm_loadu_pd(sh.b2 + 2 * p);
        a1[p] = _mm_loadu_pd(sh.a1 + 2 * p);
        a2[p] = _mm_loadu_pd(sh.a2 + 2 * p);
        z1[p] = _mm_loadu_pd(sh.z1 + 2 * p);
        z2[p] = _mm_loadu_pd(sh.z2 + 2 * p);
    }
    for (int k = 0; k < N; k += 4) {
        // frames[g][t]: lines 4g .. 4g + 3 at frame k + t.
        __m128 frames[2][4];
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 4; ++r)
                frames[g][r] = _mm_loadu_ps(&v[4 * g + r][k]);
            _MM_TRANSPOSE4_PS(frames[g][0], frames[g][1], frames[g][2], frames[g][3]);
        }
        for (int t = 0; t < 4; ++t) {
            __m128d out[4];
            for (int p = 0; p < 4; ++p) {
                const __m128 four = frames[p / 2][t];
                const __m128d y = _mm_cvtps_pd(p % 2 ? _mm_movehl_ps(four, four) : four);
                out[p] = _mm_add_pd(_mm_mul_pd(b0[p], y), z1[p]);
                z1[p] =
                    _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1[p], y), _mm_mul_pd(a1[p], out[p])), z2[p]);
                z2[p] = _mm_sub_pd(_mm_mul_pd(b2[p], y), _mm_mul_pd(a2[p], out[p]));
            }
            for (int g = 0; g < 2; ++g)
                frames[g][t] =
                    _mm_movelh_ps(_mm_cvtpd_ps(out[2 * g]), _mm_cvtpd_ps(out[2 * g + 1]));
        }
        for (int g = 0; g < 2; ++g) {
            _MM_TRANSPOSE4_PS(frames[g][0], frames[g][1], frames[g][2], frames[g][3]);
            for (int r = 0; r < 4; ++r)
                _mm_storeu_ps(&v[4 * g + r][k], frames[g][r]);
        }
    }
    for (int p = 0; p < 4; ++p) {
        _mm_storeu_pd(sh.z1 + 2 * p, z1[p]);
        _mm_storeu_pd(sh.z2 + 2 * p, z2[p]);
    }
#else
    for (int k = 0; k < N; ++k) {
        for (int i = 0; i < kLines; ++i) {
            const double y = v[i][k];
            const double out = sh.b0[i] * y + sh.z1[i];
            sh.z1[i] = sh.b1[i] * y - sh.a1[i] * out + sh.z2[i];
            sh.z2[i] = sh.b2[i] * y - sh.a2[i] * out;
            v[i][k] = static_cast<float>(out);
        }
    }
#endif
}

// (p, q) -> (p + q, p - q), element by element over two rows that do not overlap.
template <int N> void butterfly(float *__restrict p, float *__restrict q) {
    for (int k = 0; k < N; ++k) {
        const float a = p[k], b = q[k];
        p[k] = a + b;
        q[k] = a - b;
    }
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
            longestDiffuser =
                std::max(longestDiffuser, static_cast<size_t>(diffuserDelays_[ch][i]));
        }
    }
    state_.diffusers.allocate(longestDiffuser + 1);
    state_.lines.allocate(static_cast<size_t>(kLineMs[kLines - 1] * fs / 1000.0) + 2);
    for (auto &tap : state_.lineTaps)
        tap.reset(1, fade);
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
    state_.diffusion.setTarget(diffuserCoefficient(p.diffusion, p.decayTime), ramp_);

    const double first = p.reflectionsDelay * fs;
    const double window = std::max<double>(p.reverbDelay, kMinReverbDelay) * fs;
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < kEarlyTaps; ++i)
            state_.early[ch][i].setTarget(
                static_cast<int>(std::floor(first + window * kEarlyPosition[ch][i])));
        state_.lateInput[ch].setTarget(static_cast<int>(std::floor(first + window)));
    }
    const double scale = lineScale(p.density, p.decayTime);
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
        } else if (len == kChunk && chunkFits()) {
            runChunk(stereo + 2 * start);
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

// A whole chunk at once can read every diffuser and line before writing it: none is shorter than
// the chunk (at mix rates of about 26 kHz and up).
bool ReverbUnit::chunkFits() const noexcept {
    for (const auto &delays : diffuserDelays_)
        for (int d : delays)
            if (d < kChunk) return false;
    for (const auto &tap : state_.lineTaps)
        if (tap.current() < kChunk) return false;
    return true;
}

// The same arithmetic as run<false>, in the same order for every sample, but stage by stage over
// the chunk: each stage is a loop over time on contiguous arrays that the compiler vectorises.
// Only the input low-pass and the damping shelves are recursive in time; the shelves run the
// eight lines side by side.
void ReverbUnit::runChunk(float *stereo) noexcept {
    constexpr int N = kChunk;
    State &s = state_;
    const float a = s.lowPassCoefficient.value(), earlyGain = s.earlyGain.value(),
                lateGain = s.lateGain.value(), g = s.diffusion.value();
    const float inputGain = s.inputGain;

    // The two channels' low-passes side by side: each one's recursion waits on itself alone.
    float filtered[2][N];
    float yl = s.lowPass[0], yr = s.lowPass[1];
    for (int k = 0; k < N; ++k) {
        const float xl = stereo[2 * k], xr = stereo[2 * k + 1];
        yl = xl + (yl - xl) * a;
        yr = xr + (yr - xr) * a;
        filtered[0][k] = yl;
        filtered[1][k] = yr;
    }
    s.lowPass[0] = yl;
    s.lowPass[1] = yr;

    float early[2][N], late[2][N];
    for (int ch = 0; ch < 2; ++ch) {
        s.input.writeSpan(ch, filtered[ch], N);

        float tap[N];
        std::fill_n(early[ch], N, 0.0f);
        for (int i = 0; i < kEarlyTaps; ++i) {
            s.input.readSpan(ch, static_cast<size_t>(s.early[ch][i].current()), N, tap);
            const float w = kEarlyWeight[ch][i];
            for (int k = 0; k < N; ++k)
                early[ch][k] += w * tap[k];
        }
        float *x = late[ch];
        s.input.readSpan(ch, static_cast<size_t>(s.lateInput[ch].current()), N, x);
        for (int i = 0; i < kDiffusers; ++i) {
            const int stage = ch * kDiffusers + i;
            float delayed[N], v[N];
            s.diffusers.readSpan(stage, static_cast<size_t>(diffuserDelays_[ch][i]), N, delayed);
            for (int k = 0; k < N; ++k)
                v[k] = x[k] + g * delayed[k];
            s.diffusers.writeSpan(stage, v, N);
            for (int k = 0; k < N; ++k)
                x[k] = delayed[k] - g * v[k];
        }
        for (int k = 0; k < N; ++k)
            x[k] *= inputGain;
    }
    s.input.advance(N);
    s.diffusers.advance(N);

    float v[kLines][N];
    for (int i = 0; i < kLines; ++i)
        s.lines.readSpan(i, static_cast<size_t>(s.lineTaps[i].current()), N, v[i]);
    runShelves<N>(s.shelves, v);
    float outLeft[N] = {}, outRight[N] = {};
    for (int i = 0; i < kLines; ++i) {
        for (int k = 0; k < N; ++k) {
            outLeft[k] += kOutLeft[i] * v[i][k];
            outRight[k] += kOutRight[i] * v[i][k];
        }
    }
    for (int span = 1; span < kLines; span <<= 1)
        for (int i = 0; i < kLines; i += 2 * span)
            for (int j = i; j < i + span; ++j)
                butterfly<N>(v[j], v[j + span]);
    for (int i = 0; i < kLines; ++i) {
        const float sign = kInjectSign[i];
        const float *inject = late[i < kLines / 2 ? 0 : 1];
        for (int k = 0; k < N; ++k)
            v[i][k] = v[i][k] * kHadamardScale + sign * inject[k];
        s.lines.writeSpan(i, v[i], N);
    }
    s.lines.advance(N);
    for (int k = 0; k < N; ++k) {
        stereo[2 * k] += earlyGain * early[0][k] + lateGain * outLeft[k];
        stereo[2 * k + 1] += earlyGain * early[1][k] + lateGain * outRight[k];
    }
    flushState();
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
    for (int i = 0; i < kLines; ++i)
        lineDelay[i] = static_cast<size_t>(s.lineTaps[i].current());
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
    flushState();
}

// Subnormals are flushed by the caller's FTZ mode; this keeps silence exactly silent anyway.
void ReverbUnit::flushState() noexcept {
    for (int ch = 0; ch < 2; ++ch)
        state_.lowPass[ch] = flushTiny(state_.lowPass[ch]);
    Shelves &sh = state_.shelves;
    for (int i = 0; i < kLines; ++i) {
        sh.z1[i] = flushTiny(sh.z1[i]);
        sh.z2[i] = flushTiny(sh.z2[i]);
    }
}

} // namespace engine
