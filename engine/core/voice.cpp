/*
 * Turns a producer into mixed audio. decodeAhead renders chunks of the producer into decoded_,
 * rewinds looping material, and marks sourceEnded_ at the real end. mixInto pulls frames through
 * resampler_, whose input is read() taking frames from toPlay_, at the voice's frequency. It then
 * adds them into the mix with ramped gain and pause levels. It sets finished once the input has
 * run out.
 */
#include "core/voice.h"

#include "common/ramp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace engine {
namespace {
constexpr size_t kDecodeChunkFrames = 2048;

// Aims for 1.5 seconds of source, rounded up to a power of two and clamped to 16384..65536 frames.
// At 44100: 66150, rounded to 131072, clamped to 65536. At 8000: 12000, rounded to 16384.
size_t ringFramesFor(int sourceRate) {
    const auto wanted = static_cast<size_t>(std::max(sourceRate, 1)) * 3 / 2;
    return std::clamp<size_t>(std::bit_ceil(wanted), 16384, 65536);
}
} // namespace

// frequency starts at the source rate, so the voice plays at normal speed until it is changed. The
// buffer and ring sizes are in floats, two per frame.
Voice::Voice(std::unique_ptr<Producer> producer, bool loop, int mixRate)
    : frequency(producer->sampleRate()), producer_(std::move(producer)), loop_(loop),
      sourceRate_(producer_->sampleRate()), decodeBuffer_(kDecodeChunkFrames * 2),
      ring_(ringFramesFor(sourceRate_) * 2), resampler_(sourceRate_, mixRate, kMaxBlockFrames) {}

void Voice::decodeAhead(size_t targetFrames) {
    // Stops a looping voice from rewinding forever when rewinds keep yielding no frames.
    bool rewoundWithoutSound = false;
    while (!sourceEnded_.load(std::memory_order_relaxed) &&
           decoded_.buffered() < targetFrames * 2) {
        // Asks for at most one chunk and no more than the ring can take. A full ring returns
        // without marking an end.
        const size_t room = std::min(decoded_.writable() / 2, kDecodeChunkFrames);
        if (room == 0) return;
        size_t got = 0;
        try {
            got = producer_->render(decodeBuffer_.data(), room);
        } catch (...) {
            got = 0;
            rewoundWithoutSound = true; // a failing producer ends the material
        }
        // Guards the ring write against a producer reporting more frames than it was asked for.
        got = std::min(got, room);
        decoded_.write(decodeBuffer_.data(), got * 2);
        if (got > 0) rewoundWithoutSound = false;
        // A full chunk means the material may go on.
        if (got == room) continue;
        // The material ended inside this chunk.
        bool again = false;
        try {
            again = loop_ && !rewoundWithoutSound && producer_->rewind();
        } catch (...) {
            again = false;
        }
        if (!again) {
            sourceEnded_.store(true, std::memory_order_release);
            return;
        }
        // A rewind that produced nothing this pass lets the next empty pass end the material.
        rewoundWithoutSound = got == 0;
    }
}

Voice::Gains Voice::targetGains() const noexcept {
    // volume 0..255 becomes a gain of 0..1.
    const float v = static_cast<float>(volume.load(std::memory_order_relaxed)) / 255.0f;
    const int p = pan.load(std::memory_order_relaxed);
    // Gains are ordered ll, rl, lr, rr. Stereo keeps left on left and right on right.
    if (p == kStereoPan) return {v, 0.0f, 0.0f, v};
    // Constant-power pan of the mono sum.
    const double angle = static_cast<double>(p) / 255.0 * std::numbers::pi / 2.0;
    const float left = static_cast<float>(0.5 * v * std::cos(angle));
    const float right = static_cast<float>(0.5 * v * std::sin(angle));
    return {left, left, right, right};
}

size_t Voice::read(float *stereo, size_t frames, bool &ended) noexcept {
    // Whether the source has ended is read before the ring: frames written before the end was
    // marked are then certain to be seen.
    const bool done = sourceEnded();
    const size_t got = toPlay_.read(stereo, frames * 2) / 2;
    ended = done && toPlay_.readable() == 0;
    return got;
}

bool Voice::mixInto(float *mix, float *scratch, int frames) noexcept {
    // Reporting true means nothing more is needed from this voice this block.
    if (finished.load(std::memory_order_relaxed) || frames <= 0) return true;
    const float pauseTarget = paused.load(std::memory_order_relaxed) ? 0.0f : 1.0f;
    // Fully faded out while paused, it reads nothing, so the position holds.
    if (pauseTarget == 0.0f && pauseGain_ == 0.0f) return true; // paused: the material waits

    const auto n = std::min(static_cast<size_t>(frames), kMaxBlockFrames);
    const size_t got =
        resampler_.render(scratch, n, frequency.load(std::memory_order_relaxed), *this);
    if (got < n) inputEnded_ = resampler_.ended();
    // Silence pads a short block, so a ramp fades into zeros instead of stale samples.
    std::fill(scratch + got * 2, scratch + n * 2, 0.0f);

    const Gains target = targetGains();
    if (!gainsStarted_) {
        gains_ = target; // a fresh voice starts at its level; ramps are for changes
        gainsStarted_ = true;
    }
    const Gains from = gains_;
    const float pauseFrom = pauseGain_;
    const bool steady = from.ll == target.ll && from.rl == target.rl && from.lr == target.lr &&
                        from.rr == target.rr && pauseFrom == pauseTarget;
    if (steady) {
        for (size_t i = 0; i < n; ++i) {
            const float l = scratch[2 * i], r = scratch[2 * i + 1];
            mix[2 * i] += (target.ll * l + target.rl * r) * pauseTarget;
            mix[2 * i + 1] += (target.lr * l + target.rr * r) * pauseTarget;
        }
    } else {
        Ramp ramp(frames);
        for (size_t i = 0; i < n; ++i) {
            const float t = ramp.next();
            const float ll = between(from.ll, target.ll, t);
            const float rl = between(from.rl, target.rl, t);
            const float lr = between(from.lr, target.lr, t);
            const float rr = between(from.rr, target.rr, t);
            const float p = between(pauseFrom, pauseTarget, t);
            const float l = scratch[2 * i], r = scratch[2 * i + 1];
            mix[2 * i] += (ll * l + rl * r) * p;
            mix[2 * i + 1] += (lr * l + rr * r) * p;
        }
        gains_ = target;
        pauseGain_ = pauseTarget;
    }
    // A full block returns true. A short block returns false while input remains; once input has
    // ended it marks finished, which frees the slot for freeSlot.
    if (got == n) return true;
    if (inputEnded_) finished.store(true, std::memory_order_release);
    return inputEnded_;
}

} // namespace engine
