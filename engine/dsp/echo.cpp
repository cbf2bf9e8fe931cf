/*
 * Runs a stereo echo: each channel writes its input plus fed-back echo into its own delay line,
 * and each output channel reads one tap, from its own line or, with panDelay, from the other one.
 * apply() turns the parameters into tap targets and ramp targets. render() takes the fast chunked
 * path in runChunk() whenever steady() finds nothing moving, and otherwise steps sample by sample
 * through readTap(), which crossfades to a changed tap.
 */
#include "dsp/echo.h"

#include <algorithm>
#include <cmath>

namespace engine {

EchoUnit::EchoUnit(int sampleRate, const EchoParams &params)
    : EffectUnit(FxType::Echo, params), sampleRate_(sampleRate), ramp_(rampFrames(sampleRate)),
      fade_(tapFadeFrames(sampleRate)) {
    // Room for the longest clamped delay, 2000 ms, plus one; at 44100 Hz that is 88201, which
    // allocate rounds up to 131072.
    const size_t longest = static_cast<size_t>(2.0 * sampleRate) + 1;
    for (auto &line : state_.lines)
        line.allocate(longest);
    apply();
    // Starting the taps at their targets and the ramps at their target values means a fresh unit
    // neither crossfades nor glides.
    for (int ch = 0; ch < 2; ++ch)
        state_.taps[ch].current = state_.taps[ch].next = targets_[ch];
    state_.wet.reset(state_.wet.target());
    state_.feedback.reset(state_.feedback.target());
    state_.inputGain.reset(state_.inputGain.target());
}

void EchoUnit::apply() noexcept {
    const EchoParams &p = params();
    // Milliseconds to whole samples, rounded down: 500 ms at 44100 Hz gives 22050.
    const int delays[2] = {static_cast<int>(std::floor(p.leftDelay * sampleRate_ / 1000.0)),
                           static_cast<int>(std::floor(p.rightDelay * sampleRate_ / 1000.0))};
    for (int ch = 0; ch < 2; ++ch) {
        const int source = p.panDelay ? 1 - ch : ch;
        // Never below 1, so a tap never reads the slot that is about to be written this sample.
        targets_[ch] = {source, delays[source] > 0 ? delays[source] : 1};
    }
    const float f = p.feedback / 100.0f;
    state_.wet.setTarget(p.wetDryMix / 100.0f, ramp_);
    state_.feedback.setTarget(f, ramp_);
    // Feedback 0.5 gives an input gain of about 0.866; at feedback 1 the input is shut out.
    state_.inputGain.setTarget(std::sqrt(std::fmax(0.0f, 1.0f - f * f)), ramp_);
}

float EchoUnit::readTap(int channel) noexcept {
    TapFade &t = state_.taps[channel];
    const Tap &target = targets_[channel];
    // A target that changes during a fade waits: the fade runs to its end, then the next call
    // finds current and target differ and starts another fade.
    if (!t.fade.running()) {
        if (target.line == t.current.line && target.delay == t.current.delay)
            return state_.lines[t.current.line].read(static_cast<size_t>(t.current.delay));
        t.next = target;
        t.fade.start(fade_);
    }
    const float mix = t.fade.next();
    const float a = state_.lines[t.current.line].read(static_cast<size_t>(t.current.delay));
    const float b = state_.lines[t.next.line].read(static_cast<size_t>(t.next.delay));
    if (!t.fade.running()) t.current = t.next;
    return between(a, b, mix);
}

namespace {
constexpr int kChunk = 32;
}

// Nothing ramps or crossfades and both taps reach back at least a chunk: a whole chunk can be read
// before any of it is written.
bool EchoUnit::steady() const noexcept {
    const State &s = state_;
    if (s.wet.ramping() || s.feedback.ramping() || s.inputGain.ramping()) return false;
    for (int ch = 0; ch < 2; ++ch) {
        const TapFade &t = s.taps[ch];
        if (t.fade.running() || t.current.line != targets_[ch].line ||
            t.current.delay != targets_[ch].delay || t.current.delay < kChunk)
            return false;
    }
    return true;
}

// The per-sample arithmetic, stage by stage over a chunk so the compiler vectorises each stage.
void EchoUnit::runChunk(float *stereo) noexcept {
    constexpr int N = kChunk;
    State &s = state_;
    const float wet = s.wet.value(), f = s.feedback.value(), g = s.inputGain.value();
    float echo[2][N];
    // Both channels' spans are read before either line is written and advanced; with panDelay a
    // channel reads the other's line, which would otherwise have moved on by a chunk.
    for (int ch = 0; ch < 2; ++ch) {
        const Tap &tap = s.taps[ch].current;
        s.lines[tap.line].readSpan(static_cast<size_t>(tap.delay), N, echo[ch]);
    }
    for (int ch = 0; ch < 2; ++ch) {
        float in[N], fed[N];
        for (int k = 0; k < N; ++k)
            in[k] = stereo[2 * k + ch];
        for (int k = 0; k < N; ++k)
            fed[k] = flushTiny(g * in[k] + f * echo[ch][k]);
        s.lines[ch].writeSpan(fed, N);
        s.lines[ch].advance(N);
        for (int k = 0; k < N; ++k)
            stereo[2 * k + ch] = in[k] + (echo[ch][k] - in[k]) * wet;
    }
}

void EchoUnit::render(float *stereo, int frames) noexcept {
    for (int n = 0; n < frames;) {
        if (frames - n >= kChunk && steady()) {
            runChunk(stereo + 2 * n);
            n += kChunk;
            continue;
        }
        // While something moves: a chunk's worth sample by sample.
        for (const int end = std::min(frames, n + kChunk); n < end; ++n) {
            float *frame = stereo + 2 * n;
            const float wet = state_.wet.next();
            const float f = state_.feedback.next();
            const float g = state_.inputGain.next();
            // Both taps are read before any write, for the same cross-line reason as in runChunk.
            const float echo[2] = {readTap(0), readTap(1)};
            for (int ch = 0; ch < 2; ++ch) {
                DelayLine &line = state_.lines[ch];
                line.write(flushTiny(g * frame[ch] + f * echo[ch]));
                line.advance();
                frame[ch] += (echo[ch] - frame[ch]) * wet;
            }
        }
    }
}

} // namespace engine
